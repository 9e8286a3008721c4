#pragma once
// Records of the server's lists, one per list item, and the arrays that collect them.
#include <cstdint>

#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"

struct CQuorPlayerListItem {
    int id = 0;
    CTorvelString name;
    CTorvelString text2;
    CTorvelString text3;
    CTorvelString location;
    int flags = 0; // 0x1 controls shown, 0x10 followed, 0x100 blocked
    CTorvelString comment;
    int nested[3] = {0, 0, 0};
    int wins = 0;
    int ties = 0; // ties come before losses here, after them on the wire
    int losses = 0;
    int followers = 0;
    int followers2 = 0;
};

struct CQuorGroupListItem {
    CTorvelString name;
    int players = 0;
};

struct CQuorShopItemData {
    int id = 0;
    CTorvelString name;
    CTorvelString shortDescription;
    CTorvelString fullDescription;
    int price = 0;
    int giftPrice = 0;
    int refillPrice = 0;
    int groupId = 0;
    int value8 = 0;
    int amount = 0;
    int value10 = 0;
    int state = 0;
    int value12 = 0;
    CTorvelString text13;
    int value14 = 0;
};

struct CQuorShopGroupData {
    int id = 0;
    CTorvelString name;
    int type = 0;
    int values[3] = {0, 0, 0};
};

struct CQuorItemData {
    int packId = 0;
    int version = 0;
    uint8_t md5[16] = {};
    int size = 0;
};

struct CQuorBuyItemPlayerInfo {
    int type = 0;
    CTorvelString text;
    CTorvelString text2;
};

struct CQuorLanguageInfo {
    CTorvelString code;
    CTorvelString pack;
    CTorvelString md5;
    int value = 0;
};

struct CQuorAchievementInfo {
    int values[2] = {0, 0};
    CTorvelString title;
    CTorvelString texts[3];
};

// The score array belongs to the record: the array's owner deletes each one before it
// empties or frees the array.
struct CQuorUserTournamentScores {
    int playerId = 0;
    CTorvelIntArray* scores = nullptr;
};

using CQuorPlayerListItemArray = CTorvelArray<CQuorPlayerListItem>;
using CQuorGroupListItemArray = CTorvelArray<CQuorGroupListItem>;
using CQuorShopItemDataArray = CTorvelArray<CQuorShopItemData>;
using CQuorShopGroupArray = CTorvelArray<CQuorShopGroupData>;
using CQuorItemDataArray = CTorvelArray<CQuorItemData>;
using CQuorBuyItemPlayerInfoArray = CTorvelArray<CQuorBuyItemPlayerInfo>;
using CQuorLanguageInfoArray = CTorvelArray<CQuorLanguageInfo>;
using CQuorAchievementInfoArray = CTorvelArray<CQuorAchievementInfo>;
using CQuorTournamentScoresArray = CTorvelArray<CQuorUserTournamentScores>;

// Deletes every record's score array, then empties the array.
void FreeTournamentScores(CQuorTournamentScoresArray& scores);

// One reported match: four numbers, a text and the date of its date text.
struct CQuorMatchResult {
    int values[4] = {};
    CTorvelString text;
    int date[6] = {};
};
using CQuorMatchResultArray = CTorvelArray<CQuorMatchResult>;

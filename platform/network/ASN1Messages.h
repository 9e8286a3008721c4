#pragma once
// The catalogued messages: each binds its fields, in wire order, to the caller's
// variables (a byte array takes the buffer pointer and its length, in and out).
#include <cstdint>

#include "platform/network/ASN1_Sequence.h"
#include "platform/network/ListDecoders.h"

// Tag 2.
class CASN1ConnectACK : public CASN1_Message {
public:
    CASN1ConnectACK(CTorvelString* error, int* result, CTorvelString* message, int* release);
};

// Tag 10.
class CASN1GetAchievementList : public CASN1_Message {
public:
    CASN1GetAchievementList(int* first, int* count, int* value, int* gameId);
};

// Tag 11.
class CASN1AchievementList : public CASN1_Message {
public:
    CASN1AchievementList(int* value0, int* value1, int* value2,
                         CQuorAchievementInfoArray* achievements, int* value4);
};

// Tag 14.
class CASN1GetTournamentScores : public CASN1_Message {
public:
    CASN1GetTournamentScores(CTorvelIntArray* playerIds, int* mode, int* flag);
};

// Tag 16.
class CASN1TournamentScores : public CASN1_Message {
public:
    CASN1TournamentScores(CTorvelStringArray* names, CQuorTournamentScoresArray* scores, int* mode);
};

// Tag 17.
class CASN1KeyValue : public CASN1_Message {
public:
    CASN1KeyValue(CTorvelString* key, CTorvelString* value);
};

// Tag 20.
class CASN1PlayerList : public CASN1_Message {
public:
    CASN1PlayerList(int* total, int* first, int* kind, CQuorPlayerListItemArray* players,
                    CQuorGroupListItemArray* groups);
};

// Tag 25.
class CASN1GetKeyValue : public CASN1_Message {
public:
    explicit CASN1GetKeyValue(CTorvelString* key);
};

// Tag 29.
class CASN1AvailableLanguagesList : public CASN1_Message {
public:
    explicit CASN1AvailableLanguagesList(CQuorLanguageInfoArray* languages);
};

// Tag 30.
class CASN1GetLanguagePack : public CASN1_Message {
public:
    CASN1GetLanguagePack(CTorvelString* code, CTorvelString* pack);
};

// Tag 31.
class CASN1LanguagePack : public CASN1_Message {
public:
    CASN1LanguagePack(CTorvelString* code, CTorvelString* pack, CTorvelString* text, int* value,
                      char** file, int* fileLength);
};

// Tag 32.
class CASN1GetThemePack : public CASN1_Message {
public:
    explicit CASN1GetThemePack(CTorvelString* digest);
};

// Tag 33.
class CASN1ThemePack : public CASN1_Message {
public:
    CASN1ThemePack(CTorvelString* name, CTorvelString* text, char** file, int* fileLength);
};

// Tag 37.
class CASN1ChangeLanguageMessage : public CASN1_Message {
public:
    explicit CASN1ChangeLanguageMessage(CTorvelString* code);
};

// Tag 39.
class CASN1ChallengeReceived : public CASN1_Message {
public:
    CASN1ChallengeReceived(int64_t* value, int* challengerId, CTorvelString* challengerName,
                           CTorvelString* text, int* rank, int* score);
};

// Tag 45.
class CASN1Notification : public CASN1_Message {
public:
    CASN1Notification(int* kind, CTorvelString* text, int* value);
};

// Tag 46.
class CASN1GameReady : public CASN1_Message {
public:
    CASN1GameReady(int* one, int64_t* roomId, int* players, int* serverFlag, int* ownId,
                   int* gameId, CTorvelString* version);
};

// Tag 52.
class CASN1ImageAndLink : public CASN1_Message {
public:
    CASN1ImageAndLink(CTorvelString* key, char** image, int* imageLength, CTorvelString* link,
                      CTorvelString* label, CTorvelString* text);
};

// Tag 64.
class CASN1ChatMessage : public CASN1_Message {
public:
    CASN1ChatMessage(int* kind, CTorvelString* text, int* senderId);
};

// Tag 76.
class CASN1BlockUser : public CASN1_Message {
public:
    CASN1BlockUser(int* playerId, int* block);
};

// Tag 80.
class CASN1AdvertisementInfo : public CASN1_Message {
public:
    CASN1AdvertisementInfo(CTorvelString* title, CTorvelString* link, char** image,
                           int* imageLength, int* time1, int* time2, CTorvelIntArray* frameTimes,
                           CTorvelString* text6, int* flags, CTorvelString* text8,
                           CTorvelString* text9);
};

// Tag 99.
class CASN1GetShopItemImage : public CASN1_Message {
public:
    CASN1GetShopItemImage(CTorvelIntArray* itemIds, int* kind);
};

// Tag 104.
class CASN1ConfirmBuyItem : public CASN1_Message {
public:
    CASN1ConfirmBuyItem(int* itemId, int* value, CTorvelIntArray* values);
};

// Tag 105.
class CASN1ConfirmBuyItemResponse : public CASN1_Message {
public:
    CASN1ConfirmBuyItemResponse(int* itemId, int* listKind, CTorvelString* error);
};

// Tag 106.
class CASN1UpdateItemStateResponse : public CASN1_Message {
public:
    CASN1UpdateItemStateResponse(int* itemId, int* state, CTorvelString* error, int* clearedId);
};

// Tag 107.
class CASN1ConfirmUserName : public CASN1_Message {
public:
    explicit CASN1ConfirmUserName(CTorvelString* name);
};

// Tag 108.
class CASN1ConfirmUserNameACK : public CASN1_Message {
public:
    CASN1ConfirmUserNameACK(int* code, CTorvelString* text);
};

// Tag 109.
class CASN1ConfirmEmail : public CASN1_Message {
public:
    CASN1ConfirmEmail(CTorvelString* name, CTorvelString* email, CTorvelString* response,
                      int* loginType, CTorvelString* text4, CTorvelString* text5);
};

// Tag 110.
class CASN1ConfirmEmailACK : public CASN1_Message {
public:
    CASN1ConfirmEmailACK(int* code, CTorvelString* text);
};

// Tag 111.
class CASN1ExternalLogin : public CASN1_Message {
public:
    CASN1ExternalLogin(int* loginType, CTorvelString* externalId, CTorvelString* token,
                       CTorvelString* text3, CTorvelString* email);
};

// Tag 114.
class CASN1PlayerGiftItems : public CASN1_Message {
public:
    CASN1PlayerGiftItems(int* value, CTorvelString* error, CQuorShopItemDataArray* items);
};

// Tag 115.
class CASN1ConfirmBuyPlayerItems : public CASN1_Message {
public:
    CASN1ConfirmBuyPlayerItems(int* itemId, int* value, CTorvelIntArray* receivers);
};

// Tag 116.
class CASN1ConfirmBuyPlayerItemsResponse : public CASN1_Message {
public:
    CASN1ConfirmBuyPlayerItemsResponse(int* value0, int* value1, CTorvelString* error);
};

// Two strings under the caller's tag (51: a key and the empty string).
class CASN1String2Message : public CASN1_Message {
public:
    CASN1String2Message(int tag, CTorvelString* first, CTorvelString* second);
};

class CASN1StringMessage : public CASN1_Message {
public:
    CASN1StringMessage(int tag, CTorvelString* text);
};

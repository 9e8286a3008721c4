#pragma once
// The catalogued messages: each binds its fields, in wire order, to the caller's
// variables (a byte array takes the buffer pointer and its length, in and out).
#include <cstdint>

#include "platform/network/ASN1_Sequence.h"
#include "platform/network/ListDecoders.h"

// QUOR_MSG_CONNECT_ACK.
class CASN1ConnectACK : public CASN1_Message {
public:
    CASN1ConnectACK(CTorvelString* error, int* result, CTorvelString* message, int* release);
};

// QUOR_MSG_GET_ACHIEVEMENT_LIST.
class CASN1GetAchievementList : public CASN1_Message {
public:
    CASN1GetAchievementList(int* first, int* count, int* value, int* gameId);
};

// QUOR_MSG_ACHIEVEMENT_LIST.
class CASN1AchievementList : public CASN1_Message {
public:
    CASN1AchievementList(int* value0, int* value1, int* value2,
                         CQuorAchievementInfoArray* achievements, int* value4);
};

// QUOR_MSG_GET_TOURNAMENT_SCORES.
class CASN1GetTournamentScores : public CASN1_Message {
public:
    CASN1GetTournamentScores(CTorvelIntArray* playerIds, int* mode, int* flag);
};

// QUOR_MSG_TOURNAMENT_SCORES.
class CASN1TournamentScores : public CASN1_Message {
public:
    CASN1TournamentScores(CTorvelStringArray* names, CQuorTournamentScoresArray* scores, int* mode);
};

// QUOR_MSG_KEY_VALUE.
class CASN1KeyValue : public CASN1_Message {
public:
    CASN1KeyValue(CTorvelString* key, CTorvelString* value);
};

// QUOR_MSG_PLAYER_LIST.
class CASN1PlayerList : public CASN1_Message {
public:
    CASN1PlayerList(int* total, int* first, int* kind, CQuorPlayerListItemArray* players,
                    CQuorGroupListItemArray* groups);
};

// QUOR_MSG_GET_KEY_VALUE.
class CASN1GetKeyValue : public CASN1_Message {
public:
    explicit CASN1GetKeyValue(CTorvelString* key);
};

// QUOR_MSG_LANGUAGES.
class CASN1AvailableLanguagesList : public CASN1_Message {
public:
    explicit CASN1AvailableLanguagesList(CQuorLanguageInfoArray* languages);
};

// QUOR_MSG_GET_LANGUAGE_PACK.
class CASN1GetLanguagePack : public CASN1_Message {
public:
    CASN1GetLanguagePack(CTorvelString* code, CTorvelString* pack);
};

// QUOR_MSG_LANGUAGE_PACK.
class CASN1LanguagePack : public CASN1_Message {
public:
    CASN1LanguagePack(CTorvelString* code, CTorvelString* pack, CTorvelString* text, int* value,
                      char** file, int* fileLength);
};

// QUOR_MSG_GET_THEME_PACK.
class CASN1GetThemePack : public CASN1_Message {
public:
    explicit CASN1GetThemePack(CTorvelString* digest);
};

// QUOR_MSG_THEME_PACK.
class CASN1ThemePack : public CASN1_Message {
public:
    CASN1ThemePack(CTorvelString* name, CTorvelString* text, char** file, int* fileLength);
};

// QUOR_MSG_CHANGE_LANGUAGE.
class CASN1ChangeLanguageMessage : public CASN1_Message {
public:
    explicit CASN1ChangeLanguageMessage(CTorvelString* code);
};

// QUOR_MSG_CHALLENGE_RECEIVED.
class CASN1ChallengeReceived : public CASN1_Message {
public:
    CASN1ChallengeReceived(int64_t* value, int* challengerId, CTorvelString* challengerName,
                           CTorvelString* text, int* rank, int* score);
};

// QUOR_MSG_NOTIFICATION.
class CASN1Notification : public CASN1_Message {
public:
    CASN1Notification(int* kind, CTorvelString* text, int* value);
};

// QUOR_MSG_GAME_READY.
class CASN1GameReady : public CASN1_Message {
public:
    CASN1GameReady(int* one, int64_t* roomId, int* players, int* serverFlag, int* ownId,
                   int* gameId, CTorvelString* version);
};

// QUOR_MSG_IMAGE_AND_LINK.
class CASN1ImageAndLink : public CASN1_Message {
public:
    CASN1ImageAndLink(CTorvelString* key, char** image, int* imageLength, CTorvelString* link,
                      CTorvelString* label, CTorvelString* text);
};

// QUOR_MSG_CHAT.
class CASN1ChatMessage : public CASN1_Message {
public:
    CASN1ChatMessage(int* kind, CTorvelString* text, int* senderId);
};

// QUOR_MSG_BLOCK_USER.
class CASN1BlockUser : public CASN1_Message {
public:
    CASN1BlockUser(int* playerId, int* block);
};

// QUOR_MSG_ADVERTISEMENT.
class CASN1AdvertisementInfo : public CASN1_Message {
public:
    CASN1AdvertisementInfo(CTorvelString* title, CTorvelString* link, char** image,
                           int* imageLength, int* time1, int* time2, CTorvelIntArray* frameTimes,
                           CTorvelString* text6, int* flags, CTorvelString* text8,
                           CTorvelString* text9);
};

// QUOR_MSG_GET_SHOP_ITEM_IMAGE.
class CASN1GetShopItemImage : public CASN1_Message {
public:
    CASN1GetShopItemImage(CTorvelIntArray* itemIds, int* kind);
};

// QUOR_MSG_CONFIRM_BUY_ITEM.
class CASN1ConfirmBuyItem : public CASN1_Message {
public:
    CASN1ConfirmBuyItem(int* itemId, int* value, CTorvelIntArray* values);
};

// QUOR_MSG_CONFIRM_BUY_ITEM_RESPONSE.
class CASN1ConfirmBuyItemResponse : public CASN1_Message {
public:
    CASN1ConfirmBuyItemResponse(int* itemId, int* listKind, CTorvelString* error);
};

// QUOR_MSG_UPDATE_ITEM_STATE_RESPONSE.
class CASN1UpdateItemStateResponse : public CASN1_Message {
public:
    CASN1UpdateItemStateResponse(int* itemId, int* state, CTorvelString* error, int* clearedId);
};

// QUOR_MSG_CONFIRM_USER_NAME.
class CASN1ConfirmUserName : public CASN1_Message {
public:
    explicit CASN1ConfirmUserName(CTorvelString* name);
};

// QUOR_MSG_CONFIRM_USER_NAME_ACK.
class CASN1ConfirmUserNameACK : public CASN1_Message {
public:
    CASN1ConfirmUserNameACK(int* code, CTorvelString* text);
};

// QUOR_MSG_CONFIRM_EMAIL.
class CASN1ConfirmEmail : public CASN1_Message {
public:
    CASN1ConfirmEmail(CTorvelString* name, CTorvelString* email, CTorvelString* response,
                      int* loginType, CTorvelString* text4, CTorvelString* text5);
};

// QUOR_MSG_CONFIRM_EMAIL_ACK.
class CASN1ConfirmEmailACK : public CASN1_Message {
public:
    CASN1ConfirmEmailACK(int* code, CTorvelString* text);
};

// QUOR_MSG_EXTERNAL_LOGIN.
class CASN1ExternalLogin : public CASN1_Message {
public:
    CASN1ExternalLogin(int* loginType, CTorvelString* externalId, CTorvelString* token,
                       CTorvelString* text3, CTorvelString* email);
};

// QUOR_MSG_PLAYER_GIFT_ITEMS.
class CASN1PlayerGiftItems : public CASN1_Message {
public:
    CASN1PlayerGiftItems(int* value, CTorvelString* error, CQuorShopItemDataArray* items);
};

// QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS.
class CASN1ConfirmBuyPlayerItems : public CASN1_Message {
public:
    CASN1ConfirmBuyPlayerItems(int* itemId, int* value, CTorvelIntArray* receivers);
};

// QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS_RESPONSE.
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

// Small messages of one to three numbers under the caller's tag ([0], [1], [2]); a request
// of no number is a plain CASN1_Message of its tag. They read in fixed order.
class CASN1IntMessage : public CASN1_Message {
public:
    CASN1IntMessage(int tag, int* value);
};

class CASN1TwoIntMessage : public CASN1_Message {
public:
    CASN1TwoIntMessage(int tag, int* first, int* second);
};

class CASN1ThreeIntMessage : public CASN1_Message {
public:
    CASN1ThreeIntMessage(int tag, int* first, int* second, int* third);
};

class CASN1LongIntMessage : public CASN1_Message {
public:
    CASN1LongIntMessage(int tag, int64_t* value);
};

// QUOR_MSG_MATCH_END: [0] room id, [1] flag, [4] value (the game server reads the third
// element as number 4).
class CASN1MatchEnd : public CASN1_Message {
public:
    CASN1MatchEnd(int64_t* roomId, int* flag, int* value);
};

// The server's list and byte messages, read in fixed order. A byte array is read into a
// buffer that the read allocates (the buffer pointer starts null; the caller frees it with
// delete[]); a list empties its array first.

// QUOR_MSG_DATA_FILE_LIST.
class CASN1DataFileList : public CASN1_Message {
public:
    explicit CASN1DataFileList(CQuorItemDataArray* packs);
};

// QUOR_MSG_DATA_CHUNK.
class CASN1DataChunk : public CASN1_Message {
public:
    CASN1DataChunk(int* packId, int* offset, char** chunk, int* chunkLength, int* remaining);
};

// QUOR_MSG_SHOP_GROUPS.
class CASN1ShopGroups : public CASN1_Message {
public:
    CASN1ShopGroups(int* value, CQuorShopGroupArray* groups);
};

// QUOR_MSG_SHOP_ITEMS.
class CASN1ShopItems : public CASN1_Message {
public:
    CASN1ShopItems(int* listKind, int* value, CQuorShopItemDataArray* items);
};

// QUOR_MSG_SHOP_ITEM_ICON.
class CASN1ShopItemIcon : public CASN1_Message {
public:
    CASN1ShopItemIcon(int* itemId, int* kind, char** image, int* imageLength);
};

// QUOR_MSG_BUY_ITEM_OPTIONS; the options empty as it is made.
class CASN1BuyItemOptions : public CASN1_Message {
public:
    CASN1BuyItemOptions(int* itemId, int* value1, CTorvelString* error,
                        CQuorBuyItemPlayerInfoArray* options);
};

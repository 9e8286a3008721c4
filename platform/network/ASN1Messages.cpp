/*
 * Lays out network messages as numbered fields over variables that the caller owns. A constructor
 * passes its tag to CASN1_Message, then hands over new field objects one by one and keeps no
 * pointer to them. The fields are bound to addresses, so one class can send what the variables
 * hold or fill them, and the variables have to outlive the message. The sequence of the calls is
 * the layout: swapping two fields of one type still compiles but changes what the other side
 * reads. From CASN1IntMessage on, the messages other than CASN1MatchEnd ask for kFixedOrder.
 */
#include "platform/network/ASN1Messages.h"

#include "platform/network/QuorMessageTags.h"

// Only the last two variables are reset; error and result keep what the caller had in them until a
// read writes them.
CASN1ConnectACK::CASN1ConnectACK(CTorvelString* error, int* result, CTorvelString* message,
                                 int* release)
    : CASN1_Message(QUOR_MSG_CONNECT_ACK)
{
    // The reset comes before any read, so a read that does not reach these two leaves an empty
    // message and a release of 0 instead of leftovers. It also wipes values set earlier, so a
    // sender fills them after construction.
    message->Clear();
    *release = 0;
    AddField(new CASN1_StringField(error));
    AddField(new CASN1_IntField(result));
    AddField(new CASN1_StringField(message));
    AddField(new CASN1_IntField(release));
}

// Four numbers of one type, so the compiler cannot notice a swapped pair at the call; the game id
// is the fourth argument and travels as [3].
CASN1GetAchievementList::CASN1GetAchievementList(int* first, int* count, int* value, int* gameId)
    : CASN1_Message(QUOR_MSG_GET_ACHIEVEMENT_LIST)
{
    AddField(new CASN1_IntField(first));
    AddField(new CASN1_IntField(count));
    AddField(new CASN1_IntField(value));
    AddField(new CASN1_IntField(gameId));
}

// The numbers in the names are positions: the achievements take [3], which is why value2 is
// followed by value4.
CASN1AchievementList::CASN1AchievementList(int* value0, int* value1, int* value2,
                                           CQuorAchievementInfoArray* achievements, int* value4)
    : CASN1_Message(QUOR_MSG_ACHIEVEMENT_LIST)
{
    AddField(new CASN1_IntField(value0));
    AddField(new CASN1_IntField(value1));
    AddField(new CASN1_IntField(value2));
    AddField(new CASN1_AchievementInfoList(achievements));
    AddField(new CASN1_IntField(value4));
}

// The ids form one nested sequence, so mode stays [1] and flag stays [2] whether there are no ids
// or fifty.
CASN1GetTournamentScores::CASN1GetTournamentScores(CTorvelIntArray* playerIds, int* mode, int* flag)
    : CASN1_Message(QUOR_MSG_GET_TOURNAMENT_SCORES)
{
    AddField(new CASN1_IntSequenceOf(playerIds));
    AddField(new CASN1_IntField(mode));
    AddField(new CASN1_IntField(flag));
}

// Names and scores are two separate lists and nothing here ties their lengths together, so code
// that pairs them by index has to compare both sizes.
CASN1TournamentScores::CASN1TournamentScores(CTorvelStringArray* names,
                                             CQuorTournamentScoresArray* scores, int* mode)
    : CASN1_Message(QUOR_MSG_TOURNAMENT_SCORES)
{
    AddField(new CASN1_StringSequenceOf(names));
    AddField(new CASN1_TournamentScoresList(scores));
    AddField(new CASN1_IntField(mode));
}

CASN1KeyValue::CASN1KeyValue(CTorvelString* key, CTorvelString* value)
    : CASN1_Message(QUOR_MSG_KEY_VALUE)
{
    AddField(new CASN1_StringField(key));
    AddField(new CASN1_StringField(value));
}

// Both lists are added whatever kind holds, so the groups stay at [4] even when there are no
// players.
CASN1PlayerList::CASN1PlayerList(int* total, int* first, int* kind,
                                 CQuorPlayerListItemArray* players, CQuorGroupListItemArray* groups)
    : CASN1_Message(QUOR_MSG_PLAYER_LIST)
{
    AddField(new CASN1_IntField(total));
    AddField(new CASN1_IntField(first));
    AddField(new CASN1_IntField(kind));
    AddField(new CASN1_PlayerListItemList(players));
    AddField(new CASN1_GroupListItemList(groups));
}

CASN1GetKeyValue::CASN1GetKeyValue(CTorvelString* key) : CASN1_Message(QUOR_MSG_GET_KEY_VALUE)
{
    AddField(new CASN1_StringField(key));
}

CASN1AvailableLanguagesList::CASN1AvailableLanguagesList(CQuorLanguageInfoArray* languages)
    : CASN1_Message(QUOR_MSG_LANGUAGES)
{
    AddField(new CASN1_LanguageInfoList(languages));
}

// Code and pack take [0] and [1] here and in CASN1LanguagePack, so the same pair of variables fits
// both messages.
CASN1GetLanguagePack::CASN1GetLanguagePack(CTorvelString* code, CTorvelString* pack)
    : CASN1_Message(QUOR_MSG_GET_LANGUAGE_PACK)
{
    AddField(new CASN1_StringField(code));
    AddField(new CASN1_StringField(pack));
}

// Six parameters make five fields, because file and fileLength share one: value is [3] and the
// file is [4].
CASN1LanguagePack::CASN1LanguagePack(CTorvelString* code, CTorvelString* pack, CTorvelString* text,
                                     int* value, char** file, int* fileLength)
    : CASN1_Message(QUOR_MSG_LANGUAGE_PACK)
{
    AddField(new CASN1_StringField(code));
    AddField(new CASN1_StringField(pack));
    AddField(new CASN1_StringField(text));
    AddField(new CASN1_IntField(value));
    AddField(new CASN1_ByteArrayField(file, fileLength));
}

CASN1GetThemePack::CASN1GetThemePack(CTorvelString* digest) : CASN1_Message(QUOR_MSG_GET_THEME_PACK)
{
    AddField(new CASN1_StringField(digest));
}

// There is no number between the text and the file as in CASN1LanguagePack, so the file is [2]
// here and [4] there.
CASN1ThemePack::CASN1ThemePack(CTorvelString* name, CTorvelString* text, char** file,
                               int* fileLength)
    : CASN1_Message(QUOR_MSG_THEME_PACK)
{
    AddField(new CASN1_StringField(name));
    AddField(new CASN1_StringField(text));
    AddField(new CASN1_ByteArrayField(file, fileLength));
}

CASN1ChangeLanguageMessage::CASN1ChangeLanguageMessage(CTorvelString* code)
    : CASN1_Message(QUOR_MSG_CHANGE_LANGUAGE)
{
    AddField(new CASN1_StringField(code));
}

// The first number is 64 bits wide and the other three are plain ints, so a change to the type of
// value needs a change of its field class too.
CASN1ChallengeReceived::CASN1ChallengeReceived(int64_t* value, int* challengerId,
                                               CTorvelString* challengerName, CTorvelString* text,
                                               int* rank, int* score)
    : CASN1_Message(QUOR_MSG_CHALLENGE_RECEIVED)
{
    AddField(new CASN1_LongIntField(value));
    AddField(new CASN1_IntField(challengerId));
    AddField(new CASN1_StringField(challengerName));
    AddField(new CASN1_StringField(text));
    AddField(new CASN1_IntField(rank));
    AddField(new CASN1_IntField(score));
}

// value becomes 0 before it is bound, so a read that does not reach the third field reports 0 and
// not the number of an earlier notification. A sender sets it after construction, or 0 goes out.
CASN1Notification::CASN1Notification(int* kind, CTorvelString* text, int* value)
    : CASN1_Message(QUOR_MSG_NOTIFICATION)
{
    *value = 0;
    AddField(new CASN1_IntField(kind));
    AddField(new CASN1_StringField(text));
    AddField(new CASN1_IntField(value));
}

// The room id is the one 64-bit number among five ints; it sits at [1], and the version string
// closes the message at [6].
CASN1GameReady::CASN1GameReady(int* one, int64_t* roomId, int* players, int* serverFlag, int* ownId,
                               int* gameId, CTorvelString* version)
    : CASN1_Message(QUOR_MSG_GAME_READY)
{
    AddField(new CASN1_IntField(one));
    AddField(new CASN1_LongIntField(roomId));
    AddField(new CASN1_IntField(players));
    AddField(new CASN1_IntField(serverFlag));
    AddField(new CASN1_IntField(ownId));
    AddField(new CASN1_IntField(gameId));
    AddField(new CASN1_StringField(version));
}

// The image and its length share [1], so the three strings after them are [2], [3] and [4], one
// less than their places in the parameter list.
CASN1ImageAndLink::CASN1ImageAndLink(CTorvelString* key, char** image, int* imageLength,
                                     CTorvelString* link, CTorvelString* label, CTorvelString* text)
    : CASN1_Message(QUOR_MSG_IMAGE_AND_LINK)
{
    AddField(new CASN1_StringField(key));
    AddField(new CASN1_ByteArrayField(image, imageLength));
    AddField(new CASN1_StringField(link));
    AddField(new CASN1_StringField(label));
    AddField(new CASN1_StringField(text));
}

// Starts with a kind and a text like CASN1Notification, but the third number is not reset here:
// senderId keeps the caller's value until a read replaces it.
CASN1ChatMessage::CASN1ChatMessage(int* kind, CTorvelString* text, int* senderId)
    : CASN1_Message(QUOR_MSG_CHAT)
{
    AddField(new CASN1_IntField(kind));
    AddField(new CASN1_StringField(text));
    AddField(new CASN1_IntField(senderId));
}

CASN1BlockUser::CASN1BlockUser(int* playerId, int* block) : CASN1_Message(QUOR_MSG_BLOCK_USER)
{
    AddField(new CASN1_IntField(playerId));
    AddField(new CASN1_IntField(block));
}

// The image and its length share [2], which puts text6 at [6], flags at [7], text8 at [8] and
// text9 at [9]; a field added earlier would shift them. flags is set to 0 first, so a read that
// stops before it leaves no flags of an earlier advertisement.
CASN1AdvertisementInfo::CASN1AdvertisementInfo(CTorvelString* title, CTorvelString* link,
                                               char** image, int* imageLength, int* time1,
                                               int* time2, CTorvelIntArray* frameTimes,
                                               CTorvelString* text6, int* flags,
                                               CTorvelString* text8, CTorvelString* text9)
    : CASN1_Message(QUOR_MSG_ADVERTISEMENT)
{
    *flags = 0;
    AddField(new CASN1_StringField(title));
    AddField(new CASN1_StringField(link));
    AddField(new CASN1_ByteArrayField(image, imageLength));
    AddField(new CASN1_IntField(time1));
    AddField(new CASN1_IntField(time2));
    AddField(new CASN1_IntSequenceOf(frameTimes));
    AddField(new CASN1_StringField(text6));
    AddField(new CASN1_IntField(flags));
    AddField(new CASN1_StringField(text8));
    AddField(new CASN1_StringField(text9));
}

// One message can name several items under a single kind, while CASN1ShopItemIcon holds one item
// id, so icons for three ids take three of those.
CASN1GetShopItemImage::CASN1GetShopItemImage(CTorvelIntArray* itemIds, int* kind)
    : CASN1_Message(QUOR_MSG_GET_SHOP_ITEM_IMAGE)
{
    AddField(new CASN1_IntSequenceOf(itemIds));
    AddField(new CASN1_IntField(kind));
}

CASN1ConfirmBuyItem::CASN1ConfirmBuyItem(int* itemId, int* value, CTorvelIntArray* values)
    : CASN1_Message(QUOR_MSG_CONFIRM_BUY_ITEM)
{
    AddField(new CASN1_IntField(itemId));
    AddField(new CASN1_IntField(value));
    AddField(new CASN1_IntSequenceOf(values));
}

// error is not cleared here, so in a reused variable the text of an earlier response stays until a
// read replaces it.
CASN1ConfirmBuyItemResponse::CASN1ConfirmBuyItemResponse(int* itemId, int* listKind,
                                                         CTorvelString* error)
    : CASN1_Message(QUOR_MSG_CONFIRM_BUY_ITEM_RESPONSE)
{
    AddField(new CASN1_IntField(itemId));
    AddField(new CASN1_IntField(listKind));
    AddField(new CASN1_StringField(error));
}

// Two item ids travel, at [0] and [3]. Neither is preset, so a caller that needs a known clearedId
// when none is read has to set it beforehand.
CASN1UpdateItemStateResponse::CASN1UpdateItemStateResponse(int* itemId, int* state,
                                                           CTorvelString* error, int* clearedId)
    : CASN1_Message(QUOR_MSG_UPDATE_ITEM_STATE_RESPONSE)
{
    AddField(new CASN1_IntField(itemId));
    AddField(new CASN1_IntField(state));
    AddField(new CASN1_StringField(error));
    AddField(new CASN1_IntField(clearedId));
}

CASN1ConfirmUserName::CASN1ConfirmUserName(CTorvelString* name)
    : CASN1_Message(QUOR_MSG_CONFIRM_USER_NAME)
{
    AddField(new CASN1_StringField(name));
}

// Has the same layout as CASN1ConfirmEmailACK, a code and a text, so only the tag tells the two
// apart.
CASN1ConfirmUserNameACK::CASN1ConfirmUserNameACK(int* code, CTorvelString* text)
    : CASN1_Message(QUOR_MSG_CONFIRM_USER_NAME_ACK)
{
    AddField(new CASN1_IntField(code));
    AddField(new CASN1_StringField(text));
}

CASN1ConfirmEmail::CASN1ConfirmEmail(CTorvelString* name, CTorvelString* email,
                                     CTorvelString* response, int* loginType, CTorvelString* text4,
                                     CTorvelString* text5)
    : CASN1_Message(QUOR_MSG_CONFIRM_EMAIL)
{
    AddField(new CASN1_StringField(name));
    AddField(new CASN1_StringField(email));
    AddField(new CASN1_StringField(response));
    AddField(new CASN1_IntField(loginType));
    AddField(new CASN1_StringField(text4));
    AddField(new CASN1_StringField(text5));
}

CASN1ConfirmEmailACK::CASN1ConfirmEmailACK(int* code, CTorvelString* text)
    : CASN1_Message(QUOR_MSG_CONFIRM_EMAIL_ACK)
{
    AddField(new CASN1_IntField(code));
    AddField(new CASN1_StringField(text));
}

// loginType leads at [0] and email closes at [4], while CASN1ConfirmEmail has them at [3] and [1];
// the two argument lists are not interchangeable.
CASN1ExternalLogin::CASN1ExternalLogin(int* loginType, CTorvelString* externalId,
                                       CTorvelString* token, CTorvelString* text3,
                                       CTorvelString* email)
    : CASN1_Message(QUOR_MSG_EXTERNAL_LOGIN)
{
    AddField(new CASN1_IntField(loginType));
    AddField(new CASN1_StringField(externalId));
    AddField(new CASN1_StringField(token));
    AddField(new CASN1_StringField(text3));
    AddField(new CASN1_StringField(email));
}

// The items go in through plain AddField, whereas CASN1ShopItems adds the same list class with
// kConstructed. The form belongs to the message and not to the list, so keep each as it is when
// copying lines.
CASN1PlayerGiftItems::CASN1PlayerGiftItems(int* value, CTorvelString* error,
                                           CQuorShopItemDataArray* items)
    : CASN1_Message(QUOR_MSG_PLAYER_GIFT_ITEMS)
{
    AddField(new CASN1_IntField(value));
    AddField(new CASN1_StringField(error));
    AddField(new CASN1_ShopItemDataList(items));
}

// The number of receivers is no field of its own; it follows from the length of the sequence.
CASN1ConfirmBuyPlayerItems::CASN1ConfirmBuyPlayerItems(int* itemId, int* value,
                                                       CTorvelIntArray* receivers)
    : CASN1_Message(QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS)
{
    AddField(new CASN1_IntField(itemId));
    AddField(new CASN1_IntField(value));
    AddField(new CASN1_IntSequenceOf(receivers));
}

CASN1ConfirmBuyPlayerItemsResponse::CASN1ConfirmBuyPlayerItemsResponse(int* value0, int* value1,
                                                                       CTorvelString* error)
    : CASN1_Message(QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS_RESPONSE)
{
    AddField(new CASN1_IntField(value0));
    AddField(new CASN1_IntField(value1));
    AddField(new CASN1_StringField(error));
}

// The layout is fixed but the tag is not, so the caller has to pick the tag and this class as a
// pair.
CASN1String2Message::CASN1String2Message(int tag, CTorvelString* first, CTorvelString* second)
    : CASN1_Message(tag)
{
    AddField(new CASN1_StringField(first));
    AddField(new CASN1_StringField(second));
}

CASN1StringMessage::CASN1StringMessage(int tag, CTorvelString* text) : CASN1_Message(tag)
{
    AddField(new CASN1_StringField(text));
}

namespace {

// The form for lists in the fixed-order messages. In BER, 0xA0 is the context class 0x80 plus the
// constructed bit 0x20, needed because a list holds further elements. The -1 is no number of its
// own: the same form serves lists at positions 0, 1, 2 and 3.
const CASN1_ElementForm kConstructed = {-1, 0xA0, nullptr, 0, false};

} // namespace

CASN1IntMessage::CASN1IntMessage(int tag, int* value)
    : CASN1_Message(tag, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_IntField(value));
}

// The arguments are numbered by position: with first at 7 and second at 9, [0] carries 7 and [1]
// carries 9.
CASN1TwoIntMessage::CASN1TwoIntMessage(int tag, int* first, int* second)
    : CASN1_Message(tag, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_IntField(first));
    AddField(new CASN1_IntField(second));
}

CASN1ThreeIntMessage::CASN1ThreeIntMessage(int tag, int* first, int* second, int* third)
    : CASN1_Message(tag, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_IntField(first));
    AddField(new CASN1_IntField(second));
    AddField(new CASN1_IntField(third));
}

// For numbers beyond the range of an int, such as 5000000000; CASN1IntMessage under the same tag
// would bind only an int.
CASN1LongIntMessage::CASN1LongIntMessage(int tag, int64_t* value)
    : CASN1_Message(tag, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_LongIntField(value));
}

CASN1MatchEnd::CASN1MatchEnd(int64_t* roomId, int* flag, int* value)
    : CASN1_Message(QUOR_MSG_MATCH_END)
{
    AddField(new CASN1_LongIntField(roomId));
    AddField(new CASN1_IntField(flag));
    // By position this element would be [2], so AddField does not fit and the form names 4
    // outright. 0x80 lacks the constructed bit because the value is a single number; in BER the
    // element starts with 0x84.
    AddElement(new CASN1_IntField(value), {4, 0x80, nullptr, 0, false});
}

CASN1DataFileList::CASN1DataFileList(CQuorItemDataArray* packs)
    : CASN1_Message(QUOR_MSG_DATA_FILE_LIST, CASN1_Reading::kFixedOrder)
{
    AddElement(new CASN1_ItemDataList(packs), kConstructed);
}

// The chunk's length has no number of its own, so remaining is [3] although it is the fifth
// parameter.
CASN1DataChunk::CASN1DataChunk(int* packId, int* offset, char** chunk, int* chunkLength,
                               int* remaining)
    : CASN1_Message(QUOR_MSG_DATA_CHUNK, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_IntField(packId));
    AddField(new CASN1_IntField(offset));
    AddField(new CASN1_ByteArrayField(chunk, chunkLength));
    AddField(new CASN1_IntField(remaining));
}

CASN1ShopGroups::CASN1ShopGroups(int* value, CQuorShopGroupArray* groups)
    : CASN1_Message(QUOR_MSG_SHOP_GROUPS, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_IntField(value));
    AddElement(new CASN1_ShopGroupDataList(groups), kConstructed);
}

// The list comes third, so with kConstructed it is led by 0xA2 in BER; the two numbers before it
// keep the plain form.
CASN1ShopItems::CASN1ShopItems(int* listKind, int* value, CQuorShopItemDataArray* items)
    : CASN1_Message(QUOR_MSG_SHOP_ITEMS, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_IntField(listKind));
    AddField(new CASN1_IntField(value));
    AddElement(new CASN1_ShopItemDataList(items), kConstructed);
}

CASN1ShopItemIcon::CASN1ShopItemIcon(int* itemId, int* kind, char** image, int* imageLength)
    : CASN1_Message(QUOR_MSG_SHOP_ITEM_ICON, CASN1_Reading::kFixedOrder)
{
    AddField(new CASN1_IntField(itemId));
    AddField(new CASN1_IntField(kind));
    AddField(new CASN1_ByteArrayField(image, imageLength));
}

CASN1BuyItemOptions::CASN1BuyItemOptions(int* itemId, int* value1, CTorvelString* error,
                                         CQuorBuyItemPlayerInfoArray* options)
    : CASN1_Message(QUOR_MSG_BUY_ITEM_OPTIONS, CASN1_Reading::kFixedOrder)
{
    // Options left in the caller's array are dropped at construction, even if no read follows, so
    // a sender fills the array only after making the message.
    options->SetSize(0);
    AddField(new CASN1_IntField(itemId));
    AddField(new CASN1_IntField(value1));
    AddField(new CASN1_StringField(error));
    // The options come last, at [3], after the error string, and unlike the three fields before
    // them they need the constructed form.
    AddElement(new CASN1_BuyItemPlayerInfoList(options), kConstructed);
}

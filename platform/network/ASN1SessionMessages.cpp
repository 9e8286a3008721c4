/*
 * Ties the caller's variables to the elements of each session message, so that one object both
 * writes and reads it. Each constructor adds fields in wire order, and that order is the protocol:
 * an element without a number of its own takes its index, so inserting or moving a line renumbers
 * those after it. The fields keep pointers, not values, so the variables must outlive the message;
 * encoding takes what they hold at that moment, and decoding stores straight into them. The
 * reading mode handed to CASN1_Message decides how strictly incoming elements must match this
 * order.
 */
#include "platform/network/ASN1SessionMessages.h"

#include "platform/network/QuorMessageTags.h"
#include "platform/network/QuorStreamRecord.h"

namespace {

// The -1 makes the element's index its number, and 0xA0 marks its content as constructed. As
// element 1 of a challenge request, the list gets the identifier octet 0xA0 | 1 = 0xA1.
const CASN1_ElementForm kIntList = {-1, 0xA0, nullptr, 0, false};
// Optional matters to the strict readings only, where the element may be absent. With no guard it
// is still written, even when its text is empty.
const CASN1_ElementForm kOptional = {-1, 0x80, nullptr, 0, true};

// The message deletes each field in its destructor, so these must come from new and belong to one
// message.
CASN1_Field* Int(int* value) { return new CASN1_IntField(value); }
CASN1_Field* Text(CTorvelString* value) { return new CASN1_StringField(value); }

} // namespace

CASN1Connect::CASN1Connect(CQuorConnectFields* f) : CASN1_Message(QUOR_MSG_CONNECT)
{
    AddField(Int(&f->version));
    AddField(Int(&f->screenWidth));
    AddField(Int(&f->screenHeight));
    AddField(Text(&f->model));
    AddField(Text(&f->osVersion));
    AddField(Int(&f->inputFlag));
    AddField(Int(&f->displayFlag));
    AddField(Text(&f->localAddress));
    AddField(Text(&f->publicAddress));
    AddField(Int(&f->frameRate));
    AddField(Text(&f->clientInfo));
    AddField(Text(&f->storeName));
    AddField(Text(&f->deviceId));
    AddField(Int(&f->clientType));
    AddField(Text(&f->osName));
    AddField(Int(&f->reserved));
    // The value is its own guard, with 1 as the least that is written. A level of 3 goes out as
    // element 16 under identifier 0x80 | 16 = 0x90; a level of 0 leaves the whole element out.
    AddElement(Int(&f->protocolLevel), {-1, 0x80, &f->protocolLevel, 1, false});
}

CASN1Login::CASN1Login(CTorvelString* user, CTorvelString* password, int* value2,
                       CTorvelString* text3)
    : CASN1_Message(QUOR_MSG_LOGIN)
{
    AddField(Text(user));
    AddField(Text(password));
    AddField(Int(value2));
    AddField(Text(text3));
}

CASN1NameLogin::CASN1NameLogin(CTorvelString* name) : CASN1_Message(QUOR_MSG_NAME_LOGIN)
{
    AddField(Text(name));
}

CASN1LoginReply::CASN1LoginReply(int* playerId, CTorvelString* token, CTorvelString* text2,
                                 CTorvelString* text3, int* value4, CTorvelString* text5)
    : CASN1_Message(QUOR_MSG_LOGIN_REPLY)
{
    *value4 = 0;
    // Reading by number leaves the variable of an absent element alone. Only value4 gets a known
    // start, so the caller must preset the others if it has to tell them from old values. The
    // reset also means that a number put in value4 before construction is lost.
    AddField(Int(playerId));
    AddField(Text(token));
    AddField(Text(text2));
    AddField(Text(text3));
    AddField(Int(value4));
    AddField(Text(text5));
}

CASN1LoginChallenge::CASN1LoginChallenge(CTorvelString* text0, CTorvelString* text1)
    : CASN1_Message(QUOR_MSG_LOGIN_CHALLENGE, CASN1_Reading::kNumbered)
{
    // A skipped optional element never touches its variable, so without this an old text would
    // pass for a received one.
    text1->Clear();
    AddField(Text(text0));
    AddElement(Text(text1), kOptional);
}

CASN1KeepAlive::CASN1KeepAlive(int* value) : CASN1_Message(QUOR_MSG_KEEP_ALIVE)
{
    AddField(Int(value));
}

CASN1PlayerListRequest::CASN1PlayerListRequest(int* kind, int* firstIndex, int* value2,
                                               CTorvelString* search, int* value4, int* value5)
    : CASN1_Message(QUOR_MSG_PLAYER_LIST_REQUEST)
{
    AddField(Int(kind));
    AddField(Int(firstIndex));
    AddField(Int(value2));
    AddField(Text(search));
    AddField(Int(value4));
    AddField(Int(value5));
}

CASN1LobbyPlayers::CASN1LobbyPlayers(CQuorLobbyPlayerItemArray* players, int* value1, int* gameId,
                                     int* code)
    : CASN1_Message(QUOR_MSG_LOBBY_PLAYERS)
{
    *value1 = *gameId = *code = -1;
    // The -1 set above survives when the element is absent, so a reply without [3] leaves code
    // below 0.
    AddField(new CASN1_LobbyPlayerList(players));
    AddField(Int(value1));
    AddField(Int(gameId));
    AddField(Int(code));
}

CASN1PlayerQuery::CASN1PlayerQuery(int* gameId, int* value1, int* value2)
    : CASN1_Message(QUOR_MSG_PLAYER_QUERY)
{
    AddField(Int(gameId));
    AddField(Int(value1));
    // Here 0 is a real value, so the guard's least is 0: a value2 of 0 is written as [2], while -1
    // leaves a message of two elements.
    AddElement(Int(value2), {-1, 0x80, value2, 0, false});
}

CASN1ImageRequest::CASN1ImageRequest(int* value0, int* value1)
    : CASN1_Message(QUOR_MSG_IMAGE_REQUEST)
{
    AddField(Int(value0));
    AddField(Int(value1));
}

CASN1Image::CASN1Image(int* playerId, int* unread, char** image, int* length)
    : CASN1_Message(QUOR_MSG_IMAGE, CASN1_Reading::kPositional)
{
    // The caller must set the image pointer to null first; otherwise length is taken as the
    // capacity of a block already there. An empty image leaves the pointer null with length 0, and
    // one that cannot be stored gives length -1.
    AddField(Int(playerId));
    AddField(Int(unread));
    // An image may fill the whole message.
    AddField(new CASN1_ByteArrayField(image, length, CQuorStreamRecord::kMaxMessageSize));
}

CASN1Follow::CASN1Follow(int tag, int* value0, int* value1, int* kind, int* value,
                         CTorvelString* text, CTorvelString* text2)
    : CASN1_Message(tag, CASN1_Reading::kNumbered)
{
    AddField(Int(value0));
    AddField(Int(value1));
    AddField(Int(kind));
    AddField(Int(value));
    AddField(Text(text));
    // Without text2 a sixth element is not an error: reading stops after the fifth and returns the
    // octets up to there. With it, an absent [5] leaves text2 as it was.
    if (text2) AddElement(Text(text2), kOptional);
}

CASN1Challenge::CASN1Challenge(int* gameId, int* opponentId, int* playerCount)
    : CASN1_Message(QUOR_MSG_CHALLENGE)
{
    AddField(Int(gameId));
    AddField(Int(opponentId));
    AddField(Int(playerCount));
}

CASN1CancelChallenge::CASN1CancelChallenge(int* gameId) : CASN1_Message(QUOR_MSG_CANCEL_CHALLENGE)
{
    AddField(Int(gameId));
}

CASN1ChallengeRequest::CASN1ChallengeRequest(int* gameId, CTorvelIntArray* players,
                                             CTorvelString* text)
    : CASN1_Message(QUOR_MSG_CHALLENGE_REQUEST)
{
    AddField(Int(gameId));
    AddElement(new CASN1_IntSequenceOf(players), kIntList);
    AddField(Text(text));
}

// The tag is shared with CASN1ChallengeAnswerReply, but the text is element 5 here and element 6
// there. Reading this form with the reply class would put the text in the unused sixth field and
// leave the caller's empty.
CASN1ChallengeAnswer::CASN1ChallengeAnswer(int* answer, int* gameId, int* ownPlayerId,
                                           int* challengerId, CTorvelString* text4,
                                           CTorvelString* text)
    : CASN1_Message(QUOR_MSG_CHALLENGE_ANSWER)
{
    AddField(Int(answer));
    AddField(Int(gameId));
    AddField(Int(ownPlayerId));
    AddField(Int(challengerId));
    AddField(Text(text4));
    AddField(Text(text));
}

CASN1ChallengeAnswerReply::CASN1ChallengeAnswerReply(int* answer, int* gameId, int* playerId,
                                                     int* challengerId, CTorvelString* name,
                                                     CTorvelString* text)
    : CASN1_Message(QUOR_MSG_CHALLENGE_ANSWER, CASN1_Reading::kPositional)
{
    text->Clear();
    AddField(Int(answer));
    AddField(Int(gameId));
    AddField(Int(playerId));
    AddField(Int(challengerId));
    AddField(Text(name));
    // Reading by position has to consume the sixth element to reach the seventh. Without this
    // field the caller's text would receive the sixth.
    AddField(Text(&m_sixth));
    AddElement(Text(text), kOptional);
}

CASN1Room::CASN1Room(int64_t* roomId, CQuorLobbyPlayerItemArray* players, int* serverFlag,
                     int* flag3, CTorvelString* address, int* value5)
    : CASN1_Message(QUOR_MSG_ROOM, CASN1_Reading::kPositional)
{
    AddField(new CASN1_LongIntField(roomId));
    AddField(new CASN1_LobbyPlayerList(players));
    AddField(new CASN1_FlagField(serverFlag));
    AddField(new CASN1_FlagField(flag3));
    AddField(Text(address));
    AddField(Int(value5));
}

CASN1RelayData::CASN1RelayData(char** data, int* length)
    : CASN1_Message(QUOR_MSG_RELAY_DATA, CASN1_Reading::kPositional)
{
    // Reading overwrites length with the octets received, or -1, so the caller must set it back to
    // the buffer's capacity before each read.
    AddField(new CASN1_ByteArrayField(data, length));
}

CASN1PlayerLeft::CASN1PlayerLeft(int64_t* roomId, int* playerId)
    : CASN1_Message(QUOR_MSG_PLAYER_LEFT, CASN1_Reading::kPositional)
{
    AddField(new CASN1_LongIntField(roomId));
    AddField(Int(playerId));
}

CASN1MatchResult::CASN1MatchResult(int64_t* roomId, int* gameId, int* value2,
                                   CTorvelIntArray* players, CTorvelIntArray* ranks, int* leaving)
    : CASN1_Message(QUOR_MSG_MATCH_RESULT)
{
    AddField(new CASN1_LongIntField(roomId));
    AddField(Int(gameId));
    AddField(Int(value2));
    // The two lists are separate elements, 3 and 4, with identifiers 0xA3 and 0xA4.
    AddElement(new CASN1_IntSequenceOf(players), kIntList);
    AddElement(new CASN1_IntSequenceOf(ranks), kIntList);
    AddField(Int(leaving));
}

CASN1MatchResults::CASN1MatchResults(CQuorMatchResultArray* results)
    : CASN1_Message(QUOR_MSG_MATCH_RESULTS, CASN1_Reading::kPositional)
{
    AddField(new CASN1_MatchResultList(results));
}

#pragma once
// Messages put together octet by octet with the raw Ber primitives. Every writer follows
// the field rule (room 0 measures; a room smaller than the message writes nothing and
// gives 0; else the size written). Every reader takes the whole message and its size and
// returns TE_OK, TE_ERR_MALFORMED for another tag or a message that does not fit its size,
// or what its comment says; it never reads past the message.
#include <cstdint>

#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/lobby/QuorLobbyPlayerItem.h"

// Strings of this layer: a definite length, then the UTF-8 of the units (characters up to
// U+00FF give the same octets as the one- and two-octet forms the peers use).
int BerWriteWideString(char* out, const CTorvelString& text);
// Octets used (length octets + content), or 0 when the string does not fit in avail.
[[nodiscard]] int BerReadWideString(const char* in, int avail, CTorvelString* text);
// "%d.%d.%d %d:%d:%d" (day, month, year, hour, minute, second) into {year, month, day,
// hour, minute, second}; returns the numbers found.
int ParseDateText(const CTorvelString& text, int* six);
// A string element parsed as a date text; the octets used or 0.
[[nodiscard]] int BerReadDateText(const char* in, int avail, int* six);

struct CQuorMatchResult {
    int values[4] = {};
    CTorvelString text;
    int date[6] = {};
};
using CQuorMatchResultArray = CTorvelArray<CQuorMatchResult>;

// The Connect message's elements in order; [16] is written only when above 0.
struct CBerConnectFields {
    int version = 1;
    int screenWidth = 0;
    int screenHeight = 0;
    CTorvelString model;
    CTorvelString osVersion;
    int value5 = 1;
    int value6 = 1;
    CTorvelString address7;
    CTorvelString address8;
    int value9 = 25;
    CTorvelString clientInfo;
    CTorvelString storeName;
    CTorvelString deviceId;
    int value13 = 1;
    CTorvelString osName;
    int value15 = 0;
    int value16 = 3;
};

int BerWriteConnect(char* out, int room, const CBerConnectFields& f); // QUOR_MSG_CONNECT
int BerWriteLogin(char* out, int room, const CTorvelString& user, const CTorvelString& password,
                  int value2,
                  const CTorvelString& text3); // QUOR_MSG_LOGIN
int BerWriteChallenge(char* out, int room, int gameId, int value1,
                      int playerCount);                                 // QUOR_MSG_CHALLENGE
int BerWriteCancelChallenge(char* out, int room, int gameId);           // QUOR_MSG_CANCEL_CHALLENGE
int BerWriteRelayData(char* out, int room, const char* data, int size); // QUOR_MSG_RELAY_DATA
int BerWriteMatchResult(char* out, int room, int64_t roomId, int gameId, int value2,
                        const CTorvelIntArray& players, const CTorvelIntArray& ranks,
                        int leaving); // QUOR_MSG_MATCH_RESULT
int BerWritePlayerListRequest(char* out, int room, int kind, int firstIndex, int value2,
                              const CTorvelString& search, int value4,
                              int value5); // QUOR_MSG_PLAYER_LIST_REQUEST
int BerWriteFollow(char* out, int room, int tag, int value0, int value1, int value2, int value3,
                   const CTorvelString& text4); // QUOR_MSG_FOLLOW, QUOR_MSG_FOLLOW_BACK
int BerWriteChallengeRequest(char* out, int room, int gameId, const CTorvelIntArray& players,
                             const CTorvelString& text); // QUOR_MSG_CHALLENGE_REQUEST
int BerWriteChallengeAnswer(char* out, int room, int answer, int gameId, int ownPlayerId,
                            int challengerId, const CTorvelString& text4,
                            const CTorvelString& text);                // QUOR_MSG_CHALLENGE_ANSWER
int BerWriteKeepAlive(char* out, int room, int value);                 // QUOR_MSG_KEEP_ALIVE
int BerWriteNameLogin(char* out, int room, const CTorvelString& name); // QUOR_MSG_NAME_LOGIN
int BerWritePlayerQuery(char* out, int room, int gameId, int value1,
                        int value2);                                   // QUOR_MSG_PLAYER_QUERY
int BerWriteImageRequest(char* out, int room, int value0, int value1); // QUOR_MSG_IMAGE_REQUEST

// QUOR_MSG_LOGIN_REPLY, by number; value4 starts at 0.
[[nodiscard]] int BerReadLoginReply(const char* msg, int avail, int* playerId, CTorvelString* token,
                                    CTorvelString* text2, CTorvelString* text3, int* value4,
                                    CTorvelString* text5);
// QUOR_MSG_LOBBY_PLAYERS, by number; the three ints start at -1.
[[nodiscard]] int BerReadLobbyPlayers(const char* msg, int avail,
                                      CQuorLobbyPlayerItemArray* players, int* value1, int* value2,
                                      int* value3);
// QUOR_MSG_ROOM, positional; both flags are stored as 0 or 1.
[[nodiscard]] int BerReadRoom(const char* msg, int avail, int64_t* roomId,
                              CQuorLobbyPlayerItemArray* players, int* serverFlag, int* flag3,
                              CTorvelString* address, int* value5);
// QUOR_MSG_RELAY_DATA: the game's bytes copied into buffer; 4 as well when they are more than capacity.
[[nodiscard]] int BerReadRelayData(const char* msg, int avail, char* buffer, int capacity,
                                   int* length);
// QUOR_MSG_FOLLOW and QUOR_MSG_FOLLOW_BACK, in order with checks: 0 at the first element out of order.
[[nodiscard]] int BerReadFollow(const char* msg, int avail, int* value0, int* value1, int* value2,
                                int* value3, CTorvelString* text4, CTorvelString* text5);
// QUOR_MSG_CHALLENGE_ANSWER, positional.
[[nodiscard]] int BerReadChallengeAnswer(const char* msg, int avail, int* value0, int* value1,
                                         int* value2, int* value3, CTorvelString* text4,
                                         CTorvelString* text5);
// QUOR_MSG_LOGIN_CHALLENGE, positional.
[[nodiscard]] int BerReadLoginChallenge(const char* msg, int avail, CTorvelString* text0,
                                        CTorvelString* text1);
// QUOR_MSG_PLAYER_LEFT, positional.
[[nodiscard]] int BerReadPlayerLeft(const char* msg, int avail, int64_t* roomId, int* playerId);
// QUOR_MSG_MATCH_RESULTS.
[[nodiscard]] int BerReadMatchResults(const char* msg, int avail, CQuorMatchResultArray* results);
// QUOR_MSG_IMAGE: the image in a new block of its exact size (delete[] by the caller).
[[nodiscard]] int BerReadImage(const char* msg, int avail, int* playerId, int* value1, char** image,
                               int* length);
// A player list (length, then items) appended to players; the octets used or 0.
[[nodiscard]] int BerReadPlayerList(const char* in, int avail, CQuorLobbyPlayerItemArray* players);

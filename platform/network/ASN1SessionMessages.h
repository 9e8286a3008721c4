#pragma once
// The messages of the session's connect, login, player lists, challenges, rooms and match,
// as message classes whose wire forms the servers check exactly: elements written only when
// a number allows, lists of integers behind a constructed identifier, and replies read by
// position or in checked order where the peers expect it.
#include <cstdint>

#include "platform/network/ASN1_Sequence.h"
#include "platform/network/ListDecoders.h"

// The Connect message's elements in order; [16] is written only when above 0. The servers
// expect the flags, the frame rate, the client type, the reserved element and the protocol
// level as SendConnect gives them; the client knows neither of its addresses and sends the
// unspecified one for both.
struct CQuorConnectFields {
    int version = 1;
    int screenWidth = 0;
    int screenHeight = 0;
    CTorvelString model;
    CTorvelString osVersion;
    int inputFlag = 1;
    int displayFlag = 1;
    CTorvelString localAddress;
    CTorvelString publicAddress;
    int frameRate = 25;
    CTorvelString clientInfo;
    CTorvelString storeName;
    CTorvelString deviceId;
    int clientType = 1;
    CTorvelString osName;
    int reserved = 0;
    int protocolLevel = 3;
};

// QUOR_MSG_CONNECT.
class CASN1Connect : public CASN1_Message {
public:
    explicit CASN1Connect(CQuorConnectFields* fields);
};

// QUOR_MSG_LOGIN.
class CASN1Login : public CASN1_Message {
public:
    CASN1Login(CTorvelString* user, CTorvelString* password, int* value2, CTorvelString* text3);
};

// QUOR_MSG_NAME_LOGIN.
class CASN1NameLogin : public CASN1_Message {
public:
    explicit CASN1NameLogin(CTorvelString* name);
};

// QUOR_MSG_LOGIN_REPLY, by number; value4 starts at 0.
class CASN1LoginReply : public CASN1_Message {
public:
    CASN1LoginReply(int* playerId, CTorvelString* token, CTorvelString* text2, CTorvelString* text3,
                    int* value4, CTorvelString* text5);
};

// QUOR_MSG_LOGIN_CHALLENGE in checked order; text1 is empty unless [1] follows.
class CASN1LoginChallenge : public CASN1_Message {
public:
    CASN1LoginChallenge(CTorvelString* text0, CTorvelString* text1);
};

// QUOR_MSG_KEEP_ALIVE.
class CASN1KeepAlive : public CASN1_Message {
public:
    explicit CASN1KeepAlive(int* value);
};

// QUOR_MSG_PLAYER_LIST_REQUEST.
class CASN1PlayerListRequest : public CASN1_Message {
public:
    CASN1PlayerListRequest(int* kind, int* firstIndex, int* value2, CTorvelString* search,
                           int* value4, int* value5);
};

// QUOR_MSG_LOBBY_PLAYERS, by number; the three numbers start at -1 and the players are
// appended. A code of 0 or more says the list is the lobby's.
class CASN1LobbyPlayers : public CASN1_Message {
public:
    CASN1LobbyPlayers(CQuorLobbyPlayerItemArray* players, int* value1, int* gameId, int* code);
};

// QUOR_MSG_PLAYER_QUERY; [2] is written only when value2 is 0 or more.
class CASN1PlayerQuery : public CASN1_Message {
public:
    CASN1PlayerQuery(int* gameId, int* value1, int* value2);
};

// QUOR_MSG_IMAGE_REQUEST.
class CASN1ImageRequest : public CASN1_Message {
public:
    CASN1ImageRequest(int* value0, int* value1);
};

// QUOR_MSG_IMAGE, by position: the image in a new block of its exact size (delete[] by the
// caller; the buffer pointer starts null).
class CASN1Image : public CASN1_Message {
public:
    CASN1Image(int* playerId, int* unread, char** image, int* length);
};

// QUOR_MSG_FOLLOW or QUOR_MSG_FOLLOW_BACK (the tag), in checked order. Written with its five
// elements; read with a sixth, text5, when the caller gives one and [5] follows.
class CASN1Follow : public CASN1_Message {
public:
    CASN1Follow(int tag, int* value0, int* value1, int* kind, int* value, CTorvelString* text,
                CTorvelString* text2 = nullptr);
};

// QUOR_MSG_CHALLENGE.
class CASN1Challenge : public CASN1_Message {
public:
    CASN1Challenge(int* gameId, int* opponentId, int* playerCount);
};

// QUOR_MSG_CANCEL_CHALLENGE.
class CASN1CancelChallenge : public CASN1_Message {
public:
    explicit CASN1CancelChallenge(int* gameId);
};

// QUOR_MSG_CHALLENGE_REQUEST.
class CASN1ChallengeRequest : public CASN1_Message {
public:
    CASN1ChallengeRequest(int* gameId, CTorvelIntArray* players, CTorvelString* text);
};

// QUOR_MSG_CHALLENGE_ANSWER as the client writes it.
class CASN1ChallengeAnswer : public CASN1_Message {
public:
    CASN1ChallengeAnswer(int* answer, int* gameId, int* ownPlayerId, int* challengerId,
                         CTorvelString* text4, CTorvelString* text);
};

// QUOR_MSG_CHALLENGE_ANSWER as the server sends it, by position: the answer's text is the
// seventh element (the sixth is not kept); without one it is empty.
class CASN1ChallengeAnswerReply : public CASN1_Message {
public:
    CASN1ChallengeAnswerReply(int* answer, int* gameId, int* playerId, int* challengerId,
                              CTorvelString* name, CTorvelString* text);

private:
    CTorvelString m_sixth;
};

// QUOR_MSG_ROOM, by position; both flags are stored as 0 or 1 and the players appended.
class CASN1Room : public CASN1_Message {
public:
    CASN1Room(int64_t* roomId, CQuorLobbyPlayerItemArray* players, int* serverFlag, int* flag3,
              CTorvelString* address, int* value5);
};

// QUOR_MSG_RELAY_DATA, by position. The length is in and out as a byte array's: read into
// the caller's buffer of that capacity, -1 after it when the game's bytes are more.
class CASN1RelayData : public CASN1_Message {
public:
    CASN1RelayData(char** data, int* length);
};

// QUOR_MSG_PLAYER_LEFT, by position.
class CASN1PlayerLeft : public CASN1_Message {
public:
    CASN1PlayerLeft(int64_t* roomId, int* playerId);
};

// QUOR_MSG_MATCH_RESULT.
class CASN1MatchResult : public CASN1_Message {
public:
    CASN1MatchResult(int64_t* roomId, int* gameId, int* value2, CTorvelIntArray* players,
                     CTorvelIntArray* ranks, int* leaving);
};

// QUOR_MSG_MATCH_RESULTS, by position; the results are appended.
class CASN1MatchResults : public CASN1_Message {
public:
    explicit CASN1MatchResults(CQuorMatchResultArray* results);
};

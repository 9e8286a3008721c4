/*
 * Turns each callback of the session into one line of text, an event word followed by its
 * arguments with single spaces between, and keeps the lines in order of arrival. Every callback
 * goes through Record, which stores the line and then lets the test react through onEvent. Count,
 * Has, Last and All read the lines back. Tests compare these texts, so an event's word and the
 * order of its fields are a contract with them. Attach comes first, since it registers the
 * observer.
 */
#include "tests/support/session/RecordingSessionObserver.h"

#include "tests/support/session/FakeSessionHost.h"

namespace {

std::string U(const CTorvelString& text) { return CFakeSessionHost::Utf8(text); }
std::string N(int v) { return std::to_string(v); }

} // namespace

// Each kind of observer is registered on its own; without one of these calls the lines of its
// callbacks would not come.
void CRecordingSessionObserver::Attach(CQuorNetworkSession* session)
{
    session->AddLobbyObserver(this);
    session->AddGameObserver(this);
    session->AddAdvertisementObserver(this);
}

void CRecordingSessionObserver::Record(const std::string& line, CQuorNetworkSession* session)
{
    // Stored before onEvent runs, so a callback that asks Count or Last finds its own event. If it
    // drives the session on, the lines of nested events follow this one.
    lines.push_back(line);
    if (onEvent) onEvent(line, session);
}

int CRecordingSessionObserver::Count(const std::string& prefix) const
{
    int n = 0;
    // rfind from position 0 tests only the start of the line, and the bool adds 0 or 1. The prefix
    // "game 1" also counts "game 12"; Has tells them apart.
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

bool CRecordingSessionObserver::Has(const std::string& line) const
{
    // Compares the whole line, trailing spaces included.
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

std::string CRecordingSessionObserver::Last(const std::string& prefix) const
{
    // Searches from the newest line back. An empty result means no match, since the callbacks'
    // lines all begin with a word.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(prefix, 0) == 0) return *it;
    return {};
}

std::string CRecordingSessionObserver::All() const
{
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

void CRecordingSessionObserver::OnStatusChanged(S* s, int lobbyState)
{
    Record("status " + N(lobbyState), s);
}
void CRecordingSessionObserver::OnGameStatusChanged(S* s, int gameBits)
{
    // The bits are written as one decimal number: 1 and 4 set together read "game 5", so a test
    // looks for the sum.
    Record("game " + N(gameBits), s);
}
void CRecordingSessionObserver::OnNotification(S* s, int kind, int value, const CTorvelString& text)
{
    // An empty text still leaves its space: kind 3 with value 0 gives "notification 3 0 " with a
    // space at the end, which Has needs too.
    Record("notification " + N(kind) + " " + N(value) + " " + U(text), s);
}
void CRecordingSessionObserver::OnPlayerList(S* s, int value1, int value2, int value3)
{
    Record("playerList " + N(value1) + " " + N(value2) + " " + N(value3), s);
}
void CRecordingSessionObserver::OnFollowChanged(S* s, int playerId, int kind, int value,
                                                const CTorvelString& text,
                                                const CTorvelString& text2)
{
    // With both texts empty the line ends in two spaces.
    Record("follow " + N(playerId) + " " + N(kind) + " " + N(value) + " " + U(text) + " " +
               U(text2),
           s);
}
void CRecordingSessionObserver::OnMatchResult(S* s, int index, const CQuorMatchResult& result)
{
    // Only the first value and the text are kept; a difference in the other values does not show
    // in the line.
    Record("matchResult " + N(index) + " " + N(result.values[0]) + " " + U(result.text), s);
}
void CRecordingSessionObserver::OnChallengeReceived(S* s, int challengerId,
                                                    const CTorvelString& name,
                                                    const CTorvelString& text, int rank, int score)
{
    // Fields are not quoted, so a name with a space in it runs into the text after it.
    Record("challenge " + N(challengerId) + " " + U(name) + " " + U(text) + " " + N(rank) + " " +
               N(score),
           s);
}
void CRecordingSessionObserver::OnChallengeAnswer(S* s, int playerId, const CTorvelString& name,
                                                  const CTorvelString& text, int answer)
{
    Record("answer " + N(playerId) + " " + U(name) + " " + U(text) + " " + N(answer), s);
}
void CRecordingSessionObserver::OnChallengerImage(S* s, int playerId, const char* bytes, int size)
{
    // The bytes are taken by length, so a zero byte does not end the field. A negative size
    // becomes 0 because, turned into an unsigned length, it would make the string throw. Null
    // bytes have to come with no size.
    Record("challengerImage " + N(playerId) + " " +
               std::string(bytes ? bytes : "", size > 0 ? size : 0),
           s);
}
// No session comes with this event, so Record's second argument is left to its default, as in the
// other callbacks without one.
void CRecordingSessionObserver::OnRoomClosed(int flags) { Record("roomClosed " + N(flags)); }
void CRecordingSessionObserver::OnDataFileList(const CQuorItemDataArray& packs)
{
    // Of a list only the number of entries is recorded.
    Record("dataFiles " + N(packs.Count()));
}
void CRecordingSessionObserver::OnDataFileChunk(int packId, int offset, const char* bytes, int size,
                                                int remaining)
{
    // Needs real bytes and a size of at least 0. The chunk "abc" of pack 7 at offset 0 with 10
    // remaining reads "dataChunk 7 0 abc 10".
    Record("dataChunk " + N(packId) + " " + N(offset) + " " + std::string(bytes, size) + " " +
           N(remaining));
}
void CRecordingSessionObserver::OnCoinsChanged(int coins) { Record("coins " + N(coins)); }
void CRecordingSessionObserver::OnShopGroups(int kind, const CQuorShopGroupArray& groups)
{
    Record("shopGroups " + N(kind) + " " + N(groups.Count()));
}
void CRecordingSessionObserver::OnShopItems(int kind, int first,
                                            const CQuorShopItemDataArray& items)
{
    // Ten items from position 20 of kind 1 read "shopItems 1 20 10".
    Record("shopItems " + N(kind) + " " + N(first) + " " + N(items.Count()));
}
void CRecordingSessionObserver::OnShopItemIcon(int itemId, int kind, const char* bytes, int size)
{
    Record("shopIcon " + N(itemId) + " " + N(kind) + " " + std::string(bytes, size));
}
void CRecordingSessionObserver::OnBuyItemOptions(int value0, int value1, const CTorvelString& error,
                                                 const CQuorBuyItemPlayerInfoArray& options)
{
    // The error stands before the count, so without an error two spaces separate the second value
    // from the count.
    Record("buyOptions " + N(value0) + " " + N(value1) + " " + U(error) + " " + N(options.Count()));
}
void CRecordingSessionObserver::OnConfirmBuyItemResponse(int itemId, int listKind,
                                                         const CTorvelString& error)
{
    Record("buyResponse " + N(itemId) + " " + N(listKind) + " " + U(error));
}
void CRecordingSessionObserver::OnUpdateItemStateResponse(int itemId, int state,
                                                          const CTorvelString& error, int clearedId)
{
    // clearedId follows the error text, so it is the last field whatever the error says.
    Record("itemState " + N(itemId) + " " + N(state) + " " + U(error) + " " + N(clearedId));
}
void CRecordingSessionObserver::OnPlayerGiftItems(int value, const CTorvelString& error,
                                                  const CQuorShopItemDataArray& items)
{
    Record("giftItems " + N(value) + " " + U(error) + " " + N(items.Count()));
}
void CRecordingSessionObserver::OnConfirmBuyPlayerItemsResponse(int value0, int value1,
                                                                const CTorvelString& error)
{
    Record("buyPlayerItems " + N(value0) + " " + N(value1) + " " + U(error));
}
void CRecordingSessionObserver::OnAchievementList(int value0, int value1, int value2,
                                                  const CQuorAchievementInfoArray& achievements,
                                                  int value4)
{
    // The count takes the array's place among the parameters, fourth, ahead of value4.
    Record("achievements " + N(value0) + " " + N(value1) + " " + N(value2) + " " +
           N(achievements.Count()) + " " + N(value4));
}
void CRecordingSessionObserver::OnTournamentScores(const CTorvelStringArray& names,
                                                   const CQuorTournamentScoresArray& scores,
                                                   int mode)
{
    // Names and scores are counted separately, so a mismatch between the two arrays shows.
    Record("scores " + N(names.Count()) + " " + N(scores.Count()) + " " + N(mode));
}
void CRecordingSessionObserver::OnImageAndLink(const CTorvelString& key, int size,
                                               const char* bytes, const CTorvelString& link,
                                               const CTorvelString& label,
                                               const CTorvelString& text)
{
    // The size is not a field of its own; it only sets how many image bytes follow the key.
    Record("imageAndLink " + U(key) + " " + std::string(bytes ? bytes : "", size > 0 ? size : 0) +
           " " + U(link) + " " + U(label) + " " + U(text));
}
void CRecordingSessionObserver::OnGameData(S* s, const char* bytes, int size)
{
    // The payload is kept apart and the line holds only its size. It goes in before Record, so
    // that an onEvent callback finds the message at the end of gameData.
    gameData.push_back(std::string(bytes, static_cast<size_t>(size)));
    Record("data " + N(size), s);
}
void CRecordingSessionObserver::OnMatchStarted(S* s, int ownPlayerId, int gameServerFlag)
{
    Record("matchStarted " + N(ownPlayerId) + " " + N(gameServerFlag), s);
}
void CRecordingSessionObserver::OnPlayerLeft(S* s, int playerId)
{
    Record("playerLeft " + N(playerId), s);
}
void CRecordingSessionObserver::OnAdvertisement(
    const CTorvelString& title, const CTorvelString& link, int size, const char* image, int time1,
    int time2, const CTorvelIntArray& frameTimes, const CTorvelString& text6, int flags,
    const CTorvelString& text8, const CTorvelString& text9)
{
    // The image is written as its raw bytes, the frame times only as their number.
    Record("advertisement " + U(title) + " " + U(link) + " " +
           std::string(image ? image : "", size > 0 ? size : 0) + " " + N(time1) + " " + N(time2) +
           " " + N(frameTimes.Count()) + " " + U(text6) + " " + N(flags) + " " + U(text8) + " " +
           U(text9));
}
int CRecordingSessionObserver::OnServerMessage(S* s, const CTorvelString& text)
{
    Record("serverMessage " + U(text), s);
    // This and the five callbacks below always answer 1, once onEvent has returned; a test that
    // needs another answer needs another observer.
    return 1;
}
int CRecordingSessionObserver::OnLoginFailed(S* s, const CTorvelString& text)
{
    Record("loginFailed " + U(text), s);
    return 1;
}
int CRecordingSessionObserver::OnLoginChallenge(S* s, const CTorvelString& text)
{
    Record("loginChallenge " + U(text), s);
    return 1;
}
int CRecordingSessionObserver::OnLoggedIn(S* s, int playerId, const CTorvelString& name,
                                          const CTorvelString& token, const CTorvelString& text2,
                                          const CTorvelString& text5, int value4)
{
    // The fields follow the parameters' order, the token in full, so a test can check the exact
    // one received.
    Record("loggedIn " + N(playerId) + " " + U(name) + " " + U(token) + " " + U(text2) + " " +
               U(text5) + " " + N(value4),
           s);
    return 1;
}
int CRecordingSessionObserver::OnUserNameConfirmed(S* s, int code, const CTorvelString& text)
{
    // The code comes before the text, so Count("userNameConfirmed 0 ") finds code 0 whatever the
    // text says.
    Record("userNameConfirmed " + N(code) + " " + U(text), s);
    return 1;
}
int CRecordingSessionObserver::OnEmailConfirmed(S* s, int code, const CTorvelString& text)
{
    Record("emailConfirmed " + N(code) + " " + U(text), s);
    return 1;
}

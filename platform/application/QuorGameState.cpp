/*
 * Forwards a game's default requests through the application it was given to the session link, the
 * lobby or the achievement station. Each pointer on that path is tested before use, so a game
 * without an application or a session gets a neutral answer: 0, -1, null or an empty string.
 * SetApplication therefore has to run before requests can reach anything. A match request that
 * cannot be sent is reported back to the game through MatchRequestFailed.
 */
#include "platform/application/QuorGameState.h"

#include "platform/application/QuorAchievementStation.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/application/lobby/QuorLobby.h"

namespace {
constexpr int kNothingToWorkOn = 3;
constexpr int kLobbyConnectedBit = 1;
constexpr int kMatchChallenge = 1;

IQuorSessionLink* SessionOf(CQuorApplication* application)
{
    return application ? application->GetSessionLink() : nullptr;
}
} // namespace

int IQuorGameState::OnLanguageChanged(const CTorvelString& code)
{
    if (!m_language) return kNothingToWorkOn;
    return m_language->LoadStrings(code);
}

CTorvelString IQuorGameState::GetStoreName() { return CTorvelString("Ezu"); }

void IQuorGameState::RequestMatch()
{
    if (m_application) m_application->MenuCall(0);
    IQuorSessionLink* session = SessionOf(m_application);
    if (session) session->CloseGameSocket();
    // The status is a bit mask and just this bit counts: a status of 3 passes, a status of 2 does
    // not. The game socket is closed by now in either case, so a failed request also ends the old
    // game connection.
    if (session && (session->GetStatus() & kLobbyConnectedBit)) {
        session->SendChallenge(kMatchChallenge, GetMatchPlayers());
        return;
    }
    // The game hears of the failure before the application is asked to return to the menu; the 1
    // asks for a logout as well.
    MatchRequestFailed();
    if (m_application) m_application->ReturnToMenu(1);
}

void IQuorGameState::LeaveRoom(int value)
{
    if (m_application) m_application->CloseRoom(value);
}

int IQuorGameState::CancelMatchRequest()
{
    IQuorSessionLink* session = SessionOf(m_application);
    return session ? session->CancelChallenge() : 0;
}

void IQuorGameState::SendGameData(const uint8_t* bytes, int length)
{
    IQuorSessionLink* session = SessionOf(m_application);
    if (session) session->SendRelayData(bytes, length);
}

void IQuorGameState::ReportMatchResult(const CTorvelIntArray& playerIds,
                                       const CTorvelIntArray& ranks, int leaving)
{
    if (m_application) m_application->ReportMatchResult(playerIds, ranks, leaving);
}

CTorvelString IQuorGameState::GetLinkQueryString()
{
    IQuorSessionLink* session = SessionOf(m_application);
    return session ? session->GetQueryString() : CTorvelString();
}

int IQuorGameState::GetOwnPlayerId()
{
    IQuorSessionLink* session = SessionOf(m_application);
    // -1 means there is no session to ask.
    return session ? session->GetOwnPlayerId() : -1;
}

int IQuorGameState::GetPlayerCount()
{
    IQuorSessionLink* session = SessionOf(m_application);
    CQuorLobby* lobby = session ? session->GetLobby() : nullptr;
    return lobby ? lobby->Count() : 0;
}

CQuorPlayer* IQuorGameState::GetPlayer(int index)
{
    IQuorSessionLink* session = SessionOf(m_application);
    CQuorLobby* lobby = session ? session->GetLobby() : nullptr;
    return lobby ? lobby->At(index) : nullptr;
}

// The application keeps no station in this system, so these find nothing there.
int IQuorGameState::UnlockAchievement(int id)
{
    CQuorAchievementStation* station =
        m_application ? m_application->GetAchievementStation() : nullptr;
    return station ? station->Unlock(GetGameId(), id) : 0;
}

int IQuorGameState::IsAchievementUnlocked(int id)
{
    CQuorAchievementStation* station =
        m_application ? m_application->GetAchievementStation() : nullptr;
    return station ? station->IsUnlocked(GetGameId(), id) : 0;
}

void IQuorGameState::SetApplication(CQuorApplication* application)
{
    // The first application stays: a later call, even with null, changes nothing, so this method
    // cannot detach the game again.
    if (!m_application) m_application = application;
}

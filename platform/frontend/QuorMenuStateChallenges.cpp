// Challenges: to the players chosen on the players page or to any opponent, their time-outs
// and withdrawal, a received challenge's toast and page, and the answers to own challenges.
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorGameState.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/frontend/QuorMenuHandlers.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"

namespace {
using H = CQuorMenuState::Handlers;

// Carries a challenge from the request to its answer, in both directions. AddChallengeTarget
// collects player ids, SendChallenge sends to them or to anyone and starts m_challengeTimer, and
// UpdateChallengeTimer withdraws the challenge when that runs out. m_challengeId is shared by both
// directions: it holds the own player id after a challenge to chosen players and the challenger's
// id after a received one, and the answering and withdrawing code acts on it. OnChallengeAnswer
// sorts incoming answers by the codes below.
enum Answers {
    kAnswerDeclined = 0,
    kAnswerAccepted = 1,
    kAnswerUnavailable = 2,
    kAnswerBusy = 3,
};
// The answers this side sends. They match kAnswerAccepted and kAnswerDeclined; the codes 2 and 3
// are only received here.
constexpr int kAccept = 1;
constexpr int kReject = 0;
constexpr int kAnyPlayer = 0;
// Used for an open challenge when there is no game to give its number of players.
constexpr int kDefaultMatchPlayers = 2;
constexpr float kReceivedToastSeconds = 20.0f;

using quor_menu::Child;

CTorvelString T(const char* text) { return CTorvelString(text); }

// A page without the named text widget is left as it is, so a layout may omit a field.
void SetText(CWidget* parent, const char* name, const CTorvelString& text)
{
    if (CTextWidget* widget = CTextWidget::Cast(Child(parent, name))) widget->SetText(text);
}

// Gives 0 for a null page view as well, which is why callers may use m_pages unchecked after a
// true result.
int IsCurrent(CPageView* pages, const char* name)
{
    CWidget* page = pages ? pages->GetCurrentPage() : nullptr;
    return page && page->GetName().Compare(T(name)) == 0;
}
} // namespace

// Returns 1 if a player was added, and 0 for no sender, no enclosing expandable or no user data.
// The cast is unchecked, so an expandable around this action must carry a CQuorPlayerListItem or
// nothing.
int CQuorMenuState::AddChallengeTarget(CWidget* sender)
{
    CExpandable* item = sender ? sender->FindAncestorExpandable() : nullptr;
    const CQuorPlayerListItem* record =
        item ? reinterpret_cast<const CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
    if (!record) return 0;
    m_challengeTargets.Add(record->id, static_cast<uint32_t>(record->id));
    return 1;
}

// Without a session nothing is sent and no timer starts. With players 7 and 9 chosen, one request
// goes out for both; with none chosen, the challenge is open to anyone.
void CQuorMenuState::SendChallenge()
{
    CQuorNetworkSession* session = GetSession();
    if (!session) return;
    if (m_challengeTargets.Size() > 0) {
        CTorvelIntArray ids;
        for (int i = 0; i < m_challengeTargets.Size(); ++i)
            ids.SetAt(i, m_challengeTargets.GetAt(i).key);
        session->SendChallengeRequest(ids, CTorvelString());
        // The own id marks the challenge as ours, and the withdrawal and the time-out compare
        // against it.
        m_challengeId = session->GetOwnPlayerId();
        m_challengeTimer = kChallengeTimeout;
        if (m_pages) m_pages->Navigate(T("challenge_waiting"));
        return;
    }
    // An open challenge has its own time-out and opens no waiting page; a status message is all
    // the player sees.
    session->SendChallenge(kAnyPlayer, m_game ? m_game->GetMatchPlayers() : kDefaultMatchPlayers);
    m_challengeTimer = kOpenChallengeTimeout;
    // A pack made before the open challenge had its own text shows no toast.
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    if (language && kTextOpenChallenge < language->GetStringCount())
        ShowStatusMessage(Text(kTextOpenChallenge));
}

void CQuorMenuState::WithdrawChallenge()
{
    if (CQuorNetworkSession* session = GetSession()) {
        session->CancelChallenge();
        // After a received challenge the id is the challenger's, so withdrawing does not reject
        // that player by accident.
        if (m_challengeId == session->GetOwnPlayerId())
            session->AnswerChallenge(m_challengeId, kReject, CTorvelString());
    }
    // Runs without a session too, so the box closes even when there is nobody to tell.
    if (CWidget* box = Child(m_tree, "dialog_box")) box->SetVisible(0);
}

// A timer at or below zero is not running. With 0.5 seconds left, a step of 0.6 gives -0.1 and
// withdraws the challenge; the next call stops at the first check, so it expires once.
void CQuorMenuState::UpdateChallengeTimer(float seconds)
{
    if (m_challengeTimer <= 0.0f) return;
    m_challengeTimer -= seconds;
    if (m_challengeTimer > 0.0f) return;
    if (CQuorNetworkSession* session = GetSession()) {
        session->CancelChallenge();
        if (m_challengeId == session->GetOwnPlayerId())
            session->AnswerChallenge(m_challengeId, kReject, CTorvelString());
    }
    LeaveChallengeWaiting();
}

// The page check matters because ":back" acts on whatever page is open and would otherwise close
// an unrelated one.
void CQuorMenuState::LeaveChallengeReceived()
{
    if (IsCurrent(m_pages, "challenge_received")) m_pages->Navigate(T(":back"));
}

void CQuorMenuState::LeaveChallengeWaiting()
{
    if (IsCurrent(m_pages, "challenge_waiting")) m_pages->Navigate(T(":back"));
}

// Each step checks the current page for itself, so calling this with neither page open changes
// nothing.
void CQuorMenuState::LeaveChallengePages()
{
    if (!m_tree) return;
    LeaveChallengeReceived();
    LeaveChallengeWaiting();
}

// Prepares the page and shows a toast but does not open the page. Without the page or the
// application the challenge is dropped and m_challengeId keeps its value.
void CQuorMenuState::OnChallengeReceived(int challengerId, const CTorvelString& name,
                                         const CTorvelString&, int rank, int score)
{
    CWidget* page = m_pages ? m_pages->FindChild(T("challenge_received"), 0) : nullptr;
    if (!page || !m_application) return;
    if (CImageWidget* avatar = CImageWidget::Cast(Child(page, "player_avatar"))) {
        CTorvelString cached;
        cached.Format(L"player_avatar_icon_%d", challengerId);
        CTorvelSurface* own = m_application->FindSurface(cached);
        // Keeps the picture only if it is already this challenger's, such as
        // "player_avatar_icon_42" for id 42. Otherwise the placeholder replaces the previous
        // challenger's face until OnChallengerAvatar brings the new one.
        if (!own || avatar->GetImage() != own) {
            CTorvelSurface* placeholder = m_application->GetSurface(T("avatar-icon.png"));
            avatar->SetImage(placeholder);
            if (placeholder) m_application->ReleaseSurface(&placeholder);
        }
        if (own) m_application->ReleaseSurface(&own);
    }
    // The name comes from the server and takes its own setter; rank and score are turned into
    // digits here.
    quor_menu::SetServerText(page, "player_name", name);
    SetText(page, "player_rank", quor_menu::Decimal(rank));
    SetText(page, "player_score", quor_menu::Decimal(score));
    // Accepting and rejecting use this id, so if player 8 challenges after player 5, the answer
    // goes to 8.
    m_challengeId = challengerId;
    CQuorLanguage* language = m_application->GetLanguage();
    CQuorHallixApplication* hallix = Hallix();
    if (language && hallix)
        hallix->ShowStatusMessage(language->Format(kTextChallengeReceived, {name}),
                                  kReceivedToastSeconds,
                                  CQuorToastNotification::kChallengeReceived);
}

// Empty or null picture data leaves the placeholder showing.
void CQuorMenuState::OnChallengerAvatar(int challengerId, const char* bytes, int size)
{
    CWidget* page = m_pages ? m_pages->FindChild(T("challenge_received"), 0) : nullptr;
    if (!bytes || size <= 0 || !page) return;
    ShowAvatar(CImageWidget::Cast(Child(page, "player_avatar")), challengerId, bytes, size);
}

// Any answer closes the challenge pages, even without a session. Acceptance then ends here, and
// the other codes lead to a message, a notice to the game, or both.
void CQuorMenuState::OnChallengeAnswer(int playerId, const CTorvelString& name,
                                       const CTorvelString&, int code)
{
    LeaveChallengePages();
    // An accepted challenge becomes a match: its time-out must not withdraw it afterwards.
    if (code == kAnswerAccepted) m_challengeTimer = 0.0f;
    CQuorNetworkSession* session = GetSession();
    if (!session) return;
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    auto failed = [&] {
        if (m_game) m_game->MatchRequestFailed();
    };
    if (code == kAnswerAccepted) return;
    // An answer under the own id concerns the challenge as a whole: code 2 here tells the game and
    // shows the refusal, while code 2 from another player only shows that player as unavailable.
    if (playerId == session->GetOwnPlayerId()) {
        failed();
        if (code == kAnswerUnavailable) ShowStatusMessage(Text(kTextChallengeRefused));
        return;
    }
    switch (code) {
    case kAnswerDeclined:
        if (language) ShowStatusMessage(language->Format(kTextChallengeDeclined, {name}));
        return;
    case kAnswerUnavailable: ShowStatusMessage(Text(kTextChallengeUnavailable)); return;
    case kAnswerBusy: ShowStatusMessage(Text(kTextChallengeBusy)); return;
    // A code outside the enum, such as 4, is treated as a failed request.
    default: failed(); return;
    }
}

void H::UpdateChallenge(CQuorMenuState* menu, float seconds)
{
    menu->UpdateChallengeTimer(seconds);
}

// Adds the sender's player to those already chosen and sends to all of them. If the sender has no
// record and nobody was chosen, this becomes an open challenge.
int H::SendChallengeTo(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    menu->AddChallengeTarget(sender);
    menu->SendChallenge();
    return 1;
}

// Answers the challenge in m_challengeId and leaves the page open; OnChallengeAnswer closes it.
int H::AcceptChallenge(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    if (CQuorNetworkSession* session = menu->GetSession())
        session->AnswerChallenge(menu->m_challengeId, kAccept, CTorvelString());
    return 1;
}

int H::RejectChallenge(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    if (CQuorNetworkSession* session = menu->GetSession())
        session->AnswerChallenge(menu->m_challengeId, kReject, CTorvelString());
    return 1;
}

int H::WithdrawChallenge(CWidget*, TorvelContext context)
{
    Menu(context)->WithdrawChallenge();
    return 1;
}

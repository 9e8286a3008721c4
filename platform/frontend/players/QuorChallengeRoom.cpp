// Challenges: to the players chosen on the players page or to any opponent, their time-outs
// and withdrawal, a received challenge's toast and page, and the answers to own challenges.
#include "platform/frontend/players/QuorChallengeRoom.h"

#include "platform/application/QuorApplication.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"

namespace {
// Codes that OnChallengeAnswer receives. When another player sends a code outside this list, it
// falls to that method's default branch, which reports a failed match request without any message.
enum Answers {
    kAnswerDeclined = 0,
    kAnswerAccepted = 1,
    kAnswerUnavailable = 2,
    kAnswerBusy = 3,
};
// The own answer to a received challenge.
enum AnswersSent { kReject = 0, kAccept = 1 };
// An open challenge asks for any opponent, for the game's number of players.
enum OpenChallenge { kAnyPlayer = 0, kDefaultMatchPlayers = 2 };
// As long as kChallengeTimeout, the time a challenger with chosen targets waits before
// withdrawing. The two are separate constants, so changing one alone lets the toast end before or
// after the challenge does.
constexpr float kReceivedToastSeconds = 20.0f;

using quor_menu::Child;
using quor_menu::T;

void SetText(CWidget* parent, const char* name, const CTorvelString& text)
{
    if (CTextWidget* widget = CTextWidget::Cast(Child(parent, name))) widget->SetText(text);
}

// A true result also proves that `pages` is not null, and callers rely on that when they use
// Pages() right after it without another check.
int IsCurrent(CPageView* pages, const char* name)
{
    CWidget* page = pages ? pages->GetCurrentPage() : nullptr;
    return page && page->GetName().Compare(T(name)) == 0;
}
} // namespace

CQuorChallengeRoom* CQuorChallengeRoom::Room(TorvelContext context)
{
    return quor_actions::OwnerOf<CQuorChallengeRoom>(context);
}

// The item's user data is the player record that the players page attaches once the lobby has
// answered. It is 0 while the item is still loading, and then no target is added.
bool CQuorChallengeRoom::AddChallengeTarget(CWidget* sender)
{
    CExpandable* item = sender ? sender->FindAncestorExpandable() : nullptr;
    const CQuorPlayerListItem* record =
        item ? reinterpret_cast<const CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
    if (!record) return false;
    // The id is both key and value, so the map serves as a set. SendChallenge reads only the keys.
    m_challengeTargets.Add(record->id, static_cast<uint32_t>(record->id));
    return true;
}

// With targets chosen, the challenge goes to their ids and the waiting page opens; with none, it
// becomes an open challenge to any opponent. The targets stay in the map after sending, until
// ClearTargets empties it for a new search.
void CQuorChallengeRoom::SendChallenge()
{
    CQuorNetworkSession* session = GetSession();
    if (!session) return;
    if (m_challengeTargets.Size() > 0) {
        CTorvelIntArray ids;
        for (int i = 0; i < m_challengeTargets.Size(); ++i)
            ids.SetAt(i, m_challengeTargets.GetAt(i).key);
        session->SendChallengeRequest(ids, CTorvelString());
        // The own player id marks the pending challenge as an outgoing one. WithdrawChallenge and
        // UpdateChallengeTimer compare against it before they send a refusal.
        m_challengeId = session->GetOwnPlayerId();
        m_challengeTimer = kChallengeTimeout;
        if (Pages()) Pages()->Navigate(T("challenge_waiting"));
        return;
    }
    // An open challenge shows no waiting page; only the timer limits it, at 30 seconds instead of
    // 20.
    session->SendChallenge(kAnyPlayer, Game() ? Game()->GetMatchPlayers() : kDefaultMatchPlayers);
    m_challengeTimer = kOpenChallengeTimeout;
    // A pack made before the open challenge had its own text shows no toast.
    CQuorLanguage* language = App() ? App()->GetLanguage() : nullptr;
    if (language && kTextOpenChallenge < language->GetStringCount())
        m_host.ShowStatusMessage(Text(kTextOpenChallenge));
}

void CQuorChallengeRoom::WithdrawChallenge()
{
    if (CQuorNetworkSession* session = GetSession()) {
        session->CancelChallenge();
        // Refusing under the own id is how the challenged players learn of the withdrawal. When
        // the id names someone who challenged this player, nothing is refused here, so a received
        // challenge stays answerable.
        if (m_challengeId == session->GetOwnPlayerId())
            session->AnswerChallenge(m_challengeId, kReject, CTorvelString());
    }
    if (CWidget* box = Child(Tree(), "dialog_box")) box->SetVisible(0);
}

void CQuorChallengeRoom::UpdateChallengeTimer(float seconds)
{
    // Zero or less means that no challenge is being timed. With 0.01 seconds left and a frame of
    // 0.016, the timer drops to -0.006 and the challenge expires below; the next frame returns
    // here, so the expiry runs once.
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

void CQuorChallengeRoom::LeaveChallengeReceived()
{
    // The toast may never have been opened, or the player may have moved on. Going back from some
    // other page would throw them out of it.
    if (!IsCurrent(Pages(), "challenge_received")) return;
    Pages()->Navigate(T(":back"));
    RestoreAfterReceived();
}

void CQuorChallengeRoom::RestoreAfterReceived()
{
    if (!m_receivedOverClosedMenu) return;
    // Cleared before the menu closes, so the menu is closed once for each opening of the page and
    // later calls do nothing.
    m_receivedOverClosedMenu = 0;
    m_host.SetMenuOpen(0);
}

void CQuorChallengeRoom::LeaveChallengeWaiting()
{
    if (IsCurrent(Pages(), "challenge_waiting")) Pages()->Navigate(T(":back"));
}

void CQuorChallengeRoom::LeaveChallengePages()
{
    if (!Tree()) return;
    LeaveChallengeReceived();
    LeaveChallengeWaiting();
}

// Fills the received page while it is still out of sight and then shows the toast, so the page is
// ready when the toast opens it. If the layout lacks the page, the challenge is dropped without a
// toast.
void CQuorChallengeRoom::OnChallengeReceived(int challengerId, const CTorvelString& name,
                                             const CTorvelString&, int rank, int score)
{
    CWidget* page = Pages() ? Pages()->FindChild(T("challenge_received"), 0) : nullptr;
    if (!page || !App()) return;
    if (CImageWidget* avatar = CImageWidget::Cast(Child(page, "player_avatar"))) {
        CTorvelString cached;
        cached.Format(L"player_avatar_icon_%d", challengerId);
        CTorvelSurface* own = App()->GetResourceManager().FindSurface(cached);
        // The placeholder stays away only when the widget already shows this challenger's cached
        // picture. Otherwise the previous challenger's face would remain until OnChallengerAvatar
        // brings the new one.
        if (!own || avatar->GetImage() != own) {
            CTorvelSurface* placeholder =
                App()->GetResourceManager().GetSurface(T("avatar-icon.png"));
            avatar->SetImage(placeholder);
            if (placeholder) App()->GetResourceManager().ReleaseSurface(&placeholder);
        }
        // FindSurface hands out a reference even when the picture is only compared, so it is given
        // back here.
        if (own) App()->GetResourceManager().ReleaseSurface(&own);
    }
    quor_menu::SetServerText(page, "player_name", name);
    SetText(page, "player_rank", quor_menu::Decimal(rank));
    SetText(page, "player_score", quor_menu::Decimal(score));
    // From now on accept and reject answer this challenger. The id no longer equals the own one,
    // so an expiring own challenge is cancelled without a refusal being sent.
    m_challengeId = challengerId;
    CQuorLanguage* language = App()->GetLanguage();
    IQuorMenuHost* host = Host();
    if (language && host)
        host->ShowStatusMessage(language->Format(kTextChallengeReceived, {name}),
                                kReceivedToastSeconds, CQuorToastNotification::kChallengeReceived);
}

// ShowAvatar stores the picture under the same name that OnChallengeReceived looks up, so a later
// challenge from this player finds it in the cache.
void CQuorChallengeRoom::OnChallengerAvatar(int challengerId, const char* bytes, int size)
{
    CWidget* page = Pages() ? Pages()->FindChild(T("challenge_received"), 0) : nullptr;
    if (!bytes || size <= 0 || !page) return;
    m_players.ShowAvatar(CImageWidget::Cast(Child(page, "player_avatar")), challengerId, bytes,
                         size);
}

void CQuorChallengeRoom::OnChallengeAnswer(int playerId, const CTorvelString& name,
                                           const CTorvelString&, int code)
{
    CQuorNetworkSession* session = GetSession();
    // The challenger's own refusal reaches the challenged player when the challenge is
    // withdrawn: its toast and page must not offer an answer to nobody.
    const bool withdrawn = session && code == kAnswerDeclined && m_challengeId == playerId &&
                           playerId != session->GetOwnPlayerId();
    if (withdrawn) {
        m_challengeId = 0;
        if (IQuorMenuHost* host = Host()) host->DropChallengeToasts();
    }
    // Any answer closes both challenge pages, even without a session, so this comes before the
    // session check.
    LeaveChallengePages();
    // An accepted challenge becomes a match: its time-out must not withdraw it afterwards.
    if (code == kAnswerAccepted) m_challengeTimer = 0.0f;
    if (!session) return;
    CQuorLanguage* language = App() ? App()->GetLanguage() : nullptr;
    auto failed = [&] {
        if (Game()) Game()->MatchRequestFailed();
    };
    if (code == kAnswerAccepted) return;
    // An answer under the own id ends the own challenge as a whole, so the game is told that no
    // match comes of it. Only the unavailable code adds a message; a decline, such as the own
    // withdrawal, ends silently.
    if (playerId == session->GetOwnPlayerId()) {
        failed();
        if (code == kAnswerUnavailable) m_host.ShowStatusMessage(Text(kTextChallengeRefused));
        return;
    }
    // One opponent's refusal shows a message but leaves the timer and the match request alone,
    // since another chosen player may still accept. A withdrawn received challenge also arrives
    // here and shows the declined text with the challenger's name.
    switch (code) {
    case kAnswerDeclined:
        if (language) m_host.ShowStatusMessage(language->Format(kTextChallengeDeclined, {name}));
        return;
    case kAnswerUnavailable: m_host.ShowStatusMessage(Text(kTextChallengeUnavailable)); return;
    case kAnswerBusy: m_host.ShowStatusMessage(Text(kTextChallengeBusy)); return;
    default: failed(); return;
    }
}

// The result of AddChallengeTarget is ignored on purpose of flow: a button outside any player item
// adds nobody, and SendChallenge then uses the targets chosen earlier or opens the challenge to
// anyone.
int CQuorChallengeRoom::OnSendChallenge(CWidget* sender, TorvelContext context)
{
    CQuorChallengeRoom* room = Room(context);
    room->AddChallengeTarget(sender);
    room->SendChallenge();
    return UI_HANDLED;
}

// No page is left here; OnChallengeAnswer does that when the lobby's answer arrives.
int CQuorChallengeRoom::OnAcceptChallenge(CWidget*, TorvelContext context)
{
    CQuorChallengeRoom* room = Room(context);
    if (CQuorNetworkSession* session = room->GetSession())
        session->AnswerChallenge(room->m_challengeId, kAccept, CTorvelString());
    return UI_HANDLED;
}

int CQuorChallengeRoom::OnRejectChallenge(CWidget*, TorvelContext context)
{
    CQuorChallengeRoom* room = Room(context);
    if (CQuorNetworkSession* session = room->GetSession())
        session->AnswerChallenge(room->m_challengeId, kReject, CTorvelString());
    // The reject button goes back on its own; the menu closes again when it was closed.
    room->RestoreAfterReceived();
    return UI_HANDLED;
}

int CQuorChallengeRoom::OnDialogButton(CWidget*, TorvelContext context)
{
    Room(context)->WithdrawChallenge();
    return UI_HANDLED;
}

int CQuorChallengeRoom::OnDialogClose(CWidget*, TorvelContext context)
{
    Room(context)->WithdrawChallenge();
    return UI_HANDLED;
}

void CQuorChallengeRoom::RegisterActions(UIActionRegistry& registry)
{
    // The handlers are static, so one table serves every room. Each gets its room back from the
    // context registered below, which means the room must live as long as its actions can fire.
    static const SQuorAction kActions[] = {
        {"send_challenge", OnSendChallenge},     {"accept_challenge", OnAcceptChallenge},
        {"reject_challenge", OnRejectChallenge}, {"dialog_button", OnDialogButton},
        {"dialog_close", OnDialogClose},
    };
    quor_actions::Register(registry, this, kActions);
}

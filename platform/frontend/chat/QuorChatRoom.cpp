// The room chat on the menu's side: lines formatted from chat entries and moved into the
// backlog one a frame, the notifier, the avatar strip with its player card, and the room
// view's entry and exit, which reset the chat.
#include "platform/frontend/chat/QuorChatRoom.h"

#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorStats.h"
#include "platform/ui/UIFont.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/layouts/RunningList.h"
#include "platform/ui/layouts/SlideArea.h"
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"

#include <cstdio>

namespace {
// The order of the values matters: OnExpandChatItem opens the card when its state is at or below
// closed, and OnChatEndExpand hides the extra buttons when it is below wide.
enum CardStates { kCardClosed = 0, kCardOpen = 1, kCardWide = 2 };
// Bits of a player record's flags. FillChatCard reads them to choose the card's buttons, and
// OnBlockChat flips the blocked bit after a change.
enum PlayerFlags { kFlagControls = 0x1, kFlagFollowed = 0x10, kFlagBlocked = 0x100 };
// Height of the box that StepChatBacklog measures a line in, counted in font lines: with a line
// height of 18 the box starts 72 high.
constexpr int kBacklogMeasureLines = 4;
// Lines kept without a backlog widget to say how many it shows.
constexpr int kDefaultChatLineLimit = 40;
constexpr int kRoomClosedLeaves = 0x1;
constexpr int kPlayerStateAfterRoom = 1025;
constexpr int kGameSocketClosed = 0;
constexpr int kGameSocketConnected = 256;
constexpr const char* kPlaceholder = "PLAYER_ID";

using quor_menu::Decimal;
using quor_menu::SetServerText;

using quor_menu::T;

void Show(CWidget* widget, int visible)
{
    if (widget) widget->SetVisible(visible ? 1 : 0);
}

// Reads a widget's user data as a player record. An avatar item owns its record, while the card
// only borrows the pointer of the item it shows, so only the item's may be deleted. A missing
// widget or user data of 0 gives null.
CQuorPlayerListItem* RecordOf(CWidget* widget)
{
    return widget ? reinterpret_cast<CQuorPlayerListItem*>(widget->GetUserData()) : nullptr;
}

// Deletes the record an avatar item owns. Clearing the user data keeps a second call from deleting
// it twice, and lets OnChatAvatarsReply give the item a new record.
void FreeRecord(CWidget* item)
{
    if (!item) return;
    delete RecordOf(item);
    item->SetUserData(0);
}

// Plain function for the session's avatar request, which passes the room back as an untyped
// pointer. The pointer must be the room that OnShowChatAvatars gave, since the cast checks
// nothing.
void AvatarsReply(void* room, int kind, int index, int total, const CQuorGroupListItemArray*,
                  const CQuorPlayerListItem* player, const char* image, int imageSize)
{
    static_cast<CQuorChatRoom*>(room)->OnChatAvatarsReply(kind, index, total, player, image,
                                                          imageSize);
}
} // namespace

// The context is the pointer RegisterActions stored with the actions. The handlers use the result
// without a null check.
CQuorChatRoom* CQuorChatRoom::Room(TorvelContext context)
{
    return quor_actions::OwnerOf<CQuorChatRoom>(context);
}

uint32_t CQuorChatRoom::ChatColour(const char* name, uint32_t fallback)
{
    uint32_t argb = fallback;
    CQuorTheme* theme = App() ? App()->GetTheme() : nullptr;
    // The fallback is set again after a failed lookup, so nothing the lookup may have written to
    // argb is returned.
    if (theme && !theme->GetColour(T(name), &argb)) argb = fallback;
    return argb;
}

// Tells whether a player's departure has already been announced in this room. OnChatEntry asks
// before adding a line, and the list is emptied on entering and on leaving, so the same player can
// be announced again in the next room.
int CQuorChatRoom::HasId(int playerId)
{
    for (int i = 0; i < m_announcedPlayers.Count(); ++i)
        if (m_announcedPlayers.At(i) == playerId) return 1;
    return 0;
}

// Turns an entry into a coloured line and queues it. The result says whether the entry deserves a
// notification, not whether a line was added: a join or info entry adds its line and still returns
// 0. Entries whose player is not in the lobby are dropped, whatever their kind, so a departure has
// to arrive while the player can still be looked up.
int CQuorChatRoom::OnChatEntry(CQuorChatEntry* entry, int incoming)
{
    if (!entry || !Pages()) return 0;
    CQuorNetworkSession* session = GetSession();
    CQuorLobby* lobby = session ? session->GetLobby() : nullptr;
    CQuorPlayer* player = lobby ? lobby->FindPlayer(entry->playerId) : nullptr;
    if (!player) return 0;
    const CTorvelString& name = player->name;
    const uint32_t plain = ChatColour("chat_message_default", kChatDefaultColour);
    const uint32_t own = ChatColour("chat_message_own", kChatOwnColour);
    const uint32_t info = ChatColour("chat_info", kChatInfoColour);
    const uint32_t highlight = ChatColour("chat_highlight", kChatHighlightColour);
    CQuorLanguage* language = App() ? App()->GetLanguage() : nullptr;
    // The pack's texts are patterns checked against the one name they are given.
    auto named = [&](int number) {
        return language ? language->Format(number, {name}) : CTorvelString();
    };
    const int hasName = !name.IsEmpty();
    CTorvelString line;
    uint32_t colour = info;
    int notify = 0;
    switch (entry->kind) {
    case CQuorChatEntry::KIND_JOIN:
        if (!incoming || !hasName) return 0;
        line = named(kTextRoomJoined);
        break;
    case CQuorChatEntry::KIND_LEAVE:
        if (!incoming || !hasName) return 0;
        line = named(kTextRoomLeft);
        // Once somebody has left, the welcome text no longer fits, so OnChatAvatarsReply is kept
        // from adding it.
        m_welcomeShown = 1;
        notify = 1;
        break;
    case CQuorChatEntry::KIND_TEXT:
        if (!hasName || entry->text.IsEmpty()) return 0;
        line = CQuorLanguage::FormatText(T("%s: %s"), {name, entry->text});
        // A text line counts as an opened chat, so ShowRoomChat will show the page from now on
        // instead of leaving the room.
        m_chatOpened = 1;
        colour = incoming ? plain : own;
        notify = 1;
        break;
    case CQuorChatEntry::KIND_INFO:
        if (entry->text.IsEmpty()) return 0;
        line = entry->text;
        break;
    case CQuorChatEntry::KIND_REMATCH:
        colour = highlight;
        notify = 1;
        if (!incoming) {
            line = Text(kTextRematchSent);
            break;
        }
        // A request from the other side needs a name for its text. The sent form above has none in
        // it, so that check comes after it.
        if (!hasName) return 0;
        line = named(kTextRematchReceived);
        if (CToggleButton* rematch =
                CToggleButton::Cast(FindInPages("//chat_root//rematch-button")))
            rematch->SetState(1);
        break;
    case CQuorChatEntry::KIND_PLAYER_LEFT:
        if (!incoming || !hasName || HasId(entry->playerId)) return 0;
        line = named(kTextPlayerLeft);
        // Remembered only after the HasId check above, so a repeated departure of the same player
        // returns 0 and adds no second line.
        m_announcedPlayers.SetAt(m_announcedPlayers.Count(), entry->playerId);
        m_welcomeShown = 1;
        notify = 1;
        break;
    default: return 0;
    }
    // The line is empty when there is no language to format it with; such a line is not queued.
    if (!line.IsEmpty()) {
        CQuorChatLine chat;
        chat.text = line;
        chat.colour = colour;
        AppendChatLine(chat);
    }
    return notify;
}

void CQuorChatRoom::AppendChatLine(const CQuorChatLine& line)
{
    // The queue holds positions in m_chatLines, not texts, so the line has to be stored first and
    // its position, the new count less one, queued after it.
    m_chatLines.SetAt(m_chatLines.Count(), line);
    m_chatQueue.SetAt(m_chatQueue.Count(), m_chatLines.Count() - 1);
    // The backlog widget shows only its newest lines: older ones would never be seen again,
    // and a long room would grow the table without end.
    CRunningList* backlog = CRunningList::Cast(FindInPages("//chat_root//chat_backlog"));
    const int limit =
        backlog && backlog->GetMaximum() > 0 ? backlog->GetMaximum() : kDefaultChatLineLimit;
    const int excess = m_chatLines.Count() - limit;
    if (excess <= 0) return;
    m_chatLines.RemoveRange(0, excess);
    CTorvelIntArray queue;
    for (int i = 0; i < m_chatQueue.Count(); ++i)
        if (m_chatQueue.At(i) >= excess) queue.SetAt(queue.Count(), m_chatQueue.At(i) - excess);
    m_chatQueue = queue;
}

// Handles an entry from the application in three steps: the game may take a text, the chat formats
// it, and the menu draws attention to it. A text the game has taken still gets its chat line but
// raises no notice.
void CQuorChatRoom::OnChatMessage(CQuorChatEntry* entry, int incoming)
{
    if (!entry) return;
    int taken = 0;
    // This comes before the check for incoming entries, so the game sees the player's own texts as
    // well.
    if (Game() && entry->kind == CQuorChatEntry::KIND_TEXT) taken = Game()->OnChatMessage(entry);
    // Own entries were formatted when they were sent.
    if (!incoming) return;
    const int shown = OnChatEntry(entry, 1);
    if (shown && !taken) {
        CImageWidget* image =
            m_menu.GetQuorButton()
                ? CImageWidget::Cast(m_menu.GetQuorButton()->FindChild(T("quor-image"), -1))
                : nullptr;
        CWidget* page = Pages() ? Pages()->GetCurrentPage() : nullptr;
        // With the overlay visible, the button image fades in only if another page than the chat
        // is showing, as the line can already be read there. With the overlay hidden, the notifier
        // is shown too and its clock starts again.
        if (m_menu.IsOverlayVisible()) {
            if (!page || page->GetName().Compare(T("chat_root")) != 0) {
                if (image) image->StartFadeIn();
            }
        } else {
            if (m_menu.GetChatNotifier()) {
                m_menu.GetChatNotifier()->SetVisible(1);
                m_menu.ResetNotifierClock();
            }
            if (image) image->StartFadeIn();
        }
    }
    if (entry->kind == CQuorChatEntry::KIND_JOIN) {
        m_rematchPossible = 1;
    } else if (entry->kind == CQuorChatEntry::KIND_LEAVE ||
               entry->kind == CQuorChatEntry::KIND_PLAYER_LEFT) {
        UpdateChatButtons(0);
        m_rematchPossible = 0;
    }
}

// Shows one queued line per call, so a long backlog is built over many frames. While the player is
// outside the room, the pages are hidden or the item template is missing, the queue stays as it is
// and is continued later.
void CQuorChatRoom::StepChatBacklog()
{
    if (!m_menu.IsInRoom() || !Pages() || !Pages()->IsVisible() || m_chatQueue.Count() == 0) return;
    CRunningList* backlog = CRunningList::Cast(FindInPages("//chat_root//chat_backlog"));
    CWidget* item = backlog ? backlog->GetItemTemplate() : nullptr;
    if (!item) return;
    const int index = m_chatQueue.At(0);
    // Taken off the queue before anything can fail, so a position out of range or a clone that is
    // no text widget costs one line and does not block those behind it.
    m_chatQueue.RemoveAt(0);
    if (index < 0 || index >= m_chatLines.Count()) return;
    const CQuorChatLine& line = m_chatLines.At(index);
    CWidget* clone = item->Clone();
    CTextWidget* text = CTextWidget::Cast(clone);
    if (!text) {
        // The clone has not been added to the backlog yet, so it has to be shut down and deleted
        // here.
        if (clone) {
            clone->Shutdown();
            delete clone;
        }
        return;
    }
    IUIFont* font = text->GetFont();
    if (CTorvelBitmapFont* bitmap = font ? font->GetBitmapFont() : nullptr) {
        CRect measured{0, 0, text->GetWidth(),
                       kBacklogMeasureLines * static_cast<int>(bitmap->GetLineHeight())};
        // Measured as it is drawn: colour codes count as the characters they are.
        bitmap->MeasureText(&measured, line.text, TE_TEXT_NO_COLOR_CODES);
        // The clone keeps its left and top edges and takes the measured size. A rectangle from 10
        // to 210 with a measured width of 120 ends at 130. Without a bitmap font it keeps the
        // template's size.
        CRect r = text->GetRect();
        r.right = r.left + (measured.right - measured.left);
        r.bottom = r.top + (measured.bottom - measured.top);
        text->SetRect(r);
    }
    SetServerText(text, line.text);
    text->SetColour(line.colour);
    backlog->AddItem(text);
}

// Rebuilds the widget's content from the stored lines. The widget is cleared first, because
// StepChatBacklog will add each line again and those already shown would appear twice. The old
// queue is dropped for the same reason: all positions from 0 up are queued anew.
void CQuorChatRoom::RefillChatQueue()
{
    if (CRunningList* backlog = CRunningList::Cast(FindInPages("//chat_root//chat_backlog")))
        backlog->Clear();
    m_chatQueue.Free();
    for (int i = 0; i < m_chatLines.Count(); ++i) m_chatQueue.SetAt(i, i);
}

// The rematch button needs both a show value of exactly 1 and a possible rematch, so a call with 0
// always hides it. The back button ignores the argument and depends only on whether the player is
// a guest.
void CQuorChatRoom::UpdateChatButtons(int show)
{
    CWidget* chat = FindInPages("chat_root");
    if (!chat) return;
    Show(chat->FindChild(T("rematch-button"), -1), show == 1 && m_rematchPossible);
    Show(chat->FindChild(T("button_back"), -1), !m_login.IsGuest());
}

void CQuorChatRoom::ShowRoomChat(int leaveIfEmpty)
{
    Show(m_menu.GetChatNotifier(), 0);
    // ExitRoom sets this flag before it ends the match, so a request to show the chat during the
    // exit neither reopens the page nor starts a second exit. OnRoomEntered clears it.
    if (m_leavingRoom) return;
    // With no text exchanged and the chat not yet shown, a caller passing 1 leaves the room
    // instead of opening an empty chat.
    if (leaveIfEmpty == 1 && !m_chatOpened) {
        ExitRoom(0);
        return;
    }
    m_chatOpened = 1;
    m_menu.ShowPage(T("chat_root"), 1);
}

// Puts the player card back to closed without its animation, with the extra buttons hidden and the
// arrow reset. The slide area is made transparent again, the state OnExpandChatItem gives it when
// it closes the card.
void CQuorChatRoom::ResetChatExpand()
{
    CWidget* card = FindInPages("//chat_root//chat_expand_item");
    if (card) {
        Show(card->FindByPath(T("//chat_nastybuttons")), 0);
        if (CToggleButton* arrow = CToggleButton::Cast(card->FindChild(T("arrow"), -1)))
            arrow->SetState(0);
    }
    if (CWidget* area = FindInPages("//chat_root//chat_expand_slidearea")) area->SetTransparent(1);
    if (CExpandable* expandable = CExpandable::Cast(card))
        expandable->SetStateImmediate(kCardClosed);
}

// Empties the chat's lines together with the queue, since queued positions mean nothing without
// their lines. The list of announced departures is left alone; entering and leaving the room clear
// that.
void CQuorChatRoom::ResetChatBacklog()
{
    m_rematchPossible = 0;
    m_chatOpened = 0;
    m_chatQueue.Free();
    m_chatLines.Free();
    if (CRunningList* backlog = CRunningList::Cast(FindInPages("//chat_root//chat_backlog")))
        backlog->Clear();
    UpdateChatButtons(0);
}

// One callback serves two kinds of answer, told apart by the image pointer. With an image, index
// is a player id; without one, it is a position in the avatar list and count is the list's length.
void CQuorChatRoom::OnChatAvatarsReply(int, int index, int count, const CQuorPlayerListItem* player,
                                       const char* image, int imageSize)
{
    CInfiniteList* list =
        CInfiniteList::Cast(FindInPages("//chat_root//chat_avatars_root//avatar_list"));
    if (image) {
        if (imageSize <= 0) return;
        CWidget* item = nullptr;
        // The map is keyed by list position, so an image is matched through the records instead.
        // If position 2 holds the record of player 57, an image with index 57 belongs to that
        // item. An image that comes before its record finds no item and is dropped.
        for (int i = 0; i < m_chatAvatarItems.Size() && !item; ++i) {
            CWidget* candidate = m_chatAvatarItems.GetAt(i).value;
            CQuorPlayerListItem* record = RecordOf(candidate);
            if (record && record->id == index) item = candidate;
        }
        CImageWidget* avatar =
            item ? CImageWidget::Cast(item->FindChild(T("player_avatar"), -1)) : nullptr;
        if (!avatar || !App()) return;
        char name[48];
        std::snprintf(name, sizeof name, "player_avatar_icon_%d", index);
        // The surface is cached under a name made from the player id, so a second image for the
        // same player uses the one already loaded and its data is not decoded.
        CTorvelSurface* surface = App()->GetResourceManager().GetSurface(T(name));
        if (!surface) {
            surface = new CTorvelSurface;
            if (CTorvelSurface::LoadFromMemory(surface, App(), image,
                                               static_cast<size_t>(imageSize), nullptr) != TE_OK) {
                surface->Destroy();
                delete surface;
                return;
            }
            // A failed upload leaves the surface without a texture; it is kept as before.
            (void)surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
            // If the resource manager does not take the surface, it still belongs to this method
            // and must be destroyed here.
            if (!App()->GetResourceManager().AddSurface(T(name), surface)) {
                surface->Destroy();
                delete surface;
                return;
            }
        }
        avatar->SetImage(surface);
        App()->GetResourceManager().ReleaseSurface(&surface);
        return;
    }
    if (!list) return;
    list->SetItemCount(count);
    // Steps of no time lay the lines out again; a widget reports its own failure.
    (void)list->Update(0.0f);
    (void)list->Update(0.0f);
    if (!player) return;
    // The welcome is for a room still open that nobody has left yet.
    if (!m_welcomeShown && count > 0 && m_menu.IsInRoom()) {
        // Sent through OnChatEntry like any other line, which is why it needs the player's own id:
        // an entry whose player is not in the lobby is dropped. The result is ignored, so the
        // welcome raises no notice.
        CQuorChatEntry welcome;
        welcome.kind = CQuorChatEntry::KIND_INFO;
        welcome.text = Text(kTextRoomWelcome);
        welcome.playerId = Game() ? App()->GetGameServices().GetOwnPlayerId() : -1;
        OnChatEntry(&welcome, 0);
        m_welcomeShown = 1;
    }
    // The index is the server's: only an item already loaded takes the record.
    const int slot = m_chatAvatarItems.Find(index);
    CWidget* item = slot >= 0 ? m_chatAvatarItems.GetAt(slot).value : nullptr;
    // The item gets its own copy of the record and owns it until OnUnloadChatItem frees it. An
    // item that already has a record keeps it, so a repeated answer neither leaks a record nor
    // pulls one from under the open card.
    if (item && !item->GetUserData())
        item->SetUserData(reinterpret_cast<TorvelContext>(new CQuorPlayerListItem(*player)));
}

// Fills the card from a record that stays the property of its avatar item. Both pointers must be
// valid, as only the child widgets are allowed to be missing.
void CQuorChatRoom::FillChatCard(CWidget* card, CQuorPlayerListItem* record)
{
    auto find = [&](const char* name) { return card->FindChild(T(name), -1); };
    SetServerText(find("player_name"), record->name);
    SetServerText(find("player_score"), Decimal(record->nested[2]));
    SetServerText(find("player_rank"), Decimal(record->nested[1]));
    SetServerText(find("player_followers"),
                  CQuorLanguage::FormatText(T("%d/%d"), {record->followers, record->followers2}));
    SetServerText(find("player_location"), record->location);
    SetServerText(find("player_comment"), record->comment);
    if (CWebButton* report = CWebButton::Cast(find("button-report"))) {
        // Every fill starts from the layout's own address, so no earlier id or digit
        // elsewhere in it is taken for the placeholder.
        if (report->GetURL().Find(T(kPlaceholder)) >= 0) m_chatReportUrl = report->GetURL();
        const CTorvelString& url = m_chatReportUrl;
        const CTorvelString id = Decimal(record->id);
        const int at = url.Find(T(kPlaceholder));
        // Builds the address from the part before the placeholder, the id and the part after it.
        // For "r?p=PLAYER_ID&x=1" and player 57, at is 4 and rest is 13, which gives "r?p=57&x=1".
        // The button then no longer holds the placeholder, so the next player is filled in from
        // the saved copy.
        if (at >= 0) {
            CTorvelString filled(url, 0, at);
            filled.Append(id);
            const int rest = at + CTorvelString(kPlaceholder).Length();
            filled.Append(CTorvelString(url, rest, url.Length() - rest));
            report->SetURL(filled);
        }
        m_menu.SetPlayerIdPlaceholder(id);
    }
    const int controls = (record->flags & kFlagControls) != 0;
    const int followed = (record->flags & kFlagFollowed) != 0;
    // Nobody invites, follows, gifts, reports or blocks themselves.
    CQuorNetworkSession* session = GetSession();
    // Without a session the own id is unknown, and the record is treated as another player's.
    const int other = !session || record->id != session->GetOwnPlayerId();
    Show(find("player_status"), controls);
    Show(find("player_invite_button"), controls && other);
    Show(find("button_follow"), !followed && other);
    Show(find("text_follow"), !followed && other);
    Show(find("button_gift"), followed && other);
    Show(find("text_gift"), followed && other);
    Show(find("button-report"), other);
    Show(find("arrow"), other);
    if (CWidget* nasty = card->FindByPath(T("//chat_nastybuttons"))) {
        Show(nasty->FindChild(T("button_unfollow"), -1), followed);
        Show(nasty->FindChild(T("text_unfollow"), -1), followed);
        // The toggle has to start from the record's state, because OnBlockChat sends the toggle's
        // state to the server.
        if (CToggleButton* block = CToggleButton::Cast(nasty->FindChild(T("button_block"), -1)))
            block->SetState((record->flags & kFlagBlocked) ? 1 : 0);
    }
}

// --- room view ----------------------------------------------------------------------------

void CQuorChatRoom::OnRoomEntered()
{
    m_menu.SetInRoom(1);
    m_welcomeShown = 0;
    m_menu.SetMenuOpen(0);
    m_challenges.LeaveChallengePages();
    m_menu.UpdateStartScreen();
    // Gift candidates chosen before the match are not offered in the room.
    m_purchases.ClearGiftOptions();
    m_leavingRoom = 0;
    m_menu.SetRematchAsked(0);
    m_announcedPlayers.Free();
    if (CInfiniteList* list =
            CInfiniteList::Cast(FindInPages("//chat_root//chat_avatars_root//avatar_list"))) {
        list->RequestReload();
        list->SetItemCount(0);
    }
    if (CToggleButton* rematch = CToggleButton::Cast(FindInPages("//chat_root//rematch-button")))
        rematch->SetState(0);
    if (m_menu.GetJoinBubble()) m_menu.GetJoinBubble()->SetVisible(0);
    m_menu.SuppressJoinBubble();
    if (Pages()) {
        // The start screen is visited before the chat on an emptied history, so that going back
        // from the chat leads there and not to a page from before the match.
        Pages()->ClearHistory();
        Pages()->Navigate(T("startscreen_root"));
        Pages()->Navigate(T("chat_root"));
    }
    if (IQuorMenuHost* host = m_menu.Host()) host->SendChatNotice(CQuorChatEntry::KIND_JOIN);
    m_rematchPossible = 1;
}

// Leaves the room from the player's side: reports the result, ends the match and returns to the
// root page. It does not clear the in-room flag; OnRoomLeft or OnGameSocketState does. Outside a
// room it just shows the root page, and its argument is unused.
void CQuorChatRoom::ExitRoom(int)
{
    if (!m_menu.IsInRoom()) {
        m_menu.ShowRootPage();
        return;
    }
    m_leavingRoom = 1;
    m_menu.SetRematchAsked(0);
    CQuorNetworkSession* session = GetSession();
    CQuorLobby* lobby = session ? session->GetLobby() : nullptr;
    if (lobby && App()) {
        CTorvelIntArray ids, ranks;
        const int own = session->GetOwnPlayerId();
        for (int i = 0; i < lobby->Count(); ++i) {
            CQuorPlayer* player = lobby->At(i);
            if (!player) continue;
            ids.SetAt(ids.Count(), player->id);
            // The leaving player is ranked last and everybody else first: in a lobby of three, the
            // own rank is 3 and the other two get 1.
            ranks.SetAt(ranks.Count(), player->id == own ? lobby->Count() : 1);
        }
        App()->ReportMatchResult(ids, ranks, 1);
    }
    if (App()) App()->EndMatch(0, 0);
    if (!Pages()) return;
    const int guest = m_login.IsGuest();
    const char* root = guest ? "loginscreen_root" : "startscreen_root";
    Pages()->Navigate(T(guest ? ":back:loginscreen_root" : ":back:startscreen_root"));
    CWidget* page = Pages()->GetCurrentPage();
    // Going back may end on another page if the root is not in the history. The history is then
    // cleared and the root opened directly.
    if (!page || page->GetName().Compare(T(root)) != 0) {
        Pages()->ClearHistory();
        Pages()->Navigate(T(root));
    }
}

// Cleans up once the room is gone. The in-room flag is cleared first, so a later ExitRoom reports
// no result and only shows the root page.
void CQuorChatRoom::OnRoomLeft()
{
    m_menu.SetInRoom(0);
    m_welcomeShown = 0;
    ResetChatExpand();
    m_menu.UpdateStartScreen();
    m_announcedPlayers.Free();
    m_purchases.ClearGiftOptions();
    if (CInfiniteList* list =
            CInfiniteList::Cast(FindInPages("//chat_root//chat_avatars_root//avatar_list"))) {
        list->RequestReload();
        list->SetItemCount(0);
    }
    Show(m_menu.GetReturnBubble(), 0);
    Show(m_menu.GetChatNotifier(), 0);
    m_menu.SetMenuOpen(0);
    if (Pages()) Pages()->Navigate(T(m_login.IsGuest() ? "loginscreen_root" : "startscreen_root"));
    if (Game()) Game()->SessionEnd();
    // Items bought or given in the room are checked now that the packs can be.
    m_menu.ReloadChangedItems();
}

void CQuorChatRoom::OnRoomClosed(int value)
{
    m_shop.ClearOwnedItems();
    // Only the lowest bit decides: a value of 3 leaves the room and a value of 2 does not. The
    // owned items above are cleared in both cases.
    if (!(value & kRoomClosedLeaves)) return;
    OnRoomLeft();
    if (CQuorNetworkSession* session = GetSession())
        session->SendPlayerState(kPlayerStateAfterRoom);
}

void CQuorChatRoom::OnGameSocketState(int state)
{
    if (!Game()) return;
    if (state == kGameSocketClosed) {
        // ExitRoom has to run while the in-room flag is still set, or it would skip the result
        // report and the end of the match. The flag is therefore cleared last.
        ExitRoom(0);
        Game()->SessionEnd();
        m_menu.SetInRoom(0);
    } else if (state == kGameSocketConnected) {
        ResetChatBacklog();
    }
}

// --- actions ------------------------------------------------------------------------------

int CQuorChatRoom::OnChatSend(CWidget*, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    Show(room->Menu().GetChatBubble(), 0);
    CQuorStats* stats = room->App() ? room->App()->GetStats() : nullptr;
    // The stat is saved once and marks that the player has used sending. From then on
    // OnChatTextfieldChanged no longer shows the hint bubble.
    if (stats && !stats->Find(T("__Quor_ChatMessageSent"))) {
        stats->Add(T("__Quor_ChatMessageSent"))->SetBool(1);
        stats->Save();
    }
    CTextWidget* field = CTextWidget::Cast(room->FindInPages("//chat_root//chat_textfield"));
    if (!field || field->GetText().IsEmpty()) return UI_HANDLED;
    // The text is copied before the field is emptied, since it is sent afterwards.
    const CTorvelString text = field->GetText();
    field->SetText(CTorvelString());
    if (IQuorMenuHost* host = room->Menu().Host())
        host->SendChatMessage(text, CQuorChatEntry::KIND_TEXT);
    return UI_HANDLED;
}

int CQuorChatRoom::OnChatTextfieldChanged(CWidget*, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    CQuorStats* stats = room->App() ? room->App()->GetStats() : nullptr;
    if (stats && !stats->Find(T("__Quor_ChatMessageSent"))) Show(room->Menu().GetChatBubble(), 1);
    return UI_HANDLED;
}

int CQuorChatRoom::OnStartChangePageChat(CWidget*, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    IQuorMenuHost* host = room->Menu().Host();
    if (!room->Menu().IsInRoom() || (host && host->IsResultReported())) return UI_HANDLED;
    CQuorStats* stats = room->App() ? room->App()->GetStats() : nullptr;
    // The return hint is shown a single time: the stat is saved before the bubble appears, and its
    // presence ends later calls here. Without stats there is no hint at all.
    if (!stats || stats->Find(T("__Quor_StartChangePageChat"))) return UI_HANDLED;
    stats->Add(T("__Quor_StartChangePageChat"))->SetBool(1);
    stats->Save();
    Show(room->Menu().GetReturnBubble(), 1);
    return UI_HANDLED;
}

int CQuorChatRoom::OnChatExit(CWidget*, TorvelContext context)
{
    Room(context)->ExitRoom(0);
    return UI_HANDLED;
}

int CQuorChatRoom::OnChatRematch(CWidget*, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    if (room->App()) room->App()->EndMatch(1, 0);
    room->Menu().SetRematchAsked(1);
    return UI_HANDLED;
}

int CQuorChatRoom::OnShowChatAvatars(CWidget*, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    // The answers arrive through AvatarsReply with this room as a bare pointer, so the room must
    // outlive the request.
    if (CQuorNetworkSession* session = room->GetSession())
        session->RequestChatAvatars(AvatarsReply, room);
    return UI_HANDLED;
}

int CQuorChatRoom::OnLoadChatItem(CWidget* sender, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    CInfiniteList* list =
        CInfiniteList::Cast(room->FindInPages("//chat_root//chat_avatars_root//avatar_list"));
    if (!sender || !list) return UI_HANDLED;
    const int index = list->GetLoadingIndex(sender);
    // OnChatAvatarsReply finds the item for a record through this entry, so a record for a
    // position not loaded yet is not stored.
    if (index >= 0) room->m_chatAvatarItems.Get(index) = sender;
    return UI_HANDLED;
}

int CQuorChatRoom::OnUnloadChatItem(CWidget* sender, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    if (!sender) return UI_HANDLED;
    // Searched by widget, as the map is keyed by position. The loop stops right after the removal,
    // which changes the entries it is walking over.
    for (int i = 0; i < room->m_chatAvatarItems.Size(); ++i) {
        if (room->m_chatAvatarItems.GetAt(i).value != sender) continue;
        room->m_chatAvatarItems.Remove(room->m_chatAvatarItems.GetAt(i).key);
        break;
    }
    // The card must not keep the record this item frees.
    CQuorPlayerListItem* record = RecordOf(sender);
    CWidget* card = room->FindInPages("//chat_root//chat_expand_item");
    if (card && record && RecordOf(card) == record) card->SetUserData(0);
    FreeRecord(sender);
    return UI_HANDLED;
}

// Opens or closes the player card. A closed card, state 0, goes to open; an open or wide one,
// states 1 and 2, goes to closed. When opening, the record comes from the sender's parent, which
// is the avatar item, and the card borrows it.
int CQuorChatRoom::OnExpandChatItem(CWidget* sender, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    CExpandable* card = CExpandable::Cast(room->FindInPages("//chat_root//chat_expand_item"));
    CWidget* avatars = room->FindInPages("//chat_root//chat_avatars_root");
    CWidget* area = room->FindInPages("//chat_root//chat_expand_slidearea");
    if (!card || !avatars || !area) return UI_HANDLED;
    const int open = card->GetState() <= kCardClosed;
    if (open && sender) {
        CWidget* item = sender->GetParent();
        CQuorPlayerListItem* record = RecordOf(item);
        if (record) {
            // The sender may hold the avatar image as a child or be that image itself; the second
            // case is tried when no child is found.
            CImageWidget* from = CImageWidget::Cast(sender->FindChild(T("player_avatar"), -1));
            if (!from && CImageWidget::Cast(sender) &&
                sender->GetName().Compare(T("player_avatar")) == 0)
                from = CImageWidget::Cast(sender);
            CImageWidget* to = CImageWidget::Cast(card->FindChild(T("player_avatar"), -1));
            if (from && to) to->SetImage(from->GetImage());
            card->SetUserData(reinterpret_cast<TorvelContext>(record));
            room->FillChatCard(card, record);
        }
    }
    Show(card->FindByPath(T("//chat_nastybuttons")), 0);
    if (CToggleButton* arrow = CToggleButton::Cast(card->FindChild(T("arrow"), -1)))
        arrow->SetState(0);
    area->SetTransparent(open ? 0 : 1);
    card->SetState(open ? kCardOpen : kCardClosed);
    return UI_HANDLED;
}

int CQuorChatRoom::OnChatEndExpand(CWidget*, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    CExpandable* card = CExpandable::Cast(room->FindInPages("//chat_root//chat_expand_item"));
    // The buttons are hidden here and not when the card starts to narrow, so they stay visible
    // until the movement ends.
    if (card && card->GetState() < kCardWide) Show(card->FindByPath(T("//chat_nastybuttons")), 0);
    return UI_HANDLED;
}

// Switches the card between open and wide. The extra buttons are shown before it widens; on the
// way back OnChatEndExpand hides them. A closed card is left alone.
int CQuorChatRoom::OnExpandChatNastybuttons(CWidget*, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    CExpandable* card = CExpandable::Cast(room->FindInPages("//chat_root//chat_expand_item"));
    if (!card) return UI_NOT_HANDLED;
    if (card->GetState() == kCardOpen) {
        Show(card->FindByPath(T("//chat_nastybuttons")), 1);
        card->SetState(kCardWide);
    } else if (card->GetState() == kCardWide) {
        card->SetState(kCardOpen);
    }
    return UI_HANDLED;
}

int CQuorChatRoom::OnBlockChat(CWidget* sender, TorvelContext context)
{
    CQuorChatRoom* room = Room(context);
    CToggleButton* toggle = CToggleButton::Cast(sender);
    CWidget* card = room->FindInPages("//chat_root//chat_expand_item");
    CQuorPlayerListItem* record = RecordOf(card);
    if (!toggle || !record) return UI_NOT_HANDLED;
    if (CQuorNetworkSession* session = room->GetSession()) {
        session->BlockUser(record->id, toggle->GetState());
        CQuorLanguage* language = room->App() ? room->App()->GetLanguage() : nullptr;
        if (language)
            room->Menu().ShowStatusMessage(language->Format(
                toggle->GetState() == 1 ? kTextBlocked : kTextUnblocked, {record->name}));
    }
    // The card shares this record with its avatar item, so the change is still there when the card
    // is next filled. Flags of 0x10 become 0x110, and a second press brings back 0x10.
    record->flags ^= kFlagBlocked;
    return UI_HANDLED;
}

void CQuorChatRoom::RegisterActions(UIActionRegistry& registry)
{
    static const SQuorAction kActions[] = {
        {"start_change_page_chat", OnStartChangePageChat},
        {"expand_chat_nastybuttons", OnExpandChatNastybuttons},
        {"block_chat", OnBlockChat},
        {"chat_textfield_changed", OnChatTextfieldChanged},
        {"chat_send", OnChatSend},
        {"chat_exit", OnChatExit},
        {"chat_rematch", OnChatRematch},
        {"expand_chat_item", OnExpandChatItem},
        {"chat_end_expand", OnChatEndExpand},
        {"load_chat_item", OnLoadChatItem},
        {"unload_chat_item", OnUnloadChatItem},
        {"show_chat_avatars", OnShowChatAvatars},
    };
    // The room is registered as the context that Room() turns back into a pointer, so it must live
    // as long as these actions can be called.
    quor_actions::Register(registry, this, kActions);
}

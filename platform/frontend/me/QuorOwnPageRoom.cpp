// The own page: the own player's item with its record and avatar, the last match results,
// the achievement rows and the own tournament scores; the tournament-score answers of the
// other views; the menu's two image-and-link buttons.
#include "platform/frontend/me/QuorOwnPageRoom.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/WebButton.h"

#include <climits>
#include <cstdint>

namespace {
// Sent as the kind in both requests of OnLoadSelf. The bit below has the same value but is tested
// in the flags of the record that comes back, so the two serve different directions.
constexpr int kOwnRecordKind = 32;
constexpr int kOwnRecordBit = 0x20;
constexpr int kQueryOwnResults = 6;
constexpr int kQueryAll = -1;
constexpr int kScoreColumns = 2;

// Result rows by outcome: lost, draw, won.
struct ResultLook {
    // Compared with values[1] of a match result in SetResult. The text and colour of the matching
    // row are used together.
    int outcome;
    int text;
    uint32_t colour;
};
constexpr ResultLook kResultLooks[] = {
    {-1, kTextResultLost, 0xFFFF0000u},
    {0, kTextResultDraw, 0xFFFFCC00u},
    {1, kTextResultWon, 0xFF00FF00u},
};

using quor_menu::Child;
using quor_menu::Decimal;
using quor_menu::SetServerText;
using quor_menu::SetShown;

using quor_menu::T;

// The format must take exactly one int, because n is passed straight through. L"my_result_%d" with
// 3 gives "my_result_3", the name of a numbered row in the layout.
CTorvelString Numbered(const wchar_t* format, int n)
{
    CTorvelString name;
    name.Format(format, n);
    return name;
}

// An item's user data holds a pointer to its record, or 0 when it has none. Null therefore means
// either no item or no record yet, and callers have to test for it.
CQuorPlayerListItem* RecordOf(CWidget* item)
{
    return item ? reinterpret_cast<CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
}

// The cached surface of that name, or the bytes decoded and cached under it; the caller
// holds one reference. Null when the bytes are no image.
CTorvelSurface* CachedImage(CQuorApplication* application, const CTorvelString& name,
                            const char* bytes, int size)
{
    if (!application) return nullptr;
    // A hit returns before the bytes are looked at. A new picture under an old name is decoded
    // only once the old one has left the cache, which is why OnImageAndLink first takes the old
    // image off its widget.
    if (CTorvelSurface* cached = application->GetResourceManager().FindSurface(name)) return cached;
    if (!bytes || size <= 0) return nullptr;
    CTorvelSurface* surface = new CTorvelSurface;
    if (CTorvelSurface::LoadFromMemory(surface, application, bytes, static_cast<size_t>(size),
                                       nullptr) != TE_OK) {
        surface->Destroy();
        delete surface;
        return nullptr;
    }
    // A failed upload leaves the surface without a texture; it is kept as before.
    (void)surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
    // When the cache refuses the surface nobody else holds it, so it is torn down here and the
    // caller gets null, as with bytes that do not decode.
    if (!application->GetResourceManager().AddSurface(name, surface)) {
        surface->Destroy();
        delete surface;
        return nullptr;
    }
    return surface;
}
} // namespace

namespace {
// A name the layout does not have is skipped, so one list of names can serve items that have only
// some of the parts.
void SetShownIn(CWidget* parent, const char* name, int shown)
{
    if (CWidget* w = Child(parent, name)) w->SetVisible(shown);
}

// The whole percent of a figure in the total, cut; 0 when nothing was played.
CTorvelString Percent(int value, long long total)
{
    // The product is computed in 64 bits, since 100 times a large int count would overflow. The
    // division drops the fraction: 1 win, 1 tie and 1 loss give 33 each, so the three figures need
    // not add up to 100.
    return Decimal(total > 0 ? static_cast<int>(100LL * value / total) : 0);
}

// The own item's fields from its record, as a player item of the lists shows them.
void FillOwnItem(CWidget* item)
{
    // An item without a record is left untouched. OnSelfAvatarReply therefore attaches and fills
    // the record before it calls here.
    const CQuorPlayerListItem* record = RecordOf(item);
    if (!record) return;
    // Bit 0x1 shows the status and challenge parts. Bit 0x10 below chooses between the follow pair
    // and the gift pair, of which exactly one is shown.
    const int controls = (record->flags & 0x1) ? 1 : 0;
    const int followed = (record->flags & 0x10) ? 1 : 0;
    CWidget* small = Child(item, "list_item_small");
    SetServerText(Child(small, "player_name"), record->name);
    SetShownIn(small, "player_status", controls);
    SetShownIn(small, "challenge_button", controls);
    CWidget* big = Child(item, "list_item_big");
    // A layout without a separate big part has these fields directly in the item, so the item
    // itself stands in for it.
    if (!big) big = item;
    SetServerText(Child(big, "player_name"), record->name);
    CTorvelString followers;
    followers.Format(L"%d/%d", record->followers, record->followers2);
    if (CTextWidget* t = CTextWidget::Cast(Child(big, "player_followers"))) t->SetText(followers);
    SetServerText(Child(big, "player_location"), record->location);
    SetServerText(Child(big, "player_comment"), record->comment);
    for (const char* name :
         {"player_status", "player_invite_button", "button_challenge", "text_challenge"})
        SetShownIn(big, name, controls);
    for (const char* name : {"button_follow", "text_follow"}) SetShownIn(big, name, !followed);
    for (const char* name : {"button_gift", "text_gift"}) SetShownIn(big, name, followed);
    // Each term is widened before the addition, so three large int counts cannot overflow. With 6
    // wins, 1 tie and 3 losses the total is 10 and the percentages become 60, 10 and 30.
    const long long total = static_cast<long long>(record->wins) + record->ties +
                            static_cast<long long>(record->losses);
    const struct {
        const char* count;
        const char* percent;
        int value;
    } figures[] = {{"player_wins", "player_wins_percent", record->wins},
                   {"my_ties", "my_ties_percent", record->ties},
                   {"my_losses", "my_losses_percent", record->losses}};
    // The figures are looked up from the whole item and not from its big part. A count and its
    // percentage are set independently, so either may be absent.
    for (const auto& f : figures) {
        if (CTextWidget* t = CTextWidget::Cast(Child(item, f.count))) t->SetText(Decimal(f.value));
        if (CTextWidget* t = CTextWidget::Cast(Child(item, f.percent)))
            t->SetText(Percent(f.value, total));
    }
}

} // namespace

// The context is the room that RegisterActions handed over with the table. The static handlers use
// the result without a null check, so they must be registered through that method.
CQuorOwnPageRoom* CQuorOwnPageRoom::Room(TorvelContext context)
{
    return quor_actions::OwnerOf<CQuorOwnPageRoom>(context);
}

// Remembers the item and asks for everything the page shows. The answers come later through
// OnSelfAvatarReply and the room's other answer methods, which find the item by m_selfItem.
// Without a session nothing is remembered or requested.
int CQuorOwnPageRoom::OnLoadSelf(CWidget* sender, TorvelContext context)
{
    CQuorOwnPageRoom* room = Room(context);
    CQuorNetworkSession* session = room->GetSession();
    if (!session) return UI_HANDLED;
    room->m_selfItem = sender;
    const CTorvelString none;
    // Both player list requests name the same reply method and differ only in their last numbers.
    // That method takes a picture, a record or both from each answer, so the order of the answers
    // does not matter.
    session->RequestPlayerList(kOwnRecordKind, none, 0, 0, -1, 0, OnSelfAvatarReply, room);
    session->RequestPlayerList(kOwnRecordKind, none, 0, 0, 0, 1, OnSelfAvatarReply, room);
    session->SendPlayerQuery(kQueryOwnResults, kQueryAll);
    session->RequestShopGroups();
    IQuorGameState* game = room->Game();
    // Asks for as many achievements as the page has rows, for the current game, or with game id 0
    // when there is no game state.
    session->RequestAchievements(0, kAchievementRows, 0, game ? game->GetGameId() : 0);
    return UI_HANDLED;
}

int CQuorOwnPageRoom::OnUnloadSelf(CWidget* sender, TorvelContext context)
{
    CQuorOwnPageRoom* room = Room(context);
    // The item the list drops frees its own record: after a rebuild the own item may
    // already be the new tree's.
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    // An item dropped by the list "list_me" is released itself. A call from anywhere else releases
    // the remembered own item.
    CWidget* item = list && list->GetName().Compare(T("list_me")) == 0 ? sender : room->m_selfItem;
    if (!item) return UI_HANDLED;
    delete RecordOf(item);
    // Clearing the user data keeps a second unload from deleting the same record again, as
    // RecordOf then returns null.
    item->SetUserData(0);
    // m_selfItem is dropped only when it is the item just released. If a rebuild has already
    // loaded a new item, that one stays current and still receives its answers.
    if (item == room->m_selfItem) room->m_selfItem = nullptr;
    return UI_HANDLED;
}

// The item is picked before the unload, because the unload clears m_selfItem. The load then sets
// it again and repeats the requests. Without a session the item stays unloaded and has no record.
int CQuorOwnPageRoom::OnRefreshSelf(CWidget* sender, TorvelContext context)
{
    CQuorOwnPageRoom* room = Room(context);
    CWidget* item = room->m_selfItem ? room->m_selfItem : sender;
    OnUnloadSelf(item, context);
    return OnLoadSelf(item, context);
}

// The list holds a single item, the own player's. A sender that is not an infinite list is
// ignored, yet the action still counts as handled.
int CQuorOwnPageRoom::OnShowMe(CWidget* sender, TorvelContext)
{
    if (CInfiniteList* list = CInfiniteList::Cast(sender)) {
        list->RequestReload();
        list->SetItemCount(1);
    }
    return UI_HANDLED;
}

void CQuorOwnPageRoom::OnSelfAvatarReply(void* context, int, int, int,
                                         const CQuorGroupListItemArray*,
                                         const CQuorPlayerListItem* player, const char* image,
                                         int imageSize)
{
    CQuorOwnPageRoom* room = static_cast<CQuorOwnPageRoom*>(context);
    // An answer that arrives after the own item was unloaded finds no item and is dropped.
    if (!room || !room->m_selfItem) return;
    if (image && imageSize > 0) {
        CImageWidget* avatar = CImageWidget::Cast(Child(room->m_selfItem, "player_avatar"));
        CTorvelSurface* surface = CachedImage(room->App(), T("self_avatar"), image, imageSize);
        if (surface) {
            if (avatar) avatar->SetImage(surface);
            // CachedImage handed over one reference and it is given back here whether or not an
            // avatar widget was found. App() cannot be null at this point, since CachedImage
            // returns no surface without an application.
            room->App()->GetResourceManager().ReleaseSurface(&surface);
        }
    }
    // Only a record marked with the own-record bit is taken, so an answer with a picture alone or
    // another player's record leaves the item's fields as they are.
    if (player && (player->flags & kOwnRecordBit)) {
        CQuorPlayerListItem* record = RecordOf(room->m_selfItem);
        // The first record is allocated and owned by the item until OnUnloadSelf deletes it. Later
        // answers overwrite the same object, so the pointer in the user data stays valid.
        if (!record) {
            record = new CQuorPlayerListItem;
            room->m_selfItem->SetUserData(reinterpret_cast<TorvelContext>(record));
        }
        *record = *player;
        FillOwnItem(room->m_selfItem);
    }
}

void CQuorOwnPageRoom::SetResult(int index, const CQuorMatchResult& result)
{
    // The rows are numbered from 1, so index 0 fills my_result_1. INT_MAX is turned away because
    // index + 1 would overflow.
    if (!m_selfItem || index < 0 || index == INT_MAX) return;
    const int n = index + 1;
    // values[1] is the outcome and values[2], used below, the points. An outcome outside -1, 0 and
    // 1 finds no look: the row text is emptied, the points are still written and the colours stay
    // as they were.
    const int outcome = result.values[1];
    const ResultLook* look = nullptr;
    for (const ResultLook& l : kResultLooks)
        if (l.outcome == outcome) look = &l;
    CTextWidget* text = CTextWidget::Cast(Child(m_selfItem, Numbered(L"my_result_%d", n)));
    CTextWidget* points = CTextWidget::Cast(Child(m_selfItem, Numbered(L"my_points_%d", n)));
    // Only lost, draw and won have a row text; another outcome shows none.
    if (text) {
        text->SetText(look ? Text(look->text) : CTorvelString());
        if (look) text->SetColour(look->colour);
    }
    if (points) {
        points->SetText(Decimal(result.values[2]));
        if (look) points->SetColour(look->colour);
    }
    SetServerText(Child(m_selfItem, Numbered(L"my_opponent_%d", n)), result.text);
    // One filled result is enough to hide the line that stands for an empty list. Nothing in this
    // method shows it again.
    SetShown(Child(m_selfItem, "my_results_none"), 0);
}

void CQuorOwnPageRoom::OnAchievementList(int, int, int, const CQuorAchievementInfoArray& list, int)
{
    if (Pages()) SetShown(Pages()->FindByPath(T("//my_achievements_none")), list.Count() == 0);
    // Goes through all rows of the page and not just the received ones, so rows left from a longer
    // earlier list are cleared. With 2 achievements, rows 1 and 2 are filled and any later ones
    // are blanked.
    for (int i = 1; i <= kAchievementRows; ++i) {
        CTorvelString path("//");
        path.Append(Numbered(L"my_achievement_%d", i));
        CWidget* text = Pages() ? Pages()->FindByPath(path) : nullptr;
        // A row without its text widget is skipped together with its image.
        if (!CTextWidget::Cast(text)) continue;
        CTorvelString imagePath("//");
        imagePath.Append(Numbered(L"my_achievement_image_%d", i));
        CImageWidget* image = CImageWidget::Cast(Pages()->FindByPath(imagePath));
        if (i <= list.Count()) {
            SetServerText(text, list.At(i - 1).title);
            if (image && App()) {
                CTorvelSurface* trophy =
                    App()->GetResourceManager().GetSurface(T("cl-icon-trophy.png"));
                image->SetImage(trophy);
                if (trophy) App()->GetResourceManager().ReleaseSurface(&trophy);
            }
        } else {
            CTextWidget::Cast(text)->SetText(CTorvelString());
            if (image) image->SetImage(nullptr);
        }
    }
}

namespace {
// The own tournament list: one row of two scores a line, the item around it grown to fit.
// Its height comes from one row, and the clones of an earlier answer are replaced, so a
// second answer leaves the page as the first made it.
void BuildOwnScores(CWidget* listWidget, const CTorvelStringArray& names,
                    const CQuorUserTournamentScores& own)
{
    CGridLayout* list = CGridLayout::Cast(listWidget);
    if (!list) return;
    // Rounds up, so an odd last score gets a row of its own: 5 names give (5 + 2 - 1) / 2 = 3
    // rows.
    const int rows = (names.Count() + kScoreColumns - 1) / kScoreColumns;
    CWidget* templateItem = list->FindChild(T("score_item"), 0);
    int built = 0;
    // Runs backwards because each delete shifts the children after it. Only names that begin with
    // me_score_ go, so the template score_item survives for the cloning below.
    for (int i = list->GetChildren().Count() - 1; i >= 0; --i) {
        CWidget* child = list->GetChildren().At(i);
        if (child && child->GetName().Find(T("me_score_")) == 0) {
            // A child of the list, so the delete cannot miss.
            (void)list->DeleteChild(child);
            built = 1;
        }
    }
    CWidget* container = list->FindByPath(T("<tournament_container"));
    CWidget* root = list->FindByPath(T("<tournament_scores_root"));
    CWidget* item = list->FindByPath(T("<0"));
    if (container && root && item) {
        // The height is read from the template, since the list itself was already stretched by an
        // earlier answer. The list's own height serves only when there is no template.
        const int rowHeight = templateItem ? templateItem->GetHeight() : list->GetHeight();
        const int before = list->GetHeight();
        const int h = rowHeight * rows;
        CRect r = container->GetRect();
        r.bottom = r.top + h;
        container->SetRect(r);
        r = list->GetRect();
        r.bottom = r.top + h;
        list->SetRect(r);
        // The root keeps its place and takes the list's new size.
        r = root->GetRect();
        r.right = r.left + list->GetWidth();
        r.bottom = r.top + list->GetHeight();
        root->SetRect(r);
        // A step of no time lays the rows out again; a widget reports its own failure.
        (void)list->Update(0.0f);
        r = item->GetRect();
        // The first build adds the full height and a later one only the difference. With rows of
        // 40, 3 rows add 120; a following answer with 2 rows has h = 80 and before = 120, so the
        // item shrinks by 40.
        r.bottom += built ? h - before : h;
        item->SetRect(r);
    }
    list->SetRows(rows);
    // Scores and names are paired by index, so unequal counts add no rows at all. The earlier
    // clones are already gone by then.
    if (!templateItem || !own.scores || own.scores->Count() != names.Count()) return;
    for (int j = 0; j < names.Count(); ++j) {
        CWidget* clone = templateItem->Clone();
        if (!clone) continue;
        clone->SetVisible(1);
        CTorvelString name("me_score_");
        name.Append(names.At(j));
        // The prefix is what lets the next answer recognise and delete this clone. A clone named
        // otherwise would stay and pile up.
        clone->SetName(name);
        SetServerText(Child(clone, "score_name"), names.At(j));
        if (CTextWidget* number = CTextWidget::Cast(Child(clone, "score_number")))
            number->SetText(Decimal(own.scores->At(j)));
        list->AddChild(clone);
    }
}

// Gives false and leaves the output untouched when the user has no scores, so callers skip that
// user instead of showing a 0.
bool FirstScore(const CQuorUserTournamentScores& user, int* score)
{
    if (!user.scores || user.scores->Count() < 1) return false;
    *score = user.scores->At(0);
    return true;
}
} // namespace

void CQuorOwnPageRoom::OnTournamentScores(const CTorvelStringArray& names,
                                          const CQuorTournamentScoresArray& users, int flags)
{
    if (names.Count() == 0 || users.Count() == 0) return;
    CQuorNetworkSession* session = GetSession();
    // The flags are tried in a fixed order and the first group that matches ends the call: the own
    // page, then the lists and chat avatars, then the challenge page. The own page accepts only an
    // answer whose first user is the own player.
    if (flags & kScoresOwnPage) {
        if (session && users.At(0).playerId == session->GetOwnPlayerId())
            BuildOwnScores(FindInPages("//tournament_scores_list"), names, users.At(0));
        return;
    }
    if (flags & (kScoresGlobal | kScoresFollow | kScoresChatAvatars)) {
        for (int u = 0; u < users.Count(); ++u) {
            int score = 0;
            if (!FirstScore(users.At(u), &score)) continue;
            // The global list wins over the followed one when both flags are set, and chat avatars
            // are updated only when neither is.
            if (flags & (kScoresGlobal | kScoresFollow))
                SetListScores((flags & kScoresGlobal) ? 0 : 1, users.At(u).playerId, score);
            else
                SetChatAvatarScore(users.At(u).playerId, score);
        }
        return;
    }
    if (flags & kScoresChallenge) {
        CWidget* page = Pages() ? Pages()->GetCurrentPage() : nullptr;
        int score = 0;
        // The score is written only while the received challenge is the current page. An answer
        // that comes after the page has changed is ignored.
        if (page && page->GetName().Compare(T("challenge_received")) == 0 &&
            FirstScore(users.At(0), &score))
            if (CTextWidget* text = CTextWidget::Cast(Child(page, "player_score")))
                text->SetText(Decimal(score));
    }
}

void CQuorOwnPageRoom::SetListScores(int follow, int playerId, int score)
{
    CWidget* list = FindInPages(follow ? "//players_root//playerlist_follow"
                                       : "//players_root//playerlist_global");
    if (!list) return;
    const CTorvelString text = Decimal(score);
    CTorvelArray<CWidget*>& items = list->GetChildren();
    for (int i = 0; i < items.Count(); ++i) {
        // Rows are matched by the player id in their record, and rows without one are passed over.
        // The search goes on after a match, and both the small and the big form get the score, so
        // switching between them shows the same figure.
        CQuorPlayerListItem* record = RecordOf(items.At(i));
        if (!record || record->id != playerId) continue;
        for (const char* part : {"list_item_small", "list_item_big"})
            if (CTextWidget* t = CTextWidget::Cast(Child(Child(items.At(i), part), "player_score")))
                t->SetText(text);
    }
}

void CQuorOwnPageRoom::SetChatAvatarScore(int playerId, int score)
{
    for (int i = 0; i < m_chatAvatars.GetAvatarItems().Size(); ++i) {
        // Only the record behind the avatar changes, no widget. The first avatar with this player
        // id takes the score and ends the search.
        CQuorPlayerListItem* record = RecordOf(m_chatAvatars.GetAvatarItems().GetAt(i).value);
        if (!record || record->id != playerId) continue;
        // The chat card shows this slot as the player's score.
        record->nested[2] = score;
        return;
    }
}

// A name other than these two gives 0, which matches no bit of m_linksToRenew, so OnImageAndLink
// skips the renewal for it.
int CQuorOwnPageRoom::LinkBit(const CTorvelString& name)
{
    if (name.Compare(T("moregames")) == 0) return kMoreGamesLink;
    if (name.Compare(T("tournaments")) == 0) return kTournamentsLink;
    return 0;
}

void CQuorOwnPageRoom::OnLanguageChanged()
{
    CQuorNetworkSession* session = GetSession();
    // Without a session the renewal bits are not set either, so they are raised only together with
    // the two requests that will use them up.
    if (!session) return;
    // The session has told the server the new language, so these answers come in it.
    m_linksToRenew = kMoreGamesLink | kTournamentsLink;
    session->RequestImageAndLink(T("moregames"), CTorvelString());
    session->RequestImageAndLink(T("tournaments"), CTorvelString());
}

void CQuorOwnPageRoom::OnImageAndLink(const CTorvelString& name, int size, const char* bytes,
                                      const CTorvelString& link, const CTorvelString& label,
                                      const CTorvelString&)
{
    if (!bytes || size <= 0) return;
    CTorvelString key("imageandlink_");
    key.Append(name);
    // The picture of the language before holds the cache's name while a button shows it;
    // the button lets it go, so the answer's picture is decoded and cached in its place.
    const int bit = LinkBit(name);
    if (m_linksToRenew & bit) {
        // The bit is cleared at the first usable answer, so the old picture is let go once for
        // each language change. Later answers reuse the cached picture and just set link and label
        // again.
        m_linksToRenew &= ~bit;
        if (bit == kMoreGamesLink) {
            if (CWebButton* button = CWebButton::Cast(FindInPages("//button_moregames")))
                button->SetImage(nullptr);
        } else if (CImageWidget* icon = CImageWidget::Cast(FindInPages("//cl-icon-tournament"))) {
            icon->SetImage(nullptr);
        }
    }
    CTorvelSurface* surface = CachedImage(App(), key, bytes, size);
    // Without a picture the link and the label are not updated either, so a button never gets a
    // new address from an answer whose image failed.
    if (!surface) return;
    if (name.Compare(T("moregames")) == 0) {
        if (CWebButton* button = CWebButton::Cast(FindInPages("//button_moregames"))) {
            button->SetImage(surface);
            button->SetURL(link);
        }
    } else if (name.Compare(T("tournaments")) == 0) {
        // The tournament button and its icon are separate widgets. The button takes the link and
        // becomes visible, while the icon takes the picture.
        if (CWebButton* button = CWebButton::Cast(FindInPages("//button-tournaments"))) {
            button->SetURL(link);
            button->SetVisible(1);
        }
        if (CImageWidget* icon = CImageWidget::Cast(FindInPages("//cl-icon-tournament")))
            icon->SetImage(surface);
        SetServerText(FindInPages("//label-tournament"), label);
    }
    // Gives back the reference from CachedImage on every path that reached a surface, including
    // names that match neither button.
    App()->GetResourceManager().ReleaseSurface(&surface);
}

void CQuorOwnPageRoom::RegisterActions(UIActionRegistry& registry)
{
    static const SQuorAction kActions[] = {
        {"load_self", OnLoadSelf},
        {"unload_self", OnUnloadSelf},
        {"refresh_self", OnRefreshSelf},
        {"show_me", OnShowMe},
    };
    // Passes the room as the context of each action, which is what Room() turns back into the room
    // inside the static handlers.
    quor_actions::Register(registry, this, kActions);
}

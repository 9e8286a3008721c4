// The room chat on the real pages: after a guest login the test puts two players in the
// session's room list and enters the room as the application does when a match starts;
// then it feeds chat entries and checks the lines, colours, backlog, notifier, player card
// and texts from a hostile language pack.
#include "engine/graphics/TorvelBitmapFont.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/application/QuorUIFont.h"
#include "platform/application/lobby/QuorLobby.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/RunningList.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"
#include "tests/platform/frontend/MenuFixture.h"

#include <algorithm>
#include <map>
#include <set>

using namespace menu_fixture;

namespace {
// EnterRoom adds this id to the lobby as "Peer". The stranger's id below is never added, so an
// entry from it has no player to name and must leave no line.
constexpr int kPeerId = 7001;
constexpr int kStrangerId = 7999;

// Takes one unit per byte and stops at the first zero byte. Letters beyond ASCII must therefore
// come in as Latin-1; Narrow gives them back as UTF-8, so the two are not inverses for such text.
CTorvelString Wide(const std::string& text) { return CTorvelString(text.c_str()); }

class ChatDisplay : public MenuFixture {
protected:
    // Logs in through the real login page and then fills the members the tests work with. An
    // assertion that fails here keeps the test body from running, so the tests use menu and
    // session without checking them.
    void SetUp() override
    {
        MenuFixture::SetUp();
        // A skip or fatal failure in the base only returns from that function, so it has to be
        // asked for here before the menu is used.
        if (IsSkipped() || HasFatalFailure()) return;
        CWidget* guest = nullptr;
        // The button is looked up again on each poll, because the menu or its page may not exist
        // yet on the first frames. The pointer tapped below is the one from the poll that
        // succeeded.
        ASSERT_TRUE(Run([&] {
            guest =
                Menu() ? Menu()->FindInPages("//loginscreen_choices//guest_login_button") : nullptr;
            return Page() == "loginscreen_root" && guest && guest->IsVisible() &&
                   !Menu()->IsLoading();
        }));
        ASSERT_NO_FATAL_FAILURE(Tap(guest));
        // Login takes several frames. The session's own id is read only after it has finished,
        // since the names and senders in the tests are built from it.
        ASSERT_TRUE(Run([&] { return Menu()->Login().IsLoggedIn() && !Menu()->IsLoading(); }));
        menu = Menu();
        session = menu->GetSession();
        ASSERT_NE(nullptr, session);
        ownId = session->GetOwnPlayerId();
        char name[32];
        // An id of 12 gives "Guest12". EnterRoom writes this name into the lobby, so the expected
        // lines agree with it whatever name the login itself produced.
        std::snprintf(name, sizeof name, "Guest%d", ownId);
        ownName = name;
    }

    // The room as the session keeps it when a match starts: the player and one peer.
    void EnterRoom()
    {
        // The assertions in this helper only leave the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
        CQuorLobby* lobby = session->GetLobby();
        ASSERT_NE(nullptr, lobby);
        // Some tests enter the room again for each row of a table. Clearing first means the room
        // holds exactly these two players every time.
        lobby->DeleteAll();
        for (auto [id, name] : {std::pair<int, const char*>{ownId, ownName.c_str()},
                                std::pair<int, const char*>{kPeerId, "Peer"}}) {
            // The lobby receives the raw pointer, and nothing in this helper deletes it.
            auto* player = new CQuorPlayer;
            player->id = id;
            player->name = Wide(name);
            ASSERT_EQ(1, lobby->AddPlayer(player));
        }
        // The players are in place before the room is announced, as chat lines take their names
        // from the senders found in the room.
        menu->Chat().OnRoomEntered();
        ASSERT_TRUE(menu->IsInRoom());
        ASSERT_EQ("chat_root", Page());
    }
    // Hands the entry straight to OnChatEntry and returns its answer, 1 when the entry should
    // notify the player and 0 when not. The entry lives on the stack, so it is gone once the call
    // returns.
    int Feed(int kind, int incoming, int sender, const char* text)
    {
        CQuorChatEntry entry;
        entry.kind = kind;
        entry.playerId = sender;
        entry.text = Wide(text);
        return menu->Chat().OnChatEntry(&entry, incoming);
    }
    // Takes the incoming path through OnChatMessage, which gives no answer to check; tests look at
    // the lines, the queue or the notifier afterwards.
    void Receive(int kind, int sender, const char* text)
    {
        CQuorChatEntry entry;
        entry.kind = kind;
        entry.playerId = sender;
        entry.text = Wide(text);
        menu->Chat().OnChatMessage(&entry, 1);
    }
    // Looked up at every call instead of being kept, so that it still finds the list after a
    // resize has rebuilt the backlog.
    CRunningList* Backlog()
    {
        return CRunningList::Cast(menu->FindInPages("//chat_root//chat_backlog"));
    }
    // Returns the text children in list order, oldest line first, and skips children of other
    // types. Without a backlog the result is empty, so a size check fails instead of a null being
    // followed.
    std::vector<CTextWidget*> BacklogItems()
    {
        std::vector<CTextWidget*> items;
        CRunningList* list = Backlog();
        if (!list) return items;
        for (int i = 0; i < list->GetChildren().Count(); ++i)
            if (CTextWidget* t = CTextWidget::Cast(list->GetChildren().At(i))) items.push_back(t);
        return items;
    }
    // A notifier that cannot be found counts as not shown. A check for false therefore says little
    // unless the same test also sees it true.
    bool NotifierShown()
    {
        CWidget* notifier = menu->Find("//quor_button_root//chat-notifier");
        return notifier && notifier->IsVisible();
    }
    // A pack "zz" whose every chat text is the given one, made the current language.
    void UseLanguage(const std::string& text)
    {
        // The four header lines come first, then one "number=text" line for each text, all ended
        // by CR and LF.
        std::string source = "NAME=Hostile\r\nCODE=zz\r\nFLAGS=\r\nSPECIAL_CHARS=0\r\n";
        for (int n : {40, 41, 180, 181, 182, 183, 198, 199})
            source += std::to_string(n) + "=" + text + "\r\n";
        // Each byte becomes a 16-bit little-endian unit by adding a zero byte: 'N' turns into 4E
        // 00. This is right for ASCII only, so the texts passed in must keep to ASCII.
        std::string utf16;
        for (char c : source) {
            utf16.push_back(c);
            utf16.push_back('\0');
        }
        const std::string pack = CLobbyServer::MakePack({{"lang/zz.txt", utf16}});
        // The stream is a temporary that closes at the end of this statement, so the whole pack is
        // on disk before the language object reads it.
        std::ofstream(fs::path(Scratch()) / "exe" / "quorlanguage_zz.tvp", std::ios::binary)
            << pack;
        CQuorLanguage* language = app->GetLanguage();
        ASSERT_NE(nullptr, language);
        // The hostile text test comes here once per text. Only the first call finds the pack
        // unknown and adds it.
        if (!language->IsPackKnown(Wide("zz"))) {
            ASSERT_EQ(TE_OK, language->AddPack(Wide("zz")));
        }
        // On later calls the file under the same code has been rewritten, so the header is read
        // again before the strings are loaded.
        language->ReloadPackHeader(Wide("zz"));
        ASSERT_EQ(TE_OK, language->LoadStrings(Wide("zz")));
        // Proves that the new text is really in use. Otherwise the test could pass on the texts of
        // the language loaded before.
        ASSERT_EQ(text, Narrow(language->GetString(180)));
    }

    // The player's card opened from their avatar, with this record in the avatar's item.
    void OpenCard(const CQuorPlayerListItem& player)
    {
        // Pressing the avatar of an open card closes it, so any card left from an earlier case is
        // reset before the press.
        menu->Chat().ResetChatExpand();
        // The second argument is the avatar's index and the third the number of avatars: here item
        // 0 of 1.
        menu->Chat().OnChatAvatarsReply(256, 0, 1, &player, nullptr, 0);
        CInfiniteList* avatars =
            CInfiniteList::Cast(menu->FindInPages("//chat_root//chat_avatars_root//avatar_list"));
        ASSERT_NE(nullptr, avatars);
        CWidget* item = nullptr;
        // Children without user data carry no record and are passed over. The first one that has a
        // record gets it overwritten with the wanted one, so the card shows these flags whatever
        // the reply left there.
        for (int i = 0; i < avatars->GetChildren().Count() && !item; ++i)
            if (CWidget* w = avatars->GetChildren().At(i); w && w->GetUserData()) item = w;
        ASSERT_NE(nullptr, item);
        *reinterpret_cast<CQuorPlayerListItem*>(item->GetUserData()) = player;
        ASSERT_EQ(1,
                  menu->RunAction("expand_chat_item", item->FindChild(Wide("avatar_button"), -1)));
    }

    CQuorMenuState* menu = nullptr;
    CQuorNetworkSession* session = nullptr;
    int ownId = 0;
    std::string ownName;
};
} // namespace

// All rows run in one room and in order, so a row can depend on those before it. "The same player
// again" gives no line only because the row above it has already announced that the peer left.
TEST_F(ChatDisplay, EachKindGivesItsLineColourAndNotification)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    const uint32_t plain = CQuorChatRoom::kChatDefaultColour;
    const uint32_t own = CQuorChatRoom::kChatOwnColour;
    const uint32_t info = CQuorChatRoom::kChatInfoColour;
    const uint32_t highlight = CQuorChatRoom::kChatHighlightColour;
    const std::string me = ownName;
    // A sender of 0 is replaced by the player's own id in the loop, since that id is known only
    // after login. An empty line means that the entry must add nothing, and the colour is then not
    // looked at.
    const struct {
        const char* what;
        int kind, incoming, sender;
        const char* text;
        std::string line; // empty: no line
        uint32_t colour;
        int notifies;
    } rows[] = {
        {"a join", 0, 1, kPeerId, "", "Peer joined the room.", info, 0},
        {"an own join notice", 0, 0, 0, "", "", 0, 0},
        {"a leave", 1, 1, kPeerId, "", "Peer left the room.", info, 1},
        {"a message", 2, 1, kPeerId, "hi", "Peer: hi", plain, 1},
        {"an own message", 2, 0, 0, "yo", me + ": yo", own, 1},
        {"an empty message", 2, 1, kPeerId, "", "", 0, 0},
        {"a stranger's message", 2, 1, kStrangerId, "hi", "", 0, 0},
        {"an info line", 3, 0, 0, "Hello there", "Hello there", info, 0},
        {"an empty info line", 3, 0, 0, "", "", 0, 0},
        {"a rematch offer", 4, 1, kPeerId, "", "Peer wants a rematch!", highlight, 1},
        {"an own rematch offer", 4, 0, 0, "", "You asked for a rematch.", highlight, 1},
        {"a player who left", 5, 1, kPeerId, "", "Peer left the match.", info, 1},
        {"the same player again", 5, 1, kPeerId, "", "", 0, 0},
        {"an own left notice", 5, 0, 0, "", "", 0, 0},
        {"an unknown kind", 9, 1, kPeerId, "hi", "", 0, 0},
    };
    for (const auto& row : rows) {
        // The count before the entry is also the index of the line it adds, if it adds one.
        const int before = menu->Chat().GetChatLines().Count();
        const int sender = row.sender ? row.sender : ownId;
        EXPECT_EQ(row.notifies, Feed(row.kind, row.incoming, sender, row.text)) << row.what;
        const int added = menu->Chat().GetChatLines().Count() - before;
        // This must be fatal, as reading the line at that index below needs it to exist.
        ASSERT_EQ(row.line.empty() ? 0 : 1, added) << row.what;
        if (!added) continue;
        const CQuorChatLine& line = menu->Chat().GetChatLines().At(before);
        EXPECT_EQ(row.line, Narrow(line.text)) << row.what;
        EXPECT_EQ(row.colour, line.colour) << row.what;
    }
    // Info lines are the client's own; one from a sender outside the room (the server's id 0)
    // is a stranger's like any other.
    const int lines = menu->Chat().GetChatLines().Count();
    // Fed directly and not as a row, because the table would turn the sender 0 into the player's
    // own id.
    EXPECT_EQ(0, Feed(3, 1, 0, "Server notice"));
    EXPECT_EQ(lines, menu->Chat().GetChatLines().Count());
    CToggleButton* rematch = CToggleButton::Cast(menu->FindInPages("//chat_root//rematch-button"));
    ASSERT_NE(nullptr, rematch);
    EXPECT_EQ(1, rematch->GetState()) << "an offer received sets the rematch toggle";
    EXPECT_TRUE(menu->Chat().HasId(kPeerId));
    EXPECT_TRUE(menu->Chat().IsChatOpened());
}

namespace {
// Walks the whole subtree, the widget itself included, and goes on below each toggle, so nested
// ones are found too. Visibility plays no part, which brings in the toggles of hidden pages.
void CollectToggles(CWidget* widget, std::vector<CToggleButton*>* out)
{
    if (!widget) return;
    if (CToggleButton* toggle = CToggleButton::Cast(widget)) out->push_back(toggle);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectToggles(widget->GetChildren().At(i), out);
}
// The labels under a widget that are drawn when the widget is, each on a visible path: the
// text, or "#" and its language number while a hidden page has not taken it yet.
void VisibleTexts(CWidget* widget, std::vector<std::string>* out)
{
    // Starts at the children, so it does not matter whether the widget itself or its page is
    // hidden.
    for (int i = 0; i < widget->GetChildren().Count(); ++i) {
        CWidget* child = widget->GetChildren().At(i);
        // A hidden child ends the walk for everything below it, which keeps out the label of the
        // face that is not shown.
        if (!child || !child->IsVisible()) continue;
        CTextWidget* text = CTextWidget::Cast(child);
        // A text that has been set wins over the language number. With no text, number 100 is
        // reported as "#100", and a negative number means that there is none.
        if (text && !text->GetText().IsEmpty()) {
            out->push_back(Narrow(text->GetText()));
        } else if (text && text->GetTextId() >= 0) {
            out->push_back("#" + std::to_string(text->GetTextId()));
        }
        VisibleTexts(child, out);
    }
}
// Unlike VisibleTexts this ignores visibility. A toggle with a label on only one face is therefore
// still tested, even when the face showing now is the bare one.
bool HoldsText(CWidget* widget)
{
    for (int i = 0; i < widget->GetChildren().Count(); ++i) {
        CWidget* child = widget->GetChildren().At(i);
        if (child && (CTextWidget::Cast(child) || HoldsText(child))) return true;
    }
    return false;
}
} // namespace

// A toggle shows only its last two children, one per state; a labelled toggle keeps its
// label in both states (the rematch button and the card's Block among them).
TEST_F(ChatDisplay, EveryLabelledToggleShowsItsLabelInBothStates)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    std::vector<CToggleButton*> toggles;
    CollectToggles(menu->GetTree(), &toggles);
    // The position in each list is the toggle's state. The rematch button has the same label in
    // both, while the block button changes from 94 in state 0 to 95 in state 1.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"rematch-button", {"#100", "#100"}}, {"button_block", {"#94", "#95"}}};
    std::set<std::string> seen;
    for (CToggleButton* toggle : toggles) {
        // With fewer than two children there are no faces to switch.
        if (toggle->GetChildren().Count() < 2 || !HoldsText(toggle)) continue;
        const std::string name = Narrow(toggle->GetName());
        // The state is put back after the loop, so that one toggle's test does not change the
        // pages for the next.
        const int kept = toggle->GetState();
        for (int state : {0, 1}) {
            SCOPED_TRACE(name + " in state " + std::to_string(state));
            toggle->SetState(state);
            std::vector<std::string> texts;
            VisibleTexts(toggle, &texts);
            // None means that the label sits on the other face only; two means that both faces are
            // drawn at once. The size must hold before texts[0] is read.
            ASSERT_EQ(1u, texts.size()) << "one label, never none or both faces' labels";
            auto it = expected.find(name);
            if (it != expected.end()) {
                EXPECT_EQ(it->second[state], texts[0]);
            }
        }
        toggle->SetState(kept);
        seen.insert(name);
    }
    // Toggles without faces or text are skipped above, so these checks make sure that the two
    // named ones were found and tested.
    EXPECT_EQ(1u, seen.count("rematch-button"));
    EXPECT_EQ(1u, seen.count("button_block"));
}

TEST_F(ChatDisplay, AnOwnMessageIsShownOnceInTheOwnColour)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    // The argument 0 keeps the player in the room though nobody has written yet; with 1 an empty
    // room would be left.
    menu->Chat().ShowRoomChat(0);
    CTextWidget* field = CTextWidget::Cast(menu->FindInPages("//chat_root//chat_textfield"));
    ASSERT_NE(nullptr, field);
    field->SetText(Wide("hello"));
    const int before = menu->Chat().GetChatLines().Count();
    // Sending adds the own line at once, without waiting for the session. That is why the echo
    // below must add nothing, or the message would appear twice.
    EXPECT_EQ(1, menu->RunAction("chat_send", nullptr));
    EXPECT_TRUE(field->GetText().IsEmpty());
    // The session hands a sent entry back with incoming 0; it adds nothing.
    CQuorChatEntry echo;
    echo.kind = CQuorChatEntry::KIND_TEXT;
    echo.playerId = ownId;
    echo.text = Wide("hello");
    menu->Chat().OnChatMessage(&echo, 0);
    // Counted after both the send and the echo, so a single new line covers the two.
    ASSERT_EQ(before + 1, menu->Chat().GetChatLines().Count());
    EXPECT_EQ(ownName + ": hello", Narrow(menu->Chat().GetChatLines().At(before).text));
    EXPECT_EQ(CQuorChatRoom::kChatOwnColour, menu->Chat().GetChatLines().At(before).colour);
    CQuorStats::Value* sent = app->GetStats()->Find(Wide("__Quor_ChatMessageSent"));
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(1, sent->boolValue);
}

TEST_F(ChatDisplay, LettersBeyondAsciiReachTheLinesAndTheBacklogsFontHasEachOfThem)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    ASSERT_NE(nullptr, Backlog());
    // The text as the program holds it: one unit per Latin-1 letter.
    const char latin1[] = "Gr\xFC\xDF"
                          "e, \xA1Hola! \xE7"
                          "a va";
    // The array above is split into pieces because a hex escape takes in every hex digit after it:
    // xDF followed by the letter e would be read as the one value DFE. The string here is the same
    // text in UTF-8, the form Narrow returns.
    const std::string shown = "Grüße, ¡Hola! ça va";
    CTextWidget* field = CTextWidget::Cast(menu->FindInPages("//chat_root//chat_textfield"));
    ASSERT_NE(nullptr, field);
    field->SetText(Wide(latin1));
    const int before = menu->Chat().GetChatLines().Count();
    EXPECT_EQ(1, menu->RunAction("chat_send", nullptr));
    // The same bytes go through both paths, typed and sent by the player and received from the
    // peer, and both must give the same letters.
    Receive(2, kPeerId, latin1);
    ASSERT_EQ(before + 2, menu->Chat().GetChatLines().Count());
    EXPECT_EQ(ownName + ": " + shown, Narrow(menu->Chat().GetChatLines().At(before).text));
    EXPECT_EQ("Peer: " + shown, Narrow(menu->Chat().GetChatLines().At(before + 1).text));
    // The backlog takes one queued line a frame, so two lines need two updates.
    menu->Update(0.0f);
    menu->Update(0.0f);
    std::vector<CTextWidget*> items = BacklogItems();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ("Peer: " + shown, Narrow(items.back()->GetText()));
    CQuorUIFont* font = dynamic_cast<CQuorUIFont*>(items.back()->GetFont());
    ASSERT_NE(nullptr, font);
    // Drawn by the bitmap font itself, letter by letter, not by the system font's fallback.
    const CTorvelString line = items.back()->GetText();
    EXPECT_EQ(0, CTorvelBitmapFont::NeedsSystemFont(line));
    // Covers each unit of the line, the sender's name and the spaces included; a missing glyph is
    // reported by its code in hex.
    for (int i = 0; i < line.Length(); ++i)
        EXPECT_NE(nullptr, font->GetFont()->FindGlyph(line.Data()[i]))
            << std::hex << unsigned(line.Data()[i]);
}

TEST_F(ChatDisplay, TheBacklogTakesOneLineAFrameAndShowsColourCodesAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    ASSERT_TRUE(menu->GetPageView()->IsVisible());
    ASSERT_NE(nullptr, Backlog());
    // Later sizes and indexes count from here, so lines already in the backlog do not disturb
    // them.
    const size_t before = BacklogItems().size();
    const char* coloured = "$COLOR=0xFF00FF00green";
    Receive(2, kPeerId, "first");
    Receive(2, kPeerId, coloured);
    Receive(2, kPeerId, "third");
    EXPECT_FALSE(NotifierShown()) << "the chat is open";
    const std::string expected[] = {"Peer: first", std::string("Peer: ") + coloured, "Peer: third"};
    // After the first update one new item is expected, after the second two, and so on. Taking
    // several lines in one frame would fail at once.
    for (size_t i = 0; i < 3; ++i) {
        menu->Update(0.0f);
        std::vector<CTextWidget*> items = BacklogItems();
        ASSERT_EQ(before + i + 1, items.size()) << "one line a frame";
        CTextWidget* item = items.back();
        EXPECT_EQ(expected[i], Narrow(item->GetText()));
        EXPECT_EQ(CQuorChatRoom::kChatDefaultColour, item->GetColour());
        EXPECT_NE(0, item->GetTextFlags() & TE_TEXT_NO_COLOR_CODES) << "drawn as typed";
    }
    EXPECT_EQ(0, menu->Chat().GetChatQueueCount());
    // The coloured line is measured with its code as characters: wider than without it.
    CTextWidget* line = BacklogItems()[before + 1];
    CQuorUIFont* font = dynamic_cast<CQuorUIFont*>(line->GetFont());
    ASSERT_NE(nullptr, font);
    // This is the width the line would have if the code were taken out before measuring. The code
    // is 17 characters long, so the real line must be wider by far more than the margin of 20.
    const int stripped = (int)font->GetFont()->MeasureWidth(Wide("Peer: green"), 0);
    EXPECT_GT(line->GetWidth(), stripped + 20);
    Frames(30);
    const std::vector<uint32_t> frame = Capture("chat_backlog.png");
    // A page that was not drawn would have only a few colours.
    EXPECT_GT(DistinctColours(frame), 8);
    // With the overlay on the chat the dots stay away; closed, a message shows them.
    menu->SetMenuOpen(0);
    Receive(0, kPeerId, "");
    EXPECT_FALSE(NotifierShown()) << "a join notice does not notify";
    EXPECT_TRUE(menu->Chat().IsRematchPossible());
    Receive(2, kPeerId, "are you there?");
    EXPECT_TRUE(NotifierShown());
    // Opening the chat again takes the notifier away, as the lines can now be read.
    menu->Chat().ShowRoomChat(0);
    EXPECT_FALSE(NotifierShown());
    EXPECT_EQ("chat_root", Page());
}

TEST_F(ChatDisplay, HostileLanguageTextsNeitherCrashNorGrow)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    // Each of these would do harm as a printf format: %n writes through an argument, surplus %s
    // and %d read arguments that were not passed, and a width of 999999 pads the result to that
    // length. "none" has no place for the name at all.
    const char* const texts[] = {"%n",   "%s%s%s%s%s%s", "%999999d",
                                 "none", "%d %d %x %p",  "%%s %s %-99999s"};
    for (const char* text : texts) {
        ASSERT_NO_FATAL_FAILURE(UseLanguage(text));
        if (HasFatalFailure()) return;
        // Five entries follow, a join, a leave, two rematch offers and a player who left, and each
        // must give one line even with a hostile text. Hence the check for before + 5 at the end.
        const int before = menu->Chat().GetChatLines().Count();
        Feed(0, 1, kPeerId, "");
        Feed(1, 1, kPeerId, "");
        Feed(4, 1, kPeerId, "");
        Feed(4, 0, ownId, "");
        // Without this the last entry could be dropped as a repeat, since the peer is announced as
        // having left the match only once. The lines stay, so the count still runs on from before.
        menu->Chat().OnRoomEntered(); // forgets who was announced
        Feed(5, 1, kPeerId, "");
        // The limit holds for the finished line, so neither the padding nor a repeated name may
        // get through.
        for (int i = before; i < menu->Chat().GetChatLines().Count(); ++i)
            EXPECT_LT(menu->Chat().GetChatLines().At(i).text.Length(), 64) << text;
        EXPECT_EQ(before + 5, menu->Chat().GetChatLines().Count()) << text;
    }
}

TEST_F(ChatDisplay, TheCardFollowsThePressedAvatarAndForgetsAnUnloadedRecord)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    Frames(5);
    CInfiniteList* avatars =
        CInfiniteList::Cast(menu->FindInPages("//chat_root//chat_avatars_root//avatar_list"));
    ASSERT_NE(nullptr, avatars);
    // Both records are given to the chat through replies. The tests below look at the records held
    // by the avatar items, not at these two.
    CQuorPlayerListItem first, second;
    first.id = 5551;
    first.name = Wide("Alpha");
    // The bit 0x10 marks a followed player and 0x100, set on Beta, a blocked one.
    first.flags = 0x10;
    // The card shows nested[1] as the rank and nested[2] as the score, here 3 and 1200.
    first.nested[1] = 3;
    first.nested[2] = 1200;
    second.id = 5552;
    second.name = Wide("Beta");
    second.flags = 0x100;
    menu->Chat().OnChatAvatarsReply(256, 0, 2, &first, nullptr, 0);
    menu->Chat().OnChatAvatarsReply(256, 1, 2, &second, nullptr, 0);
    menu->Chat().OnChatAvatarsReply(256, 7, 2, &second, nullptr, 0); // no such item: nothing
    std::vector<CWidget*> items;
    for (int i = 0; i < avatars->GetChildren().Count(); ++i)
        if (CWidget* w = avatars->GetChildren().At(i); w && w->GetUserData()) items.push_back(w);
    ASSERT_EQ(2u, items.size());
    // The welcome line came with the first player.
    EXPECT_EQ("Welcome to the game room! Say hello to your opponent.",
              Narrow(menu->Chat().GetChatLines().At(menu->Chat().GetChatLines().Count() - 1).text));
    CExpandable* card = CExpandable::Cast(menu->FindInPages("//chat_root//chat_expand_item"));
    CWebButton* report = CWebButton::Cast(menu->FindInPages("//chat_root//button-report"));
    ASSERT_NE(nullptr, card);
    ASSERT_NE(nullptr, report);
    auto press = [&](CWidget* item) {
        return menu->RunAction("expand_chat_item", item->FindChild(Wide("avatar_button"), -1));
    };
    // The user data is a plain number that holds the record's address; it is 0 when there is no
    // record.
    auto record = [&](CWidget* w) {
        return reinterpret_cast<CQuorPlayerListItem*>(w->GetUserData());
    };
    // The items are told apart by id, so the test does not depend on the order in which the list
    // keeps them.
    CWidget* alpha = record(items[0])->id == first.id ? items[0] : items[1];
    CWidget* beta = alpha == items[0] ? items[1] : items[0];
    EXPECT_EQ(1, press(alpha));
    // The same address and not just equal contents: the card points into the avatar's own record.
    // This is why it must let go when the avatars are unloaded.
    EXPECT_EQ(record(alpha), record(card));
    EXPECT_EQ("Alpha",
              Narrow(CTextWidget::Cast(card->FindChild(Wide("player_name"), -1))->GetText()));
    EXPECT_EQ("1200",
              Narrow(CTextWidget::Cast(card->FindChild(Wide("player_score"), -1))->GetText()));
    EXPECT_EQ("3", Narrow(CTextWidget::Cast(card->FindChild(Wide("player_rank"), -1))->GetText()));
    // The ampersand is part of the search so that a longer id, such as 55510, would not match.
    EXPECT_NE(std::string::npos, Narrow(report->GetURL()).find("player=5551&"));
    press(alpha); // closes
    EXPECT_EQ(1, press(beta));
    const std::string url = Narrow(report->GetURL());
    EXPECT_NE(std::string::npos, url.find("player=5552&")) << url;
    // The address must be built anew for each card; adding to the previous one would leave Alpha's
    // id in it.
    EXPECT_EQ(std::string::npos, url.find("5551")) << url;
    EXPECT_EQ("5552", Narrow(menu->GetPlayerIdPlaceholder()));
    CToggleButton* block =
        CToggleButton::Cast(menu->FindInPages("//chat_root//chat_nastybuttons//button_block"));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1, block->GetState()) << "Beta is blocked";
    // State 0 means not blocked. The action must then clear the bit 0x100 in the record that the
    // card shares with Beta's item.
    block->SetState(0);
    EXPECT_EQ(1, menu->RunAction("block_chat", block));
    EXPECT_EQ(0, record(beta)->flags & 0x100);
    // The message needs time to arrive, so the server's count is polled. It must be exactly one.
    EXPECT_TRUE(Run([&] { return server.Received(76) == 1; })) << "the block reaches the server";
    // Leaving the room unloads the avatars; the card lets go of the freed record.
    menu->Chat().OnRoomLeft();
    // Gives the list some frames to unload its items.
    Frames(3);
    EXPECT_EQ(0u, card->GetUserData());
    // With no record left the action must refuse with 0 and not write to the freed one.
    EXPECT_EQ(0, menu->RunAction("block_chat", block));
}

TEST_F(ChatDisplay, AResizeRebuildsTheBacklogLineByLine)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    // The lines reach the backlog before the resize, so anything in the queue afterwards was put
    // there by the resize.
    for (const char* text : {"one", "two", "three"}) Receive(2, kPeerId, text);
    for (int i = 0; i < 3; ++i) menu->Update(0.0f);
    ASSERT_EQ(3u, BacklogItems().size());
    EXPECT_EQ(1, menu->OnResize(800, 480));
    EXPECT_EQ("chat_root", Page());
    EXPECT_TRUE(menu->GetPageView()->IsVisible());
    // The lines themselves survive and all three wait in the queue again, to be added one a frame
    // like new ones.
    EXPECT_EQ(3, menu->Chat().GetChatQueueCount());
    for (int i = 0; i < 3; ++i) menu->Update(0.0f);
    std::vector<CTextWidget*> items = BacklogItems();
    // Six items would mean that the old ones were kept beside the rebuilt ones.
    ASSERT_EQ(3u, items.size()) << "each line once";
    EXPECT_EQ("Peer: one", Narrow(items[0]->GetText()));
    EXPECT_EQ("Peer: three", Narrow(items[2]->GetText()));
}

TEST_F(ChatDisplay, ShowingTheChatAfterAMatchLeavesARoomWithoutMessagesOnlyWhenAsked)
{
    // Only the first row, asked to leave and with no message, goes back to the login page. The
    // other two change one condition each and must stay.
    const struct {
        int leaveIfEmpty;
        bool message;
        bool stays;
    } rows[] = {{1, false, false}, {1, true, true}, {0, false, true}};
    for (const auto& row : rows) {
        ASSERT_NO_FATAL_FAILURE(EnterRoom());
        if (HasFatalFailure()) return;
        if (row.message) Receive(2, kPeerId, "gg");
        menu->Chat().ShowRoomChat(row.leaveIfEmpty);
        const std::string what =
            std::to_string(row.leaveIfEmpty) + (row.message ? " with a message" : " without");
        EXPECT_EQ(row.stays, menu->IsInRoom() != 0) << what;
        EXPECT_EQ(row.stays ? "chat_root" : "loginscreen_root", Page()) << what;
        if (row.stays) {
            EXPECT_TRUE(menu->GetPageView()->IsVisible()) << what;
        } else {
            EXPECT_TRUE(menu->Chat().IsLeavingRoom()) << what;
        }
        // Ends the room in every row: it completes the leaving that the first row began and clears
        // up for the next one where the player stayed.
        menu->Chat().OnRoomLeft();
    }
}

TEST_F(ChatDisplay, EnteringOrLeavingTheRoomForgetsTheGiftCandidates)
{
    // Fills the candidates anew, as each half of the test needs them there before they can be
    // forgotten. The assertion inside only leaves the lambda, so its callers check for failure.
    auto offerGifts = [&] {
        CQuorShopItemDataArray items;
        for (int id : {31, 32}) {
            CQuorShopItemData item;
            item.id = id;
            item.giftPrice = 30;
            item.name = Wide("Gift" + std::to_string(id));
            // Setting at the index equal to the count appends the item.
            items.SetAt(items.Count(), item);
        }
        menu->Purchases().OnPlayerGiftItems(kPeerId, CTorvelString(), items);
        ASSERT_EQ(2, menu->Purchases().GetGiftOptions().Count());
    };
    ASSERT_NO_FATAL_FAILURE(offerGifts());
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    EXPECT_EQ(0, menu->Purchases().GetGiftOptions().Count()) << "entering the room";
    ASSERT_NO_FATAL_FAILURE(offerGifts());
    menu->Chat().OnRoomLeft();
    EXPECT_EQ(0, menu->Purchases().GetGiftOptions().Count()) << "leaving the room";
}

// The start page in a room (where the chat's Back leads) offers the way back to the chat and
// out of the room; leaving ends the room.
TEST_F(ChatDisplay, TheStartPageInARoomLeadsBackToTheChatOrOutOfTheRoom)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->ShowPage(CTorvelString("startscreen_root"), 1);
    // Lets the page change finish before the buttons are looked at and tapped.
    Frames(40);
    ASSERT_EQ("startscreen_root", Page());
    CWidget* inRoom = menu->FindInPages("//startscreen_root//startscreen_ingame");
    ASSERT_NE(nullptr, inRoom);
    EXPECT_TRUE(inRoom->IsVisible());
    Capture("startscreen_ingame.png");
    for (const char* name : {"ingame_chat", "ingame_players", "ingame_leave", "ingame_settings"}) {
        CWidget* button = inRoom->FindChild(CTorvelString(name), -1);
        ASSERT_NE(nullptr, button) << name;
        EXPECT_TRUE(button->IsVisible()) << name;
    }
    ASSERT_NO_FATAL_FAILURE(Tap(inRoom->FindChild(CTorvelString("ingame_chat"), -1)));
    ASSERT_TRUE(Run([&] { return Page() == "chat_root"; })) << Page();
    menu->ShowPage(CTorvelString("startscreen_root"), 1);
    Frames(40);
    // The widget found on the first visit is used again, so this also relies on the start page
    // staying alive while the chat is shown.
    ASSERT_NO_FATAL_FAILURE(Tap(inRoom->FindChild(CTorvelString("ingame_leave"), -1)));
    // Leaving does not have to be done when the tap returns, so the test waits for the room to
    // end.
    ASSERT_TRUE(Run([&] { return !menu->IsInRoom(); }));
    EXPECT_NE("chat_root", Page());
}

// A flood while the menu is closed queues lines that the backlog cannot show yet: only as
// many as it keeps stay, the newest, in order, and they reach it once the chat opens.
TEST_F(ChatDisplay, AChatFloodKeepsOnlyTheNewestLinesTheBacklogShows)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    ASSERT_NE(nullptr, Backlog());
    // The limit is read from the list itself, so the test still fits when the layout changes it.
    const int kept = Backlog()->GetMaximum();
    ASSERT_GT(kept, 0);
    menu->SetMenuOpen(0);
    // Several times the limit, with 3 more so that it is not a multiple. With a limit of 50 this
    // would send 253 messages, m0 to m252, and the lines kept would be m203 to m252.
    const int sent = kept * 5 + 3;
    for (int i = 0; i < sent; ++i) Receive(2, kPeerId, ("m" + std::to_string(i)).c_str());
    const CQuorChatLineArray& lines = menu->Chat().GetChatLines();
    ASSERT_EQ(kept, lines.Count());
    // The queue must shrink together with the lines. Entries for lines already dropped would have
    // nothing to show.
    EXPECT_EQ(kept, menu->Chat().GetChatQueueCount());
    for (int i = 0; i < kept; ++i)
        EXPECT_EQ("Peer: m" + std::to_string(sent - kept + i), Narrow(lines.At(i).text));

    menu->Chat().ShowRoomChat(0);
    // One update for each kept line empties the queue exactly.
    for (int i = 0; i < kept; ++i) menu->Update(0.0f);
    EXPECT_EQ(0, menu->Chat().GetChatQueueCount());
    const std::vector<CTextWidget*> items = BacklogItems();
    ASSERT_EQ((size_t)kept, items.size());
    EXPECT_EQ("Peer: m" + std::to_string(sent - kept), Narrow(items.front()->GetText()));
    EXPECT_EQ("Peer: m" + std::to_string(sent - 1), Narrow(items.back()->GetText()));
}

// Typing before the first message ever sent shows the hint bubble at the send button, drawn
// as a frame of its own pieces; sending hides it for good.
TEST_F(ChatDisplay, TheSendHintIsAFramedBubbleUntilTheFirstMessage)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    CBubble* bubble = menu->GetChatBubble();
    ASSERT_NE(nullptr, bubble);
    CWidget* field = menu->FindInPages("//chat_root//chat_textfield");
    ASSERT_NE(nullptr, field);
    EXPECT_FALSE(bubble->IsVisible());
    // Runs the action that belongs to typing without changing the text; the hint depends on the
    // action alone.
    menu->RunAction("chat_textfield_changed", field);
    ASSERT_TRUE(bubble->IsVisible());
    Frames(30);
    for (int i = 0; i < 3; ++i) EXPECT_NE(nullptr, bubble->GetPiece(i)) << "piece " << i;
    EXPECT_NE(UI_BUBBLE_NO_ARROW, bubble->GetArrow());
    // The hint sits above the send button, which stays uncovered.
    const CRect hint = ScreenRectOf(bubble);
    const CRect send = ScreenRectOf(menu->FindInPages("//chat_root//chat_send_button"));
    // Screen y grows downwards, so a bottom edge at or above the button's top means no overlap.
    // The next two checks make sure that the hint is over the button and not off to one side.
    EXPECT_LE(hint.bottom, send.top);
    EXPECT_LT(hint.left, send.right);
    EXPECT_GT(hint.right, send.left);
    // The login's welcome toast would cover the page's bottom.
    for (CQuorToastNotification* toast = app->GetToast(); toast && toast->IsShowing();)
        toast->Update(100.0f);
    const std::vector<uint32_t> frame = Capture("chat_send_hint.png");
    // The frame is drawn: light inside its border, beside the text, over the dark backlog.
    ASSERT_EQ((size_t)kWidth * kHeight, frame.size());
    // Samples halfway down the bubble and 20 pixels in from its left edge, clear of the border.
    // For a bubble from 300 to 340 with its left at 100 that is row 320, column 120.
    const uint32_t inside = frame[(size_t)(hint.top + hint.bottom) / 2 * kWidth + hint.left + 20];
    // Looks at the three low bytes and leaves out the top one; each must be above 208. As all
    // three have the same bound, the order of the colour channels does not matter.
    for (int shift : {0, 8, 16}) EXPECT_GT((inside >> shift) & 0xFFu, 0xD0u) << std::hex << inside;
    CTextWidget::Cast(field)->SetText(Wide("hi"));
    menu->RunAction("chat_send", field);
    EXPECT_FALSE(bubble->IsVisible());
    // The same action that showed the hint before must now do nothing.
    menu->RunAction("chat_textfield_changed", field);
    EXPECT_FALSE(bubble->IsVisible()) << "not after a message was sent";
}

// The card offers its player the controls their flags allow, and the own card none that act
// on a player: nobody invites, follows, gifts, reports or blocks themselves.
TEST_F(ChatDisplay, TheOwnCardOffersNothingToDoToOneself)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    Frames(5);
    CExpandable* card = CExpandable::Cast(menu->FindInPages("//chat_root//chat_expand_item"));
    ASSERT_NE(nullptr, card);
    const char* controls[] = {"player_status", "player_invite_button", "button_follow",
                              "button_gift",   "button-report",        "arrow"};
    // The flags are the same kind as in the avatar records. For another player, 0x1 offers invite
    // and follow but no gift, and 0x10 the reverse.
    const struct {
        const char* name;
        bool own;
        int flags;
        bool shown[6]; // in the order of controls
    } cases[] = {
        {"another player", false, 0x1, {true, true, true, false, true, true}},
        {"a followed player", false, 0x10, {false, false, false, true, true, true}},
        {"oneself", true, 0x1, {true, false, false, false, false, false}},
        {"oneself, followed", true, 0x11, {true, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQuorPlayerListItem player;
        player.id = c.own ? ownId : kPeerId;
        player.name = Wide(c.own ? ownName.c_str() : "Peer");
        player.flags = c.flags;
        // Each case's record in the item it is shown from.
        ASSERT_NO_FATAL_FAILURE(OpenCard(player));
        for (size_t i = 0; i < std::size(controls); ++i) {
            CWidget* control = card->FindChild(Wide(controls[i]), -1);
            ASSERT_NE(nullptr, control) << controls[i];
            // Compared with 1 to turn the integer answer into a bool that can be matched with the
            // table.
            EXPECT_EQ(c.shown[i], control->IsVisible() == 1) << controls[i];
        }
        Frames(20);
        if (c.own && c.flags == 0x1) Capture("chat_card_own.png");
        if (!c.own && c.flags == 0x1) Capture("chat_card_other.png");
    }
}

// The welcome greets a room that nobody has left: not after a player left it, nor once the
// room is gone.
TEST_F(ChatDisplay, TheWelcomeComesOnlyBeforeAnyoneLeft)
{
    const std::string welcome = "Welcome to the game room! Say hello to your opponent.";
    const struct {
        const char* name;
        int before; // a kind fed before the avatars come, -1 none, 99 the room left
        bool welcomed;
    } cases[] = {
        {"a fresh room", -1, true},
        {"the opponent left the match", 5, false},
        {"the opponent left the room", 1, false},
        {"the room is gone", 99, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(EnterRoom());
        if (c.before == 99)
            menu->Chat().OnRoomLeft();
        else if (c.before >= 0)
            Feed(c.before, 1, kPeerId, "");
        // Counted after the entry above, which may add a line of its own, such as "Peer left the
        // match." Only what the avatars bring is measured.
        const int before = menu->Chat().GetChatLines().Count();
        CQuorPlayerListItem player;
        player.id = kPeerId;
        player.name = Wide("Peer");
        menu->Chat().OnChatAvatarsReply(256, 0, 2, &player, nullptr, 0);
        const CQuorChatLineArray& lines = menu->Chat().GetChatLines();
        // The count is tested first, so the line is read only when it exists.
        const bool added = lines.Count() == before + 1 && Narrow(lines.At(before).text) == welcome;
        EXPECT_EQ(c.welcomed, added);
        // When no welcome is due, added is also false for a line with another text. The count
        // makes sure that there is no new line at all.
        if (!c.welcomed) {
            EXPECT_EQ(before, lines.Count());
        }
    }
}

// From the release to the click the rematch button keeps its label readable on its face:
// most of the button is the face's colour, and the label's light pixels are there.
TEST_F(ChatDisplay, ThePressedRematchButtonKeepsItsLabelReadable)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    menu->Chat().UpdateChatButtons(1);
    for (CQuorToastNotification* toast = app->GetToast(); toast && toast->IsShowing();)
        toast->Update(100.0f);
    CToggleButton* rematch = CToggleButton::Cast(menu->FindInPages("//chat_root//rematch-button"));
    ASSERT_NE(nullptr, rematch);
    // The button may take some frames to appear after the update above, and its place on the
    // screen is only of use once it is visible.
    ASSERT_TRUE(Run([&] { return rematch->IsVisible() == 1; }));
    Frames(20);
    // A slow frame must not let the click come before the frame is taken.
    rematch->SetClickDelay(5.0f);
    const CRect at = ScreenRectOf(rematch);
    app->OnMouseDown(0, at.CenterX(), at.CenterY());
    Frames(3);
    app->OnMouseUp(0, at.CenterX(), at.CenterY());
    Frames(3);
    const std::vector<uint32_t> frame = Capture("chat_rematch_pressed.png");
    ASSERT_EQ((size_t)kWidth * kHeight, frame.size());
    // The click is still waiting, so the frame was taken between the release and the click, the
    // moment this test is about.
    EXPECT_GT(rematch->GetPendingClick(), 0.0f);
    int light = 0, all = 0;
    // Leaves out 6 pixels on each side so that the border and the corners do not count.
    for (int y = at.top + 6; y < at.bottom - 6; ++y)
        for (int x = at.left + 6; x < at.right - 6; ++x, ++all) {
            const uint32_t c = frame[(size_t)y * kWidth + x];
            bool pale = true;
            // A pixel is pale only when all three colour bytes are above 216, so a strong colour
            // with one bright channel does not count.
            for (int shift : {0, 8, 16}) pale = pale && ((c >> shift) & 0xFFu) > 0xD8u;
            light += pale;
        }
    ASSERT_GT(all, 0);
    // The share is a whole percentage, rounded down: 300 light pixels of 1200 give 25. The label
    // alone has to lie between 3 and 34; a pale face goes above that and a missing label falls
    // below.
    EXPECT_LT(light * 100 / all, 35) << "the face went pale under its label";
    EXPECT_GT(light * 100 / all, 2) << "no label drawn";
}

// Each figure on the card is named by a label on its row, to its left.
TEST_F(ChatDisplay, EveryFigureOnTheCardHasItsLabel)
{
    ASSERT_NO_FATAL_FAILURE(EnterRoom());
    menu->Chat().ShowRoomChat(0);
    Frames(5);
    CQuorPlayerListItem player;
    player.id = kPeerId;
    player.name = Wide("Peer");
    player.flags = 0x1;
    // The card joins the two counts into one figure, expected as "4/9" at the end.
    player.followers = 4;
    player.followers2 = 9;
    ASSERT_NO_FATAL_FAILURE(OpenCard(player));
    Frames(20);
    CWidget* card = menu->FindInPages("//chat_root//chat_expand_item");
    ASSERT_NE(nullptr, card);
    std::vector<CTextWidget*> texts;
    // The lambda calls itself, which needs a named std::function. Returning at a hidden widget
    // leaves out everything below it, so only labels that can be seen count.
    std::function<void(CWidget*)> collect = [&](CWidget* w) {
        if (!w || !w->IsVisible()) return;
        // A label names its language text; a figure has its text set.
        CTextWidget* t = CTextWidget::Cast(w);
        if (t && (!t->GetText().IsEmpty() || t->GetTextId() >= 0)) texts.push_back(t);
        for (int i = 0; i < w->GetChildren().Count(); ++i) collect(w->GetChildren().At(i));
    };
    collect(card);
    for (const char* figure : {"player_rank", "player_score", "player_followers"}) {
        SCOPED_TRACE(figure);
        CTextWidget* value = CTextWidget::Cast(card->FindChild(Wide(figure), -1));
        ASSERT_NE(nullptr, value);
        ASSERT_TRUE(value->IsVisible());
        const CRect at = ScreenRectOf(value);
        bool labelled = false;
        // A label counts when it ends at or before the figure's left edge and its height spans the
        // figure's middle. For a figure at left 200 with its middle at 50, a text ending at 190
        // and reaching from 40 to 60 fits.
        for (CTextWidget* t : texts) {
            const CRect r = ScreenRectOf(t);
            labelled = labelled || (t != value && r.right <= at.left && r.top < at.CenterY() &&
                                    at.CenterY() < r.bottom);
        }
        EXPECT_TRUE(labelled) << "shows " << Narrow(value->GetText()) << " with no label";
    }
    EXPECT_EQ("4/9",
              Narrow(CTextWidget::Cast(card->FindChild(Wide("player_followers"), -1))->GetText()));
    Capture("chat_card_labelled.png");
}

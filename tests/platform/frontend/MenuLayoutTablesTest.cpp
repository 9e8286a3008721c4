// The menu's layout with one widget taken out, made from the real layout files: each widget
// the menu state needs missing gives 8 from Enter, the optional ones leave it loading.
#include "tests/platform/frontend/HeadlessMenuFixture.h"

#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/PieWidget.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace headless_menu;

namespace {
// The text with the element named `name` and everything inside it removed; unchanged when
// no such element is there.
std::string WithoutElement(const std::string& xml, const std::string& name)
{
    const size_t start = xml.find("<element name=\"" + name + "\"");
    if (start == std::string::npos) return xml;
    size_t at = start;
    int depth = 0;
    while (at < xml.size()) {
        const size_t open = xml.find("<element", at + (at == start ? 0 : 1));
        const size_t close = xml.find("</element>", at);
        if (open != std::string::npos && (close == std::string::npos || open < close)) {
            const size_t end = xml.find('>', open);
            if (end == std::string::npos) break;
            if (xml[end - 1] != '/')
                ++depth;
            else if (depth == 0)
                return xml.substr(0, start) + xml.substr(end + 1);
            at = end;
            continue;
        }
        if (close == std::string::npos) break;
        if (--depth == 0) return xml.substr(0, start) + xml.substr(close + 10);
        at = close + 1;
    }
    return xml;
}

class MenuLayoutTables : public MenuTest {};

// The real layout pack with the two boxes that cover the game added to the menu's area
// (hidden, as a layout would have them), into the folder's quorlayouts.tvp.
bool MakeLayoutPackWithBoxes(const std::string& folder)
{
    const fs::path source = fs::path(THORNET_SOURCE_DIR) / "content" / "quorlayouts";
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& file : fs::directory_iterator(source)) {
        if (file.path().extension() != ".xml") continue;
        const std::string name = file.path().filename().string();
        std::ifstream in(file.path(), std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(in)), {});
        const std::string area = "<area name=\"menu_area\"";
        const size_t start = xml.find(area);
        const size_t at = start == std::string::npos ? start : xml.find('>', start);
        if (at != std::string::npos)
            xml.insert(at + 1, "<element name=\"dialog_box\" display=\"0\"><size w=\"1\" h=\"1\"/>"
                               "</element>"
                               "<element name=\"confirm_box\" display=\"0\"><size w=\"1\" h=\"1\"/>"
                               "</element>");
        WriteScratch(folder + "/" + name, xml);
        entries.push_back({"quorlayouts/" + name, folder + "/" + name});
    }
    return MakePack(folder + "/quorlayouts.tvp", entries);
}
} // namespace

TEST_F(MenuLayoutTables, EachRequiredWidgetMissingGives8AndOptionalOnesStillLoad)
{
    struct Case {
        const char* missing; // an element name, or a file left out of the pack
        int entered;
    };
    const Case cases[] = {
        {"menu_root", TE_ERR_NOT_FOUND},
        {"quor_button_root", TE_ERR_NOT_FOUND},
        {"quor_button", TE_ERR_NOT_FOUND},
        {"shop_page_list", TE_ERR_NOT_FOUND},
        {"my_items_page_list", TE_ERR_NOT_FOUND},
        {"menu_root.xml", TE_ERR_NOT_FOUND},
        {"chat-notifier", 1},
        {"bubble_join", 1},
        {"bubble_return_game", 1},
        {"bubble_chat_submit", 1},
    };
    const fs::path source = fs::path(THORNET_SOURCE_DIR) / "content" / "quorlayouts";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        TearDown();
        log.clear();
        fs::remove_all(fs::path(ScratchPath(".Thornet")));
        MakeMenuFolder("tables", {"quorlayouts.tvp"});
        std::vector<std::pair<std::string, std::string>> entries;
        bool removed = false;
        for (const auto& file : fs::directory_iterator(source)) {
            if (file.path().extension() != ".xml") continue;
            const std::string name = file.path().filename().string();
            if (name == c.missing) {
                removed = true;
                continue;
            }
            std::ifstream in(file.path(), std::ios::binary);
            const std::string xml((std::istreambuf_iterator<char>(in)), {});
            const std::string cut = WithoutElement(xml, c.missing);
            removed = removed || cut != xml;
            WriteScratch("tables/" + name, cut);
            entries.push_back({"quorlayouts/" + name, "tables/" + name});
        }
        // The optional widgets may not be in the layout yet; the required ones must be.
        if (c.entered != 1) {
            EXPECT_TRUE(removed) << "nothing to take out";
        }
        ASSERT_TRUE(MakePack("tables/quorlayouts.tvp", entries));
        ASSERT_NO_FATAL_FAILURE(MakeApplication("tables", 2));
        EXPECT_EQ(c.entered, EnterMenuOffStack());
        EXPECT_EQ(c.entered == 1, menu->GetTree() != nullptr);
    }
}

TEST_F(MenuLayoutTables, InputReachesTheGameOnlyWhereNoPageDialogOrWidgetTakesIt)
{
    MakeMenuFolder("routing", {"quorlayouts.tvp"});
    ASSERT_TRUE(MakeLayoutPackWithBoxes("routing"));
    ASSERT_NO_FATAL_FAILURE(MakeApplication("routing", 2));
    ASSERT_EQ(1, EnterMenu());
    menu->HideLoadingDialog();
    CWidget* box = menu->GetTree()->FindChild(CTorvelString("dialog_box"), -1);
    ASSERT_NE(nullptr, box);
    enum Cover { kNothing, kPages, kDialog };
    struct Case {
        Cover cover;
        bool reaches;
    };
    // (5, 240) lies on no widget while the pages are closed.
    for (const Case& c : {Case{kNothing, true}, Case{kPages, false}, Case{kDialog, false}}) {
        SCOPED_TRACE(c.cover);
        menu->SetMenuOpen(c.cover == kPages);
        box->SetVisible(c.cover == kDialog);
        ASSERT_EQ(c.cover != kNothing, menu->IsOverlayVisible() != 0);
        log.clear();
        EXPECT_EQ(1, menu->OnPointerDown(0, 5, 240));
        EXPECT_EQ(1, menu->OnPointerMove(0, 6, 240));
        EXPECT_EQ(1, menu->OnPointerUp(0, 6, 240));
        EXPECT_EQ(1, menu->OnWheel(1, 6, 240));
        EXPECT_EQ(1, menu->OnChar('a'));
        EXPECT_EQ(1, menu->OnKeyDown(42));
        const Log all = {"game.down",  "game.move", "game.up",
                         "game.wheel", "game.char", "game.key"};
        EXPECT_EQ(c.reaches ? all : Log{}, log);
    }
    // After a rebuild the new tree's boxes cover the game, never the freed ones.
    box->SetVisible(0);
    menu->SetMenuOpen(0);
    menu->ReloadLayout();
    menu->SetMenuOpen(0);
    EXPECT_EQ(0, menu->IsOverlayVisible());
    CWidget* confirm = menu->GetTree()->FindChild(CTorvelString("confirm_box"), -1);
    ASSERT_NE(nullptr, confirm);
    confirm->SetVisible(1);
    EXPECT_EQ(1, menu->IsOverlayVisible());
    confirm->SetVisible(0);
    box = menu->GetTree()->FindChild(CTorvelString("dialog_box"), -1);
    ASSERT_NE(nullptr, box);
    // A press the Quor button takes never reaches the game.
    box->SetVisible(0);
    menu->SetMenuOpen(0);
    menu->GetQuorButtonRoot()->SetVisible(1);
    CRect at;
    menu->GetQuorButtonRect(at);
    const CRect root = menu->GetQuorButtonRoot()->GetRect();
    log.clear();
    menu->OnPointerDown(0, root.left + at.left + at.Width() / 2,
                        root.top + at.top + at.GetHeight() / 2);
    EXPECT_EQ(Log{}, log);
}

// The Quor button shows the game's turn clock while the pages are open and a turn runs, its
// picture otherwise; after a rebuild the new tree's widgets do, never the freed ones.
TEST_F(MenuLayoutTables, TheQuorButtonShowsTheTurnClockOfTheTreeBuiltLast)
{
    MakeMenuFolder("turn_clock");
    ASSERT_NO_FATAL_FAILURE(MakeApplication("turn_clock", 2));
    ASSERT_EQ(1, EnterMenu());
    menu->HideLoadingDialog();
    struct Case {
        bool open;
        float timer;
        bool clock;
    };
    const Case cases[] = {
        {true, 0.25f, true}, {true, 0.0f, false}, {false, 0.5f, false}, {true, 0.75f, true}};
    for (int build = 0; build < 2; ++build) {
        if (build == 1) menu->ReloadLayout();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "build " << build << " open " << c.open << " timer " << c.timer);
            menu->SetMenuOpen(c.open);
            game->timer = c.timer;
            menu->Update(0.0f);
            CWidget* button = menu->GetQuorButton();
            ASSERT_NE(nullptr, button);
            CWidget* image = button->FindChild(CTorvelString("quor-image"), -1);
            CWidget* timer = button->FindChild(CTorvelString("quor-timer"), -1);
            ASSERT_NE(nullptr, image);
            ASSERT_NE(nullptr, timer);
            CPieWidget* pie =
                CPieWidget::Cast(timer->FindChild(CTorvelString("quor-turn-clock"), -1));
            ASSERT_NE(nullptr, pie);
            EXPECT_EQ(c.clock, timer->IsVisible() != 0);
            EXPECT_EQ(!c.clock, image->IsVisible() != 0);
            if (c.clock) {
                EXPECT_FLOAT_EQ(c.timer * 6.2831855f, pie->GetAngle());
            }
        }
    }
}

// The rooms together register every listed name and nothing else, each also under "app:".
TEST(MenuActions, TheRoomsRegisterExactlyTheListedNames)
{
    CQuorMenuState menu;
    UIActionRegistry registry;
    menu.RegisterActions(registry);
    EXPECT_EQ(2 * CQuorMenuState::GetActionCount(), registry.Count()) << "a name twice or extra";
    for (int i = 0; i < CQuorMenuState::GetActionCount(); ++i) {
        const std::string name = CQuorMenuState::GetActionName(i);
        EXPECT_TRUE(registry.Lookup(CTorvelString(name.c_str())).IsSet()) << name;
        EXPECT_TRUE(registry.Lookup(CTorvelString(("app:" + name).c_str())).IsSet()) << name;
    }
}

// Each named action is reachable from some layout, except those whose handler does nothing
// and those whose page the layout does not have.
TEST_F(MenuLayoutTables, EveryActionIsBoundByALayoutButTheNamedExceptions)
{
    const std::set<std::string> unbound = {
        // they do nothing
        "action_player_buddy", "action_player_rival", "action_accept_buddy", "action_reject_buddy",
        "cancel_buy_gift_confirm",
        // the withdrawal box and the gift confirmation are not pages of the layout; the
        // waiting page's cancel withdraws through "dialog_close", the one confirmation
        // page serves both cases through the shared handlers
        "dialog_button", "show_confirm_buy_gift_dialog", "ok_buy_gift_confirm"};
    std::string all;
    const fs::path source = fs::path(THORNET_SOURCE_DIR) / "content" / "quorlayouts";
    for (const auto& file : fs::directory_iterator(source)) {
        if (file.path().extension() != ".xml") continue;
        std::ifstream in(file.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(131, CQuorMenuState::GetActionCount());
    for (int i = 0; i < CQuorMenuState::GetActionCount(); ++i) {
        const std::string name = CQuorMenuState::GetActionName(i);
        const bool bound = all.find("action=\"" + name + "\"") != std::string::npos;
        EXPECT_EQ(unbound.count(name) == 0, bound) << name;
    }
}

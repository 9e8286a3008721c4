// The menu state over the real layout, without a window, fed lobby events and replies built
// from the input: data-pack lists and chunks, chat entries, player, shop, challenge, result,
// achievement, tournament and picture replies, frames of any length, taps, keys and pages.
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/network/QuorChatEntry.h"
#include "tests/support/standin/StandInGame.h"

#include <cstdint>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// A lobby event handed to every listener of the menu, as the application's lobby router does.
template <class... Parameters, class... Arguments>
void Hand(CQuorMenuState* menu, void (IQuorLobbyEvents::*event)(Parameters...),
          Arguments&&... arguments)
{
    // The arguments go on as plain lvalues, not forwarded, because several listeners get the same
    // ones: forwarding would let the first listener move a list or text away from the next. The
    // count is read again on each pass, so the index stays below the current count if a listener
    // changes the set during the event.
    for (int i = 0; i < menu->GetLobbyListenerCount(); ++i)
        (menu->GetLobbyListener(i)->*event)(arguments...);
}
// A small screen: the layout scales to it and each software frame costs less.
constexpr int kWidth = 320;
constexpr int kHeight = 192;
// Caps the events taken from one input, so that a long input cannot make a single run arbitrarily
// slow.
constexpr int kMaxSteps = 64;
constexpr int kMaxText = 96;
// Used as a modulus, so a list gets 0 to 5 entries, never 6; the empty list is a case of its own.
constexpr int kMaxItems = 6;

// The input read front to back; past its end every read gives zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    int Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Low three bits of the first byte choose the form. 0 gives -1 to -32 (byte 16 gives -3), 1
    // takes four more bytes for a full-width value, and the other six give 0 to 31 (byte 42 gives
    // 5).
    int Int()
    {
        const int b = Byte();
        // Mostly small numbers, now and then extremes.
        switch (b & 7) {
        case 0: return -1 - (b >> 3);
        case 1: return (Byte() << 24) | (Byte() << 16) | (Byte() << 8) | Byte();
        default: return b >> 3;
        }
    }
    std::string Bytes(int limit)
    {
        // The first byte gives the length, wrapped into 0 to limit: with a limit of 96, byte 200
        // asks for 200 % 97 = 6 bytes. With 255 every length byte stands for itself.
        const int n = Byte() % (limit + 1);
        std::string out;
        // Stopping at the end of the input keeps the result short; without the Done() test, Byte()
        // would pad it with zeros up to n.
        for (int i = 0; i < n && !Done(); ++i) out.push_back(static_cast<char>(Byte()));
        return out;
    }
    CTorvelString Text()
    {
        const std::string bytes = Bytes(kMaxText);
        CTorvelString out;
        // The length is passed on because the bytes may hold zeros, and nothing here makes them
        // valid UTF-8.
        out.AssignUtf8(bytes.c_str(), static_cast<int>(bytes.size()));
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The platform without a window: it draws into a surface of its own.
class CFuzzApplication : public CQuorHallixApplication {
public:
    CFuzzApplication()
    {
        // The surface takes this object as its graphics host and is created before InitPlatform
        // runs, so GetGraphicsContext() has a target to give from the start.
        TorvelSurfaceDesc desc{kWidth, kHeight, 0, 6, 0, 0};
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)m_screen.Create(this, &desc);
    }
    ~CFuzzApplication() override { m_screen.Destroy(); }
    ITorvelGraphicsContext* GetGraphicsContext() override { return &m_screen; }
    void MarkCreated() { m_createdPlatform = 1; }

private:
    // Destroyed in this class's destructor, before the base class is torn down; CPlatform
    // therefore calls OnClose() first, while the screen still exists.
    CTorvelSurface m_screen;
};

// Case 8 of Feed picks from these by std::size, so an added entry is reached without another
// change. It does, however, change which page an existing input selects.
const char* const kPages[] = {
    "loginscreen_root", "startscreen_root", "settings_root",  "chat_root",          "players_root",
    "shop_root",        "me_root",          "loading_dialog", "challenge_received", ":back",
    ":back#3",          "no_such_page"};

std::string PackFolder()
{
#ifdef THORNET_PACK_DIR
    return THORNET_PACK_DIR;
#else
    // Relative to the working directory, so without the macro the place the process is started
    // from matters.
    return "bin";
#endif
}

// Turns the input into at most kMaxSteps menu calls. Each step takes one byte to choose a case,
// and the case then reads what it needs from the same reader. Inserting, removing or reordering
// reads shifts the meaning of all later bytes, so saved inputs would replay differently.
void Feed(CFuzzApplication& app, CQuorMenuState* menu, Reader& in)
{
    for (int step = 0; step < kMaxSteps && !in.Done(); ++step) {
        // 0 to 22 have their own case and 23 falls to the default: byte 47 gives 47 % 24 = 23, the
        // picture event. A new case needs a larger modulus too, or it takes over the default's
        // only value.
        switch (in.Byte() % 24) {
        case 0: {
            CQuorItemDataArray packs;
            const int n = in.Byte() % kMaxItems;
            for (int i = 0; i < n; ++i) {
                CQuorItemData item;
                // The narrow ranges make repeats likely: pack ids are 0 to 3 here and 0 to 4 for
                // chunks, so many chunks name a pack announced earlier, while id 4 is one this
                // list can never contain.
                item.packId = in.Byte() % 4;
                item.version = in.Byte() % 3;
                for (uint8_t& b : item.md5) b = static_cast<uint8_t>(in.Byte());
                // Half of the sizes are multiples of 64 up to 16320, the same grid the chunk
                // offsets use below, so that offsets and sizes can meet exactly; the others come
                // from Int() and may be negative or huge.
                item.size = in.Byte() % 2 ? in.Int() : in.Byte() * 64;
                // Writing at index Count() appends; the other lists below are filled in the same
                // way.
                packs.SetAt(packs.Count(), item);
            }
            Hand(menu, &IQuorLobbyEvents::OnDataFileList, packs);
            break;
        }
        case 1: {
            const int id = in.Byte() % 5;
            const int offset = in.Byte() % 2 ? in.Int() : in.Byte() * 64;
            const std::string bytes = in.Bytes(255);
            // The pointer leads into the local string, so the chunk is valid only until the event
            // returns.
            Hand(menu, &IQuorLobbyEvents::OnDataFileChunk, id, offset, bytes.data(),
                 static_cast<int>(bytes.size()), in.Int());
            break;
        }
        // Steps from 0 to 63.75, so a zero step and a very long one are both tried.
        case 2: menu->Update(static_cast<float>(in.Byte()) * 0.25f); break;
        case 3: {
            // Scaling by 256 keeps the tap on the screen: byte 255 gives x = 318 of 320 and y =
            // 191 of 192.
            const int x = in.Byte() * kWidth / 256, y = in.Byte() * kHeight / 256;
            menu->OnPointerDown(0, x, y);
            // The update between press and release gives the menu a frame with the pointer held;
            // the one after the release lets it act on the finished tap before the next event.
            menu->Update(0.2f);
            menu->OnPointerUp(0, x, y);
            menu->Update(0.2f);
            break;
        }
        case 4: menu->OnKeyDown(in.Byte()); break;
        case 5: menu->OnChar(in.Byte()); break;
        case 6: menu->OnConnectionState(in.Byte() % 6); break;
        case 7:
            Hand(menu, &IQuorLobbyEvents::OnPlayerListStatus, in.Int(), in.Int(), in.Int());
            break;
        case 8:
            menu->ShowPage(CTorvelString(kPages[in.Byte() % std::size(kPages)]), in.Byte() & 1);
            break;
        case 9: {
            // Lives only for this step; the room view gets its address, not an object of its own.
            CQuorChatEntry entry;
            entry.kind = in.Byte() % 7;
            entry.text = in.Text();
            entry.playerId = in.Int();
            if (in.Byte() & 1)
                menu->GetRoomView()->OnChatMessage(&entry, in.Byte() & 1);
            else
                menu->GetRoomView()->OnChatEntry(&entry, in.Byte() & 1);
            break;
        }
        case 10:
            if (in.Byte() & 1)
                menu->GetRoomView()->OnRoomEntered();
            else
                menu->GetRoomView()->OnRoomLeft();
            break;
        // 256 is offered on its own because Int() gives it only through the four-byte form, which
        // a random input would seldom hit.
        case 11: menu->GetRoomView()->OnGameSocketState(in.Byte() & 1 ? 256 : in.Int()); break;
        case 12: {
            // Read into locals first: C++ leaves the order in which call arguments are evaluated
            // open, while separate declarators are read in sequence, which keeps an input's
            // meaning the same under every compiler.
            const int id = in.Int(), kind = in.Int(), value = in.Int();
            const CTorvelString a = in.Text(), b = in.Text();
            Hand(menu, &IQuorLobbyEvents::UpdatePlayerItem, id, kind, value, a, b);
            break;
        }
        case 13: {
            CQuorMatchResult result;
            for (int& v : result.values) v = in.Int();
            result.text = in.Text();
            for (int& v : result.date) v = in.Int();
            Hand(menu, &IQuorLobbyEvents::SetResult, in.Int(), result);
            break;
        }
        case 14: {
            const int id = in.Int();
            const CTorvelString name = in.Text(), text = in.Text();
            // Both are read before the branch, so they use up input for an answer too, although
            // OnChallengeAnswer gets a further Int() instead.
            const int rank = in.Int(), score = in.Int();
            if (in.Byte() & 1)
                Hand(menu, &IQuorLobbyEvents::OnChallengeReceived, id, name, text, rank, score);
            else
                Hand(menu, &IQuorLobbyEvents::OnChallengeAnswer, id, name, text, in.Int());
            break;
        }
        case 15: {
            const int id = in.Int();
            const std::string bytes = in.Bytes(255);
            if (in.Byte() & 1)
                Hand(menu, &IQuorLobbyEvents::OnChallengerAvatar, id, bytes.data(),
                     static_cast<int>(bytes.size()));
            else
                Hand(menu, &IQuorLobbyEvents::OnShopItemIcon, id, in.Int(), bytes.data(),
                     static_cast<int>(bytes.size()));
            break;
        }
        case 16: Hand(menu, &IQuorLobbyEvents::OnRoomClosed, in.Int()); break;
        case 17: Hand(menu, &IQuorLobbyEvents::OnCoinsChanged, in.Int()); break;
        case 18: {
            CQuorShopGroupArray groups;
            const int n = in.Byte() % kMaxItems;
            for (int i = 0; i < n; ++i) {
                CQuorShopGroupData g;
                g.id = in.Int();
                g.name = in.Text();
                g.type = in.Int();
                for (int& v : g.values) v = in.Int();
                groups.SetAt(groups.Count(), g);
            }
            Hand(menu, &IQuorLobbyEvents::OnShopGroups, in.Int(), groups);
            break;
        }
        case 19: {
            CQuorShopItemDataArray items;
            const int n = in.Byte() % kMaxItems;
            for (int i = 0; i < n; ++i) {
                CQuorShopItemData s;
                s.id = in.Int();
                s.name = in.Text();
                s.shortDescription = in.Text();
                s.fullDescription = in.Text();
                // The order of this list is the order in which the nine numbers are taken from the
                // input.
                for (int* v : {&s.price, &s.giftPrice, &s.refillPrice, &s.groupId, &s.value8,
                               &s.amount, &s.value10, &s.state, &s.value12})
                    *v = in.Int();
                s.text13 = in.Text();
                s.value14 = in.Int();
                items.SetAt(items.Count(), s);
            }
            const int kind = in.Int(), first = in.Int();
            if (in.Byte() & 1)
                Hand(menu, &IQuorLobbyEvents::OnItemList, kind, first, items);
            else
                Hand(menu, &IQuorLobbyEvents::OnPlayerGiftItems, kind, in.Text(), items);
            break;
        }
        case 20: {
            // All four replies below start with these three values; only the options list and the
            // item state read more.
            const int a = in.Int(), b = in.Int();
            const CTorvelString text = in.Text();
            switch (in.Byte() % 4) {
            case 0: {
                CQuorBuyItemPlayerInfoArray options;
                const int n = in.Byte() % kMaxItems;
                for (int i = 0; i < n; ++i) {
                    CQuorBuyItemPlayerInfo o;
                    o.type = in.Int();
                    o.text = in.Text();
                    o.text2 = in.Text();
                    options.SetAt(options.Count(), o);
                }
                Hand(menu, &IQuorLobbyEvents::OnBuyItemOptions, a, b, text, options);
                break;
            }
            case 1: Hand(menu, &IQuorLobbyEvents::OnConfirmBuyItemResponse, a, b, text); break;
            case 2:
                Hand(menu, &IQuorLobbyEvents::OnUpdateItemStateResponse, a, b, text, in.Int());
                break;
            default:
                Hand(menu, &IQuorLobbyEvents::OnConfirmBuyPlayerItemsResponse, a, b, text);
                break;
            }
            break;
        }
        case 21: {
            CQuorAchievementInfoArray list;
            const int n = in.Byte() % kMaxItems;
            for (int i = 0; i < n; ++i) {
                CQuorAchievementInfo info;
                for (int& v : info.values) v = in.Int();
                info.title = in.Text();
                for (CTorvelString& t : info.texts) t = in.Text();
                list.SetAt(list.Count(), info);
            }
            const int a = in.Int(), b = in.Int(), c = in.Int();
            Hand(menu, &IQuorLobbyEvents::OnAchievementList, a, b, c, list, in.Int());
            break;
        }
        case 22: {
            CTorvelStringArray names;
            CQuorTournamentScoresArray scores;
            const int n = in.Byte() % kMaxItems;
            for (int i = 0; i < n; ++i) names.SetAt(names.Count(), in.Text());
            const int m = in.Byte() % kMaxItems;
            for (int i = 0; i < m; ++i) {
                CQuorUserTournamentScores s;
                s.playerId = in.Int();
                // Each entry points to a heap array, which stays allocated until
                // FreeTournamentScores runs below.
                s.scores = new CTorvelIntArray;
                const int k = in.Byte() % kMaxItems;
                for (int j = 0; j < k; ++j) s.scores->SetAt(s.scores->Count(), in.Int());
                scores.SetAt(scores.Count(), s);
            }
            Hand(menu, &IQuorLobbyEvents::OnTournamentScores, names, scores, in.Int());
            // Must follow the event, since listeners reach the scores through the entries'
            // pointers; leaving it out would leak on every such step.
            FreeTournamentScores(scores);
            break;
        }
        default: {
            const CTorvelString key = in.Text();
            const std::string bytes = in.Bytes(255);
            const CTorvelString link = in.Text(), label = in.Text(), text = in.Text();
            Hand(menu, &IQuorLobbyEvents::OnImageAndLink, key, static_cast<int>(bytes.size()),
                 bytes.data(), link, label, text);
            break;
        }
        }
    }
    // Runs for an empty input as well. This is the one place where Feed asks for drawing itself,
    // so whatever state the events left is rendered once.
    menu->Update(0.1f);
    menu->Render();
    (void)app;
}

} // namespace

// One platform for the process: its packs, language and image caches stay; each input gets
// a new menu state over a new game and an empty per-user folder, so that nothing an earlier
// input stored or downloaded changes what this one does.
struct CPlatform {
    CPlatform()
    {
        // The process id keeps fuzzers running side by side out of each other's folders, which
        // matters because the folder is emptied before every input.
        home = fs::temp_directory_path() / ("menu_lobby_fuzzer." + std::to_string(getpid()));
        fs::create_directories(home);
        // HOME must point to the temporary folder before InitPlatform() runs, or the start could
        // touch the real user's files. The last argument replaces a value already set.
        setenv("HOME", home.c_str(), 1);
        app.SetExeFolder(CTorvelString(PackFolder().c_str()));
        app.SetMenuMaker(&menus);
        ready = app.InitPlatform() == TE_OK;
        app.MarkCreated();
    }
    ~CPlatform()
    {
        // The application closes while its folder still exists. The error code form of remove_all
        // then reports file errors instead of throwing them out of a destructor.
        app.OnClose();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    fs::path home;
    // Declared before app and so destroyed after it: app was given this maker's address.
    CQuorMenuState::Maker menus;
    CFuzzApplication app;
    bool ready = false;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept until the process exits. If its set-up failed, ready stays
    // false and every input returns at once.
    static CPlatform platform;
    if (!platform.ready) return 0;
    // Removes the contents but keeps the folder, which HOME still names. It comes before
    // StartPlatform() so that the new start finds no files from the previous input.
    for (const auto& entry : fs::directory_iterator(platform.home)) fs::remove_all(entry.path());
    CFuzzApplication& app = platform.app;
    app.SetGame(new CStandInGame);
    if (app.StartPlatform() != TE_OK) return 0;
    // The menu state is fetched anew for each input, after the start, because the previous one was
    // removed at the end of its run. The cast gives null if the current state is of another type.
    CQuorMenuState* menu = dynamic_cast<CQuorMenuState*>(app.GetMenuState());
    if (!menu) return 0;
    Reader in(data, size);
    Feed(app, menu, in);
    (void)app.RemoveState(menu); // the input may have closed the menu already
    return 0;
}

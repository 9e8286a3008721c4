#pragma once
// The players page as a guest meets it, under an Xvfb of its own, with the built packs, the
// real session and the loopback test server; and a second player without pages, a bare
// session that logs in first. Shared by the players and the challenges display tests.
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"
#include "server/LobbyFields.h"
#include "server/LobbyMessage.h"
#include "tests/platform/frontend/MenuFixture.h"
#include "tests/support/session/FakeSessionHost.h"
#include "tests/support/session/RecordingSessionObserver.h"
#include "tests/support/standin/StandInGame.h"

#include <iterator>
#include <map>
#include <memory>

namespace players_display {
using namespace menu_fixture;
using LobbyFields::IntOf;
using LobbyFields::IntsOf;

enum Tags {
    kTagMatchRequest = 7,
    kTagMatchWithdraw = 9,
    kTagPlayerList = 19,
    kTagFollow = 21,
    kTagChallengeRequest = 38,
    kTagChallenge = 39,
    kTagChallengeAnswer = 40,
};
constexpr int kListedPlayers = 80;
constexpr int kFirstListedId = 5000;

inline std::string TextIn(CWidget* parent, const char* name)
{
    CTextWidget* text =
        CTextWidget::Cast(parent ? parent->FindChild(CTorvelString(name), -1) : nullptr);
    return text ? Narrow(text->GetText()) : "(none)";
}

class CCountingGame : public CStandInGame {
public:
    void MatchRequestFailed() override { ++failed; }
    int failed = 0;
};

class PlayersDisplay : public MenuFixture {
protected:
    IQuorGameState* MakeGame() override { return game = new CCountingGame; }
    void SetUp() override
    {
        server.SetPlayerGroups({"Online", "Everyone"});
        for (int i = 0; i < kListedPlayers; ++i) {
            CLobbyServer::ListedPlayer p;
            p.id = kFirstListedId + i;
            p.name = "Player" + std::to_string(i);
            p.location = "Town" + std::to_string(i);
            p.comment = "Comment " + std::to_string(i);
            p.group = 1;
            p.wins = i;
            p.ties = 1;
            p.losses = 2;
            p.followers = i;
            p.followers2 = 7;
            server.AddListedPlayer(p);
        }
        MenuFixture::SetUp();
        if (!app) return;
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
        Toasts();
    }

    CQuorNetworkSession* Session() { return Menu() ? Menu()->GetSession() : nullptr; }
    // Lets the replies of what was just sent arrive.
    void Settle() { Frames(30); }
    // Lets what was just sent reach the server, without running the menu's clock.
    void Drain()
    {
        for (int i = 0; i < 30; ++i) server.Poll(10);
    }
    int Handlers(const char* action, CWidget* sender) { return Menu()->RunAction(action, sender); }
    // Every toast shown since the last call, in order.
    std::vector<CQuorToastNotification::Entry> Toasts()
    {
        std::vector<CQuorToastNotification::Entry> out;
        CQuorToastNotification* toast = app->GetToast();
        for (int i = 0; toast && toast->IsShowing() && i < 100; ++i) {
            out.push_back(toast->GetCurrent());
            toast->Update(100.0f);
        }
        return out;
    }
    std::string Text(int number) { return Narrow(Menu()->LanguageText(number)); }
    std::string Formatted(int number, const char* name)
    {
        return Narrow(app->GetLanguage()->Format(number, {CTorvelString(name)}));
    }
    CInfiniteList* List(int follow) { return Menu()->Players().GetPlayerList(follow); }
    CWidget* Item(int follow, int index)
    {
        CQuorItemWidgetMap& items = Menu()->Players().GetPlayerItems(follow);
        const int at = items.Find(index);
        return at < 0 ? nullptr : items.GetAt(at).value;
    }
    const CQuorPlayerListItem* Record(CWidget* item)
    {
        return item ? reinterpret_cast<const CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
    }
    CWidget* In(CWidget* item, const char* name)
    {
        return item ? item->FindChild(CTorvelString(name), -1) : nullptr;
    }
    // Opens the players page and waits until the global list shows its first player.
    void OpenPlayers()
    {
        Menu()->ShowPage(CTorvelString("players_root"), 1);
        Handlers("show_players_root", nullptr);
        ASSERT_TRUE(Run([&] { return Record(Item(0, 0)) != nullptr; })) << Page();
        Settle();
    }
    std::map<int, std::string> LastOf(int tag)
    {
        const std::vector<std::string> all = server.ReceivedOf(tag);
        return all.empty() ? std::map<int, std::string>() : CLobbyServer::FieldsOf(all.back());
    }

    CCountingGame* game = nullptr;
};

// A second player without pages: a bare session that logs in as a guest, driven as the
// front end drives it (owned items, then GameReady once a room opens).
struct CPeer {
    CPeer()
    {
        session = new CQuorNetworkSession;
        EXPECT_EQ(TE_OK, session->Init(&host, &rec));
        rec.Attach(session);
        // The shop's events carry no session.
        rec.onEvent = [this](const std::string& line, CQuorNetworkSession*) {
            if (line == "shopGroups 1024 0") session->RequestShopItems(1024, 100, 0);
            if (line == "shopItems 1024 0 0") session->SendGameReady();
        };
    }
    ~CPeer() { CQuorNetworkSession::Release(session); }
    CFakeSessionHost host;
    CRecordingSessionObserver rec;
    CQuorNetworkSession* session = nullptr;
};

// The players page with that second player logged in first.
class PlayersWithPeer : public PlayersDisplay {
protected:
    void SetUp() override
    {
        PlayersDisplay::SetUp();
        if (!app || IsSkipped() || HasFatalFailure()) return;
        peer = std::make_unique<CPeer>();
        CRecordingSessionObserver& rec = peer->rec;
        ASSERT_EQ(1, peer->session->Connect(CTorvelString("127.0.0.1"), server.LobbyPort(), &rec));
        ASSERT_TRUE(Pump([&] { return rec.Has("status 3"); })) << rec.All();
        ASSERT_EQ(1, peer->session->Login(CTorvelString("guest"), CTorvelString("0"), &rec));
        ASSERT_TRUE(Pump([&] { return rec.Count("loggedIn") == 1; })) << rec.All();
        peerId = peer->session->GetOwnPlayerId();
    }
    // The peer goes before the front end and its server.
    void TearDown() override
    {
        peer.reset();
        PlayersDisplay::TearDown();
    }
    // Frames of the front end with the peer's connection served between them.
    bool Pump(const std::function<bool()>& done)
    {
        return Run([&] {
            peer->host.RunEngines(0.0f);
            return done();
        });
    }

    std::unique_ptr<CPeer> peer;
    int peerId = 0;
};
} // namespace players_display

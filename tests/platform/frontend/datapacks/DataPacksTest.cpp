// Game data packs through the real session and the loopback server, one announced pack per
// case: what is downloaded, in which chunks, what is kept, opened and loaded, and what is
// refused, given up or left alone.
#include "tests/platform/frontend/MenuFixture.h"

#include <cstdio>

using namespace menu_fixture;

namespace {
// The stand-in game, which opens its data packs when told to load its resources.
class CPackGame : public CStandInGame {
public:
    explicit CPackGame(CQuorApplication* application) : m_application(application) {}
    void LoadResources() override
    {
        ++loads;
        opened.clear();
        for (int id : packIds) {
            CTorvelString path;
            if (m_application && m_application->GetDataFileName(id, path) &&
                m_application->GetResourceManager().OpenPack(path, 1, 1) == 1)
                opened.push_back(id);
        }
    }
    int loads = 0;
    std::vector<int> packIds;
    std::vector<int> opened;

private:
    // The test's application, whose resource manager the packs open in.
    CQuorApplication* m_application;
};

// A media pack of a little over two chunks, different for every id.
std::string PackBytes(int id)
{
    std::string data;
    for (int i = 0; i < 40000; ++i) data.push_back(static_cast<char>((i * 31 + id * 7) & 0xFF));
    return CLobbyServer::MakePack({{"data/" + std::to_string(id) + ".bin", data}});
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

enum Local { kNoFile, kSameFile, kLongerFile };
enum Trouble { kNone, kCorrupt, kSilent, kWrongOffset, kUnknownId };

struct Case {
    const char* name;
    int version;
    Local local;
    Trouble trouble;
    bool openBefore; // the old file is open in the resource manager
    bool downloads;  // chunks are asked for
    bool kept;       // the file ends whole and verified
    bool openAfter;  // open in the resource manager after the check
};

class DataPacks : public MenuFixture {
protected:
    IQuorGameState* MakeGame() override { return game = new CPackGame(app); }
    std::string PathOf(int id)
    {
        CTorvelString path;
        EXPECT_EQ(1, Menu()->DataPacks().GetDataFileName(id, path));
        return Narrow(path);
    }
    const CQuorDataFile* Record(int id)
    {
        const CQuorDataFileArray& files = Menu()->DataPacks().GetDataFiles();
        for (int i = 0; i < files.Count(); ++i)
            if (files.At(i).id == id) return &files.At(i);
        return nullptr;
    }
    bool Settled(int id)
    {
        const CQuorDataFile* r = Record(id);
        return r && r->result == 1 && !Menu()->DataPacks().IsDataPackCheckPending() &&
               !Menu()->IsLoading();
    }
    CPackGame* game = nullptr;
};
} // namespace

TEST_F(DataPacks, EachAnnouncedPackIsCheckedDownloadedOrRefusedAsItsCaseSays)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CQuorMenuState* menu = Menu();
    // clang-format off
    const Case cases[] = {
        {"missing",             1, kNoFile,     kNone,        false, true,  true,  true},
        {"present and correct", 1, kSameFile,   kNone,        true,  false, true,  true},
        {"wrong size",          1, kLongerFile, kNone,        true,  true,  true,  true},
        {"corrupt chunk",       1, kNoFile,     kCorrupt,     true,  true,  false, false},
        {"silent server",       1, kNoFile,     kSilent,      false, true,  false, false},
        {"wrong offset",        1, kNoFile,     kWrongOffset, false, true,  false, false},
        {"unknown id",          1, kNoFile,     kUnknownId,   false, true,  false, false},
        {"version 0 not owned", 0, kNoFile,     kNone,        false, false, false, false},
    };
    // clang-format on
    int id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const std::string bytes = PackBytes(id);
        const std::string path = PathOf(id);
        std::remove(path.c_str());
        if (c.local == kSameFile) WriteFile(path, bytes);
        if (c.local == kLongerFile) WriteFile(path, PackBytes(id + 1000) + "x");
        if (c.openBefore) {
            if (c.local == kNoFile) WriteFile(path, PackBytes(id + 2000));
            ASSERT_EQ(1, app->GetResourceManager().OpenPack(CTorvelString(path.c_str()), 1, 1));
        }
        CLobbyServer::DataFile file;
        file.id = id;
        file.version = c.version;
        file.bytes = bytes;
        if (c.trouble == kCorrupt) file.corruptAt = 20000;
        server.ClearDataFiles();
        server.AddDataFile(file);
        server.SetDataSilent(c.trouble == kSilent);
        server.SetDataChunkShift(c.trouble == kUnknownId ? 1000 : 0,
                                 c.trouble == kWrongOffset ? 5 : 0);
        const size_t requestsBefore = server.DataChunkRequests().size();
        game->packIds = {id};
        const int loadsBefore = game->loads;
        menu->DataPacks().SetOwnedItemsComplete(1);
        server.AnnounceDataFiles();

        if (c.trouble == kSilent || c.trouble == kWrongOffset || c.trouble == kUnknownId) {
            ASSERT_TRUE(Run([&] { return server.DataChunkRequests().size() > requestsBefore; }));
            Frames(30);
            ASSERT_NE(nullptr, Record(id));
            EXPECT_EQ(0, Record(id)->result) << "the download waits";
            EXPECT_TRUE(menu->IsLoading()) << "under the loading dialog";
            EXPECT_EQ(0u, ReadFile(path).size()) << "nothing was written";
            EXPECT_EQ(1u, server.DataChunkRequests().size() - requestsBefore);
            // The check keeps the dialog up while it waits, and gives up after 30 s. The frames
            // above already ran on the real clock, several seconds of it on a loaded machine.
            menu->Update(20.0f);
            EXPECT_TRUE(menu->IsLoading());
            menu->Update(10.5f);
        }
        ASSERT_TRUE(Run([&] { return Settled(id); })) << "page " << Page();
        const CQuorDataFile* record = Record(id);
        EXPECT_EQ(c.kept ? 1 : 0, record->state);
        EXPECT_NE("loading_dialog", Page());
        const size_t requests = server.DataChunkRequests().size() - requestsBefore;
        EXPECT_EQ(c.downloads, requests > 0);
        for (size_t i = requestsBefore; i < server.DataChunkRequests().size(); ++i) {
            const CLobbyServer::DataChunkRequest& r = server.DataChunkRequests()[i];
            EXPECT_EQ(id, r.id);
            EXPECT_LE(r.size, CQuorDataPackRoom::kDataChunkSize);
            EXPECT_GT(r.size, 0);
        }
        if (c.kept) {
            EXPECT_EQ(bytes, ReadFile(path));
            if (c.downloads) {
                EXPECT_EQ(3u, requests) << "16384 + 16384 + the rest";
            }
        } else {
            EXPECT_FALSE(fs::exists(path)) << "no damaged or partial file is kept";
        }
        EXPECT_EQ(c.openAfter,
                  app->GetResourceManager().IsPackOpen(CTorvelString(path.c_str())) == 1);
        EXPECT_EQ(loadsBefore + 1, game->loads) << "the game loads once the check is done";
        EXPECT_EQ(c.kept && c.trouble == kNone, game->opened == std::vector<int>{id});
        // Whether it was open is checked above; this only clears the way for the next case.
        (void)app->GetResourceManager().ClosePack(CTorvelString(path.c_str()), 0);
    }
}

TEST_F(DataPacks, AGivenUpPackIsFetchedAgainAtTheNextAnnouncement)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    const int id = 77;
    CLobbyServer::DataFile file;
    file.id = id;
    file.bytes = PackBytes(id);
    server.AddDataFile(file);
    server.SetDataSilent(true);
    server.AnnounceDataFiles();
    ASSERT_TRUE(Run([&] { return !server.DataChunkRequests().empty(); }));
    Menu()->Update(31.0f);
    ASSERT_TRUE(Run([&] { return Settled(id); }));
    EXPECT_EQ(0, Record(id)->state);

    server.SetDataSilent(false);
    server.AnnounceDataFiles();
    ASSERT_TRUE(Run([&] { return Settled(id) && Record(id)->state == 1; }));
    EXPECT_EQ(file.bytes, ReadFile(PathOf(id)));

    // An unchanged announcement of a verified pack reads and fetches nothing.
    const size_t requests = server.DataChunkRequests().size();
    server.AnnounceDataFiles();
    Frames(20);
    EXPECT_TRUE(Settled(id));
    EXPECT_EQ(requests, server.DataChunkRequests().size());
}

// The check's dialog over a page: a page the login's dialog covers (the thanks for a new
// account) comes back open once the pack is in; a page the check covers itself closes.
TEST_F(DataPacks, APageUnderTheLoginsDialogComesBackOpenAfterTheCheck)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CQuorMenuState* menu = Menu();
    const struct {
        const char* name;
        bool loginDialog; // the login's dialog is up when the packs are announced
        bool openAfter;
    } cases[] = {{"under the login's dialog", true, true}, {"the check's own", false, false}};
    int id = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        CLobbyServer::DataFile file;
        file.id = id;
        file.bytes = PackBytes(id);
        server.ClearDataFiles();
        server.AddDataFile(file);
        menu->ShowPage(CTorvelString("loginscreen_thank"), 1);
        ASSERT_EQ("loginscreen_thank", Page());
        if (c.loginDialog) menu->ShowLoadingDialog(CTorvelString("title"), CTorvelString("text"));
        const size_t requests = server.DataChunkRequests().size();
        server.AnnounceDataFiles();
        ASSERT_TRUE(Run([&] { return server.DataChunkRequests().size() > requests; }));
        ASSERT_TRUE(Run([&] { return Settled(id); })) << "page " << Page();
        EXPECT_EQ(1, Record(id)->state);
        EXPECT_EQ("loginscreen_thank", Page());
        EXPECT_EQ(c.openAfter, menu->IsOverlayVisible() == 1);
        menu->SetMenuOpen(0);
    }
}

TEST_F(DataPacks, APackAnnouncedBeyondTheCapIsNeverFetched)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CLobbyServer::DataFile file;
    file.id = 78;
    file.bytes = PackBytes(file.id);
    file.announcedSize = 0x7FFFFFFF;
    server.AddDataFile(file);
    server.AnnounceDataFiles();
    ASSERT_TRUE(Run([&] { return Settled(file.id); })) << Page();
    EXPECT_EQ(0, Record(file.id)->state);
    EXPECT_TRUE(server.DataChunkRequests().empty()) << "nothing is asked for";
    EXPECT_FALSE(fs::exists(PathOf(file.id)));
}

TEST_F(DataPacks, AVersion0PackNotOwnedIsSkippedButAFileThatAppearsIsStillDigested)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    const int id = 88;
    CLobbyServer::DataFile file;
    file.id = id;
    file.version = 0;
    file.bytes = PackBytes(id);
    server.AddDataFile(file);
    server.AnnounceDataFiles();
    ASSERT_TRUE(Run([&] { return Settled(id); }));
    EXPECT_TRUE(server.DataChunkRequests().empty()) << "not owned: skipped";

    // A file of the right size but other bytes appears; the same announcement again must
    // not take it for good.
    std::string other = file.bytes;
    other[100] ^= 1;
    WriteFile(PathOf(id), other);
    server.AnnounceDataFiles();
    ASSERT_TRUE(Run([&] { return Settled(id) && Record(id)->state == 1; }));
    EXPECT_EQ(file.bytes, ReadFile(PathOf(id))) << "digested, found wrong, fetched again";
}

TEST_F(DataPacks, InAGameRoomNothingIsCheckedOrFetchedUntilTheRoomIsLeft)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    const int id = 99;
    CLobbyServer::DataFile file;
    file.id = id;
    file.bytes = PackBytes(id);
    server.AddDataFile(file);
    Menu()->Chat().OnRoomEntered();
    server.AnnounceDataFiles();
    ASSERT_TRUE(Run([&] { return Record(id) != nullptr; }));
    Frames(30);
    EXPECT_TRUE(server.DataChunkRequests().empty());
    EXPECT_EQ(-1, Record(id)->result);
    EXPECT_TRUE(Menu()->DataPacks().IsDataPackCheckPending());
    EXPECT_FALSE(fs::exists(PathOf(id)));

    Menu()->Chat().OnRoomLeft();
    ASSERT_TRUE(Run([&] { return Settled(id) && Record(id)->state == 1; }));
    EXPECT_EQ(file.bytes, ReadFile(PathOf(id)));
}

// The data pack the local server hands out: fetched and verified whole, and once opened its
// backdrop is the one the game's lookups find, shadowing the installed green one.
TEST_F(DataPacks, TheServedDataPackIsFetchedVerifiedAndShadowsTheGamesBackdrop)
{
    const std::string served = ReadFile(THORNET_BINARY_DIR "/bin/lobby-content/data/data_72_1.tvp");
    ASSERT_GT(served.size(), 3u * 16384u) << "the pack comes in several chunks";
    // Red against green in the middle of the backdrop the lookups find now.
    auto redOverGreen = [&] {
        CTorvelSurface* backdrop =
            app->GetResourceManager().GetSurface(CTorvelString("slime1.png"));
        if (!backdrop) return 0;
        const uint32_t pixel =
            backdrop->GetPixel(backdrop->GetWidth() / 2, backdrop->GetHeight() / 2);
        app->GetResourceManager().ReleaseSurface(&backdrop);
        return static_cast<int>((pixel >> 16) & 0xFF) - static_cast<int>((pixel >> 8) & 0xFF);
    };
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    ASSERT_NE(
        app->GetResourceManager().OpenPackForScreen(CTorvelString("gamegfx"), nullptr, nullptr), 0);
    EXPECT_LT(redOverGreen(), 0) << "the installed backdrop is green";

    const int id = 1;
    game->packIds = {id};
    CLobbyServer::DataFile file;
    file.id = id;
    file.bytes = served;
    server.AddDataFile(file);
    server.AnnounceDataFiles();
    ASSERT_TRUE(Run([&] { return Settled(id) && Record(id)->state == 1; })) << Page();
    EXPECT_EQ(served, ReadFile(PathOf(id)));
    for (const auto& request : server.DataChunkRequests()) EXPECT_LE(request.size, 16384);

    const CTorvelString path(PathOf(id).c_str());
    if (!app->GetResourceManager().IsPackOpen(path)) {
        ASSERT_EQ(1, app->GetResourceManager().OpenPack(path, 1, 1));
    }
    EXPECT_GT(redOverGreen(), 0) << "the served one is violet";
    EXPECT_EQ(1, app->GetResourceManager().ClosePack(path, 0));
    EXPECT_LT(redOverGreen(), 0) << "closed, the installed one is back";
}

// The data-pack room on a fake host, without a menu or a window: which announced packs the
// check downloads, how the chunks are written and kept or thrown away, and what the frame is
// told meanwhile. The packs live in the settings folder under the test's HOME.
#include "engine/runtime/MD5.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "platform/application/QuorOwnedItem.h"
#include "platform/frontend/datapacks/QuorDataPackRoom.h"
#include "tests/platform/application/ApplicationFixture.h"
#include "tests/platform/frontend/FakeRoomHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
// One number serves as the pack's id and, in the owned case, as the id of the item that stands for
// it.
constexpr int kPackId = 5;

// Owned items under the test's control. The table keeps bare pointers to items made in Own, so the
// destructor deletes each one through its real type. GetOwnedItems hands out the live table, not a
// snapshot.
class COwnedItems : public IQuorOwnedItems {
public:
    ~COwnedItems()
    {
        for (int i = 0; i < table.count; ++i) delete static_cast<CQuorOwnedItem*>(table.items[i]);
    }
    CTorvelPtrArray* GetOwnedItems() override { return &table; }
    void Own(int itemId)
    {
        auto* item = new CQuorOwnedItem;
        item->itemId = itemId;
        table.Add(item);
    }
    CTorvelPtrArray table;
};

class CPackGame : public CRecordingGame {
public:
    explicit CPackGame(Log* log) : CRecordingGame(log) {}
    void LoadResources() override { ++loads; }
    int loads = 0;
};

// Byte i is i * 7 + 3 cut to eight bits: 3, 10, 17 and so on. Neighbouring bytes always differ, so
// the same pattern shifted by one place is wrong at every position.
std::string Pattern(int size)
{
    std::string bytes(static_cast<size_t>(size), '\0');
    for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7 + 3);
    return bytes;
}

class DataPackRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.application = &application;
        host.game = &game;
        CTorvelString path;
        ASSERT_EQ(1, room.GetDataFileName(kPackId, path));
        file = Narrow(path);
        // The path is the same from run to run, so a pack left by an earlier test must go first.
        fs::remove(file);
    }
    void Announce(int version, const std::string& bytes) { Announce(room, version, bytes); }
    // Announces a single pack whose size and MD5 are taken from the given bytes, so a file passes
    // the room's check when it holds those bytes. The tests start the download separately, with
    // CheckDataFiles.
    void Announce(CQuorDataPackRoom& to, int version, const std::string& bytes)
    {
        CQuorItemData item;
        item.packId = kPackId;
        item.version = version;
        item.size = static_cast<int>(bytes.size());
        CMD5 md5;
        md5.DigestBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
        std::memcpy(item.md5, md5.Digest(), sizeof item.md5);
        CQuorItemDataArray packs;
        packs.SetAt(0, item);
        to.OnDataFileList(packs);
    }
    void Write(const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the room looks at it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A missing file reads as an empty string, just like an empty one; where the difference
    // matters the tests ask fs::exists.
    std::string Read() const
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Chunk(int offset, const std::string& bytes, int remaining)
    {
        Chunk(room, offset, bytes, remaining);
    }
    // Plays the server's answer by calling the room's handler directly. The remaining count is
    // what is still to come after this chunk, and 0 marks the last.
    void Chunk(CQuorDataPackRoom& to, int offset, const std::string& bytes, int remaining)
    {
        to.OnDataFileChunk(kPackId, offset, bytes.data(), static_cast<int>(bytes.size()),
                           remaining);
    }

    // Declaration order matters: the game takes the log's address, and the room is built on the
    // host and the owned items, so these come before it and outlive it.
    Log gameLog;
    CTestApplication application{"data-pack-room"};
    CPackGame game{&gameLog};
    CFakeRoomHost host;
    COwnedItems owned;
    CQuorDataPackRoom room{host, owned};
    std::string file;
};

const std::vector<std::string> kDownloading = {"loading text 33, text 34",
                                               "overlay closes after loading"};
const std::vector<std::string> kReady = {"loading hidden"};

TEST_F(DataPackRoom, TheCheckDownloadsANeededPackThatIsMissingOrWrongAndKeepsARightOne)
{
    const std::string bytes = Pattern(100);
    // Version 0 is wanted only when owned, version 1 regardless. In a game room the host is told
    // nothing and the check stays pending.
    const struct Case {
        const char* what;
        int version;
        bool own;
        const char* onDisk; // null for no file, "right" for the announced bytes
        int inRoom;
        std::vector<std::string> told;
        bool pending;
    } cases[] = {
        {"version 0, not owned, no file", 0, false, nullptr, 0, kReady, false},
        {"version 0, owned, no file", 0, true, nullptr, 0, kDownloading, true},
        {"version 1, no file", 1, false, nullptr, 0, kDownloading, true},
        {"version 1, the right file", 1, false, "right", 0, kReady, false},
        {"version 1, a wrong file", 1, false, "wrong bytes", 0, kDownloading, true},
        {"in a game room the check waits", 1, false, nullptr, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own items, host and room; only the file on disk is shared, so it is
        // removed and set up again before the announcement.
        COwnedItems ownedHere;
        if (c.own) ownedHere.Own(kPackId);
        CFakeRoomHost hostHere;
        hostHere.application = &application;
        hostHere.game = &game;
        hostHere.inRoom = c.inRoom;
        CQuorDataPackRoom fresh(hostHere, ownedHere);
        fs::remove(file);
        if (c.onDisk) Write(std::string(c.onDisk) == "right" ? bytes : c.onDisk);
        Announce(fresh, c.version, bytes);
        fresh.CheckDataFiles(0.0f);
        EXPECT_EQ(c.told, hostHere.log);
        EXPECT_EQ(c.pending, fresh.IsDataPackCheckPending() != 0);
        if (c.onDisk && std::string(c.onDisk) == "right") {
            EXPECT_EQ(bytes, Read());
        } else if (c.onDisk) {
            EXPECT_EQ("", Read()) << "emptied";
        }
    }
}

TEST_F(DataPackRoom, APackCameInChunksIsKeptAndTheGameLoadsOnceTheOwnItemsAreComplete)
{
    // One full chunk and a second of 1000 bytes, so the second must be appended at the offset
    // where the first ended.
    const std::string bytes = Pattern(CQuorDataPackRoom::kDataChunkSize + 1000);
    room.SetOwnedItemsComplete(1);
    Announce(1, bytes);
    room.CheckDataFiles(0.0f);
    ASSERT_EQ(kDownloading, host.log);
    const int first = CQuorDataPackRoom::kDataChunkSize;
    Chunk(0, bytes.substr(0, first), static_cast<int>(bytes.size()) - first);
    Chunk(first, bytes.substr(first), 0);
    EXPECT_EQ(bytes, Read());
    // Drops the download's messages, so that the comparison below sees only what the next check
    // tells.
    host.log.clear();
    room.CheckDataFiles(0.0f);
    EXPECT_EQ(kReady, host.log);
    EXPECT_FALSE(room.IsDataPackCheckPending());
    EXPECT_EQ(1, game.loads);
    // The kept pack counts as good at the next announcement without a download.
    host.log.clear();
    Announce(1, bytes);
    room.CheckDataFiles(0.0f);
    EXPECT_EQ(kReady, host.log);
    EXPECT_EQ(bytes, Read());
}

TEST_F(DataPackRoom, AChunkOutOfPlaceIsIgnoredAndAPackTooLongOrWrongIsThrownAway)
{
    const std::string bytes = Pattern(64);
    const std::string failed = "status text 230";
    // The announced pack has 64 bytes. The first case sends 56 of them at offset 8 while the file
    // is still empty; the second sends 66. The third sends 64 bytes starting 10, 17 instead of 3,
    // 10, so the length fits and only the digest can tell.
    const struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> chunks; // offset, bytes; the last ends it
        std::string kept;                                // what the file holds after
        bool gaveUp;
    } cases[] = {
        {"a chunk not at the file's end", {{8, bytes.substr(8)}}, "", false},
        {"more than announced", {{0, bytes + "xx"}}, "", true},
        {"the right length, wrong bytes", {{0, Pattern(65).substr(1)}}, "", true},
        {"the right bytes", {{0, bytes}}, bytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeRoomHost hostHere;
        hostHere.application = &application;
        hostHere.game = &game;
        CQuorDataPackRoom fresh(hostHere, owned);
        fs::remove(file);
        Announce(fresh, 1, bytes);
        fresh.CheckDataFiles(0.0f);
        for (const auto& chunk : c.chunks) Chunk(fresh, chunk.first, chunk.second, 0);
        // The log also holds the messages from the start of the download, so the failure is
        // searched for rather than compared with the whole log.
        const bool toldFailure =
            std::find(hostHere.log.begin(), hostHere.log.end(), failed) != hostHere.log.end();
        EXPECT_EQ(c.gaveUp, toldFailure);
        if (c.gaveUp) {
            EXPECT_FALSE(fs::exists(file)) << "a broken pack is not left to be opened";
        } else {
            EXPECT_EQ(c.kept, Read());
        }
    }
}

TEST_F(DataPackRoom, ADownloadThatHearsNothingForThirtySecondsIsGivenUp)
{
    Announce(1, Pattern(32));
    room.CheckDataFiles(0.0f);
    host.log.clear();
    // The argument is the time passed since the last check, and silence adds up over the calls:
    // half a second short of the limit still waits, and the 1.0 below takes it half a second past.
    room.CheckDataFiles(CQuorDataPackRoom::kDataChunkTimeout - 0.5f);
    EXPECT_TRUE(room.IsDataPackCheckPending());
    host.log.clear();
    room.CheckDataFiles(1.0f);
    // The order counts: the failure is told first, then the loading dialog is hidden.
    EXPECT_EQ((std::vector<std::string>{"status text 230", "loading hidden"}), host.log);
    EXPECT_FALSE(room.IsDataPackCheckPending());
    EXPECT_FALSE(fs::exists(file));
}
} // namespace

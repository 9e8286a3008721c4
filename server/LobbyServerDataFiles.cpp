// The lobby's game data packs: the announced list and the chunks it answers with.
#include "server/LobbyDigest.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

#include <algorithm>

namespace {} // namespace

// Ids are not checked for duplicates: the list would announce both packs, but chunks come from the
// one added first.
void CLobbyServer::AddDataFile(const DataFile& file) { m_dataFiles.push_back(file); }

// The shifts change only the id and offset written into chunk replies; requests are still matched
// and read by the real values.
void CLobbyServer::SetDataChunkShift(int idShift, int offsetShift)
{
    m_dataIdShift = idShift;
    m_dataOffsetShift = offsetShift;
}

std::string CLobbyServer::DataFileListMessage() const
{
    std::string items;
    for (const DataFile& f : m_dataFiles) {
        // A negative announcedSize means the real byte count; zero is announced as zero.
        const int size = f.announcedSize >= 0 ? f.announcedSize : static_cast<int>(f.bytes.size());
        items += CLobbyMessage::Record(
            CLobbyMessage()
                .Int(0, f.id)
                .Int(1, f.version)
                .Str(2, f.announcedMd5.empty() ? CLobbyDigest::Md5(f.bytes) : f.announcedMd5)
                .Int(3, size));
    }
    return CLobbyMessage().List(0, items).Message(QUOR_MSG_DATA_FILE_LIST);
}

void CLobbyServer::AnnounceDataFiles()
{
    // Built once for all clients, as each build may digest whole packs.
    const std::string message = DataFileListMessage();
    for (Client& c : m_clients)
        if (c.fd >= 0 && !c.game) Send(c, message);
}

void CLobbyServer::SendDataChunk(Client& client, int id, int offset, int size)
{
    // Kept for tests only: the program serves chunks for as long as it runs.
    if (m_recording) m_dataRequests.push_back({id, offset, size});
    // Tested after the recording, so an unanswered request is still noted.
    if (m_dataSilent) return;
    for (const DataFile& f : m_dataFiles) {
        if (f.id != id) continue;
        const int total = static_cast<int>(f.bytes.size());
        if (offset < 0 || offset > total || size <= 0) return;
        // With 1000 bytes, offset 900 and size 300, at most 100 are sent; offset 1000 gives an
        // empty chunk with nothing remaining.
        const int length = std::min({size, kMaxDataChunk, total - offset});
        std::string chunk =
            f.bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
        // Only the copy is altered, so the stored bytes and their digest stay intact; a negative
        // corruptAt never matches.
        if (f.corruptAt >= offset && f.corruptAt < offset + length)
            chunk[static_cast<size_t>(f.corruptAt - offset)] ^= 0x5A;
        Send(client, CLobbyMessage()
                         .Int(0, id + m_dataIdShift)
                         .Int(1, offset + m_dataOffsetShift)
                         .Str(2, chunk)
                         .Int(3, total - offset - length)
                         .Message(QUOR_MSG_DATA_CHUNK));
        return;
    }
}

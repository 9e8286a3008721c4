// Arbitrary streams into a network session: the input is a run of chunks, each a control
// octet (top bit: the game connection, else the lobby; low seven bits + 1: the chunk's
// size) and that many octets, handed over as the socket engines hand their chunks. The
// session lives over the fake application, whose per-user folder is a temporary one.
#include <cstddef>
#include <cstdint>

#include "platform/network/QuorNetworkSession.h"
#include "tests/support/session/FakeSessionHost.h"
#include "tests/support/session/RecordingSessionObserver.h"

namespace {

const uint8_t kGameStream = 0x80;
const uint8_t kSizeBits = 0x7F;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFakeSessionHost* host = new CFakeSessionHost;
    CRecordingSessionObserver observer;
    CQuorNetworkSession* session = new CQuorNetworkSession;
    if (session->Init(host, &observer) != 1) {
        CQuorNetworkSession::Release(session);
        return 0;
    }
    observer.Attach(session);
    size_t pos = 0;
    while (pos < size) {
        uint8_t control = data[pos++];
        size_t n = (control & kSizeBits) + 1u;
        if (n > size - pos) n = size - pos;
        const char* chunk = reinterpret_cast<const char*>(data + pos);
        if (control & kGameStream)
            session->OnGameSocketData(chunk, static_cast<int>(n));
        else
            session->OnData(chunk, static_cast<int>(n));
        pos += n;
    }
    CQuorNetworkSession::Release(session);
    host->calls.clear();
    return 0;
}

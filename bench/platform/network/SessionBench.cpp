// The network session's incoming side: the cost per message of cutting a stream that
// arrives whole, split inside every message or in 1-byte chunks, beside libtasn1's tag and
// length readers cutting the same stream and a plain copy of it as the floor; the rate of
// dispatch through a whole session; and game-data round trips through the test server.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/network/QuorStreamRecord.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"
#include "tests/support/session/FakeSessionHost.h"
#include "tests/support/session/RecordingSessionObserver.h"

#ifdef THORNET_HAVE_TASN1
#include <libtasn1.h>
#endif

namespace {

using Msg = CLobbyMessage;
// The labels in kRatios spell this number out as 1000 and must change with it.
const int kMessages = 1000;

// A lobby's traffic: game data of 8 and 20 bytes, chat lines, coin updates and a notice.
std::vector<std::string> Traffic()
{
    std::vector<std::string> out;
    for (int i = 0; i < kMessages; ++i) {
        // The five kinds take turns, so there are 200 of each. Tags 64, 91 and 45 are above 30 and
        // need more than one identifier octet in BER, and 300 octets of text need a long-form
        // length, so the cutter meets short and long headers.
        switch (i % 5) {
        case 0: out.push_back(Msg().Str(0, std::string(8, 'g')).Message(13)); break;
        case 1: out.push_back(Msg().Str(0, std::string(20, 'g')).Message(13)); break;
        case 2:
            out.push_back(
                Msg().Int(0, 2).Str(1, "see you in the next round").Int(2, 77).Message(64));
            break;
        case 3: out.push_back(Msg().Int(0, i).Message(91)); break;
        default:
            out.push_back(Msg().Int(0, 1).Str(1, std::string(300, 'n')).Int(2, 2).Message(45));
            break;
        }
    }
    return out;
}

// Joined in the order of Traffic, so feeding the messages one by one and feeding this stream
// deliver the same octets.
std::string Stream()
{
    std::string s;
    for (const std::string& m : Traffic()) s += m;
    return s;
}

// The counter arrives as an untyped pointer. The work is a single increment, which leaves the
// measured time to the cutting.
void Count(void* counter, const char*, int) { ++*static_cast<int*>(counter); }

// The values become the benchmark arguments 0, 1 and 2 and so part of names such as
// BM_Reassemble/2, which kRatios refers to.
enum Cut { CUT_WHOLE, CUT_SPLIT, CUT_BYTES };

void BM_Reassemble(benchmark::State& state)
{
    const std::vector<std::string> messages = Traffic();
    const std::string stream = Stream();
    // One record serves the whole run. A pass ends on a message boundary, so the next one does not
    // start in the middle of a message.
    CQuorStreamRecord record;
    if (record.Init() != TE_OK) state.SkipWithError("no stream buffer");
    int handled = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case CUT_WHOLE:
            if (!record.Feed(stream.data(), static_cast<int>(stream.size()), &Count, &handled))
                state.SkipWithError("the stream was refused");
            break;
        case CUT_SPLIT:
            for (const std::string& m : messages) {
                // An odd size puts the extra octet in the second part: 9 becomes 4 and 5.
                int half = static_cast<int>(m.size() / 2);
                if (!record.Feed(m.data(), half, &Count, &handled))
                    state.SkipWithError("the stream was refused");
                if (!record.Feed(m.data() + half, static_cast<int>(m.size()) - half, &Count,
                                 &handled))
                    state.SkipWithError("the stream was refused");
            }
            break;
        default:
            // c is gone after its step, so Feed has to copy an octet it still needs later.
            for (char c : stream)
                if (!record.Feed(&c, 1, &Count, &handled))
                    state.SkipWithError("the stream was refused");
            break;
        }
    }
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}

// One memcpy of the stream that BM_Reassemble cuts, with the same item and byte counts, so the
// rates compare directly.
void BM_CopyFloor(benchmark::State& state)
{
    const std::string stream = Stream();
    std::vector<char> buffer(stream.size());
    for (auto _ : state) {
        std::memcpy(buffer.data(), stream.data(), stream.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}

#ifdef THORNET_HAVE_TASN1
// Reads the tag and length of each message and jumps over the contents without copying them or
// calling a handler, so it measures header parsing on a stream that is already complete.
void BM_Tasn1Cut(benchmark::State& state)
{
    const std::string stream = Stream();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(stream.data());
    int handled = 0;
    for (auto _ : state) {
        int pos = 0, size = static_cast<int>(stream.size());
        while (pos < size) {
            unsigned char cls = 0;
            int tagLength = 0;
            unsigned long tag = 0;
            if (asn1_get_tag_der(bytes + pos, size - pos, &cls, &tagLength, &tag) != ASN1_SUCCESS)
                break;
            int lengthLength = 0;
            long length =
                asn1_get_length_der(bytes + pos + tagLength, size - pos - tagLength, &lengthLength);
            // A negative result means there is no usable length, and so no distance to jump.
            if (length < 0) break;
            // A tag of 1 octet, a length of 1 and contents of 22 move pos by 24, to the start of
            // the next message.
            pos += tagLength + lengthLength + static_cast<int>(length);
            ++handled;
        }
    }
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_Tasn1Cut);
#endif

// Lobby messages through a whole session and its observers.
void BM_Dispatch(benchmark::State& state)
{
    std::string stream;
    for (int i = 0; i < kMessages; ++i)
        stream +=
            i % 2 ? Msg().Int(0, i).Message(91) : Msg().Int(0, 1).Str(1, "n").Int(2, 2).Message(45);
    CFakeSessionHost host;
    CRecordingSessionObserver observer;
    CQuorNetworkSession* session = new CQuorNetworkSession;
    if (session->Init(&host, &observer) != TE_OK) state.SkipWithError("the session did not start");
    observer.Attach(session);
    for (auto _ : state) {
        session->OnData(stream.data(), static_cast<int>(stream.size()));
        // The observer's record would otherwise grow with the number of iterations.
        observer.lines.clear();
    }
    CQuorNetworkSession::Release(session);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// Two sessions in a match on the test server, which runs on its own thread once the match
// started; one round trip is a packet from one to the other and back.
void BM_GameRoundTrip(benchmark::State& state)
{
    CLobbyServer server;
    if (!server.Start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    // Host and observer sit beside the session that is given their addresses. The session itself
    // is freed through Release after the loop.
    struct Side {
        CFakeSessionHost host;
        CRecordingSessionObserver rec;
        CQuorNetworkSession* session = new CQuorNetworkSession;
    } a, b;
    Side* sides[] = {&a, &b};
    // Runs both hosts' engines until done() holds, or returns false after 20000 rounds. poll says
    // whether this thread drives the server: true during setup, false once the serving thread does
    // it.
    auto pump = [&](auto done, bool poll) {
        for (int i = 0; i < 20000; ++i) {
            if (poll) server.Poll(1);
            for (Side* s : sides) s->host.RunEngines(0);
            if (done()) return true;
        }
        return false;
    };
    for (Side* s : sides) {
        if (s->session->Init(&s->host, &s->rec) != TE_OK) state.SkipWithError("no session");
        s->rec.Attach(s->session);
        Side* self = s;
        // The steps before a match chain through events: the groups line triggers the request for
        // items, and the items line sends game ready. self is captured by value, since the handler
        // can run after s has moved on to the other side.
        s->rec.onEvent = [self](const std::string& line, CQuorNetworkSession*) {
            if (line == "shopGroups 1024 0") self->session->RequestShopItems(1024, 100, 0);
            if (line == "shopItems 1024 0 0") self->session->SendGameReady();
        };
        s->session->Connect(CFakeSessionHost::Text("127.0.0.1"), server.LobbyPort(), &s->rec);
        // Login is sent after this wait, which looks at the low byte of the status word and
        // ignores the higher bits.
        pump([&] { return (s->session->GetStatusWord() & 0xFF) == 3; }, true);
        s->session->Login(CFakeSessionHost::Text("guest"), CFakeSessionHost::Text("0"), &s->rec);
        pump([&] { return s->rec.Count("loggedIn") == 1; }, true);
    }
    for (Side* s : sides) s->session->SendChallenge(1, 2);
    if (!pump([&] { return a.rec.Count("matchStarted") && b.rec.Count("matchStarted"); }, true)) {
        state.SkipWithError("no match");
        return;
    }
    // From here until the join the server is polled by the serving thread alone, which is why the
    // pumps below pass false. stop is atomic because one thread writes it while the other reads
    // it.
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop.load()) server.Poll(1);
    });
    const std::string packet(20, 'p');
    for (auto _ : state) {
        // Noted before sending, since gameData keeps earlier packets: the new one has arrived when
        // the size exceeds this.
        size_t got = b.rec.gameData.size();
        if (!a.session->SendRelayData(packet.data(), static_cast<int>(packet.size())))
            state.SkipWithError("a packet was not sent");
        pump([&] { return b.rec.gameData.size() > got; }, false);
        got = a.rec.gameData.size();
        if (!b.session->SendRelayData(packet.data(), static_cast<int>(packet.size())))
            state.SkipWithError("a packet was not sent");
        pump([&] { return a.rec.gameData.size() > got; }, false);
    }
    // The thread uses server and stop by reference, so it must be joined before they go out of
    // scope. Destroying a std::thread that is still joinable would end the program.
    stop.store(true);
    serving.join();
    for (Side* s : sides) CQuorNetworkSession::Release(s->session);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Reassemble)->Arg(CUT_WHOLE)->Arg(CUT_SPLIT)->Arg(CUT_BYTES);
BENCHMARK(BM_CopyFloor);
BENCHMARK(BM_Dispatch);
// Real time, because a round trip includes work on the serving thread, which this thread's CPU
// time would miss.
BENCHMARK(BM_GameRoundTrip)->UseRealTime()->MinTime(2.0);

namespace {

// The array exists so that the calls run during static initialisation. The names must match the
// registered ones, argument suffix included, and the libtasn1 ratios are compiled under the same
// condition as BM_Tasn1Cut.
const bool kRatios[] = {
#ifdef THORNET_HAVE_TASN1
    ThornetBenchRatio("cutting 1000 whole messages / libtasn1 tag and length", "BM_Reassemble/0",
                      "BM_Tasn1Cut", 0),
    ThornetBenchRatio("cutting 1000 split messages / libtasn1 tag and length", "BM_Reassemble/1",
                      "BM_Tasn1Cut", 0),
#endif
    ThornetBenchRatio("cutting 1000 whole messages / memcpy of the stream", "BM_Reassemble/0",
                      "BM_CopyFloor", 0),
    ThornetBenchRatio("cutting in 1-byte chunks / memcpy of the stream", "BM_Reassemble/2",
                      "BM_CopyFloor", 0),
};

} // namespace

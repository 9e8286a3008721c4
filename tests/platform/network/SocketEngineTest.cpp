// The socket engine against a listener on 127.0.0.1 in the test: connect, send, receive in
// pieces, the server closing, a refused connection, idle behaviour, and every observer call
// on the main thread in the order the engine promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/network/SocketEngine.h"
#include "tests/support/WaitUntil.h"

namespace {

class FakeHost : public ITorvelRunnableHost {
public:
    int AddRunnable(ITorvelRunnable* runnable) override
    {
        runnable->SetActive(1);
        runnables.push_back(runnable);
        return static_cast<int>(runnables.size());
    }
    void RemoveRunnable(ITorvelRunnable* runnable) override
    {
        for (size_t i = 0; i < runnables.size(); ++i)
            if (runnables[i] == runnable) {
                runnable->SetActive(0);
                runnables.erase(runnables.begin() + static_cast<long>(i));
                return;
            }
    }
    std::vector<ITorvelRunnable*> runnables;
};

struct Event {
    bool data;
    int state;
    int code;
    std::string bytes;
};

class Recorder : public ISocketEngineObserver {
public:
    void OnStatus(int state, int code) override
    {
        EXPECT_EQ(std::this_thread::get_id(), main);
        events.push_back({false, state, code, {}});
    }
    void OnData(const char* data, int size) override
    {
        EXPECT_EQ(std::this_thread::get_id(), main);
        EXPECT_GE(size, 1);
        EXPECT_LE(size, 65536);
        events.push_back({true, -1, 0, std::string(data, static_cast<size_t>(size))});
        received += std::string(data, static_cast<size_t>(size));
    }
    int Count(int state, int code) const
    {
        int n = 0;
        for (const Event& e : events) n += !e.data && e.state == state && e.code == code;
        return n;
    }
    std::thread::id main = std::this_thread::get_id();
    std::vector<Event> events;
    std::string received;
};

// A listener on an ephemeral port of 127.0.0.1.
class Listener {
public:
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd, 4), 0);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (fd >= 0) close(fd);
    }
    int Accept() { return accept(fd, nullptr, nullptr); }
    void Close()
    {
        close(fd);
        fd = -1;
    }
    int fd;
    int port;
};

std::string ReadExactly(int fd, size_t n)
{
    std::string out;
    char buffer[65536];
    while (out.size() < n) {
        ssize_t got = recv(fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
        if (got <= 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return;
        done += static_cast<size_t>(sent);
    }
}

int OpenDescriptors()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

int RunningThreads()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Waits, without running a frame, until fewer threads than given run (a thread of the
// engine ended). The limits are generous: the machine may be busy with other tests.
bool WaitForThreadsBelow(int count, int ms = 20000)
{
    return WaitFor(std::chrono::milliseconds(ms), [&] { return RunningThreads() < count; });
}

// Lowers the limit of open descriptors so that the next one cannot be made; the old
// limit comes back when it goes out of scope.
class NoMoreDescriptors {
public:
    NoMoreDescriptors()
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        int lowestFree = dup(0);
        close(lowestFree);
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoMoreDescriptors() { setrlimit(RLIMIT_NOFILE, &m_old); }

private:
    rlimit m_old;
};

// Runs frames until the condition holds or the time is up (generous by default: a loaded
// machine may be slow, and a condition met early ends the wait at once).
template <class Condition>
bool Pump(CSocketEngine& engine, Condition done, int ms = 20000)
{
    return WaitFor(
        std::chrono::milliseconds(ms),
        [&] {
            if (done()) return true;
            engine.Run(0.01f);
            return false;
        },
        std::chrono::milliseconds(2));
}

// A clock that moves only when the test says so, and counts how often it was read.
class MovedClock : public ISocketClock {
public:
    int64_t NowMs() override
    {
        reads.fetch_add(1);
        return now.load();
    }
    std::atomic<int64_t> now{0};
    std::atomic<int> reads{0};
};

class SocketEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(engine.Init(&host, &observer), 1);
        // A reader held up on a busy machine is not a stalled peer: tests of the send
        // wait itself set their own.
        engine.SetWaits(30000, 10000);
    }
    void TearDown() override
    {
        engine.Disconnect(true);
        engine.Shutdown();
        EXPECT_TRUE(host.runnables.empty());
        if (server >= 0) close(server);
    }
    void Connect()
    {
        ASSERT_EQ(engine.Connect(CTorvelString(u"127.0.0.1"), listener.port), 1);
        // Connected is reported inside the call.
        ASSERT_EQ(observer.events.size(), 1u);
        EXPECT_EQ(observer.events[0].state, 1);
        EXPECT_EQ(observer.events[0].code, 0);
        server = listener.Accept();
        ASSERT_GE(server, 0);
        EXPECT_TRUE(engine.IsConnected(false));
        EXPECT_EQ(engine.GetPort(), listener.port);
    }

    FakeHost host;
    Recorder observer;
    MovedClock clock; // outlives the engine's threads; used by the tests that set it
    CSocketEngine engine;
    Listener listener;
    int server = -1;
};

TEST_F(SocketEngineTest, SendsEveryByteOfEveryMessage)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    std::string expected = "hello" + big + "!";
    std::string got;
    std::thread reader([&] { got = ReadExactly(server, expected.size()); });
    engine.Send("hello", 5);
    engine.Send(big.data(), static_cast<int>(big.size()));
    engine.Send("!", 1);
    engine.Send("ignored", 0);
    reader.join();
    EXPECT_TRUE(got == expected);
    engine.Run(0);
    EXPECT_EQ(observer.events.size(), 1u); // nothing but the connect
}

TEST_F(SocketEngineTest, MessagesQueuedWhileTheSenderFallsAsleepStillGo)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    // A lost wake-up would leave the reader waiting: give up after a few seconds.
    timeval limit{20, 0};
    setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const int kMessages = 400;
    std::string got;
    std::thread reader([&] { got = ReadExactly(server, kMessages); });
    for (int i = 0; i < kMessages; ++i) {
        char c = static_cast<char>('A' + i % 26);
        engine.Send(&c, 1);
        if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300 + (i % 5) * 200));
    }
    reader.join();
    ASSERT_EQ(got.size(), static_cast<size_t>(kMessages));
    EXPECT_EQ(got[kMessages - 1], static_cast<char>('A' + (kMessages - 1) % 26));
}

TEST_F(SocketEngineTest, ReceivesPiecesOfEverySize)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::string expected;
    std::vector<size_t> sizes = {1, 2, 3, 127, 128, 4096, 65535, 65536, 65537, 300000};
    for (size_t size : sizes)
        for (size_t i = 0; i < size; ++i)
            expected.push_back(static_cast<char>('a' + (expected.size() % 26)));
    std::thread writer([&] {
        size_t at = 0;
        for (size_t size : sizes) {
            WriteAll(server, expected.substr(at, size));
            at += size;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    EXPECT_TRUE(Pump(
        engine, [&] { return observer.received.size() >= expected.size(); }, 20000));
    writer.join();
    EXPECT_TRUE(observer.received == expected);
    EXPECT_EQ(engine.CheckIdle(), false);
}

TEST_F(SocketEngineTest, ServerClosingIsReportedOnceAfterItsData)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    int threads = RunningThreads();
    engine.PostStatus(7, 7); // queued before the data: delivered after it
    WriteAll(server, "last words");
    close(server);
    server = -1;
    // Both have arrived once the receiver, which ends after the close, is gone: then one
    // frame delivers them together.
    ASSERT_TRUE(WaitForThreadsBelow(threads));
    engine.Run(0);
    ASSERT_GE(observer.events.size(), 3u);
    size_t first = 1;
    EXPECT_TRUE(observer.events[first].data);
    EXPECT_EQ(observer.received, "last words");
    EXPECT_FALSE(observer.events.back().data);
    EXPECT_EQ(observer.events[observer.events.size() - 2].state, 7);
    EXPECT_EQ(observer.events.back().state, 4);
    EXPECT_EQ(observer.events.back().code, 0);
    Pump(
        engine, [] { return false; }, 200);
    EXPECT_EQ(observer.Count(4, 0), 1);
    // The engine stays connected until its owner disconnects.
    EXPECT_TRUE(engine.IsConnected(false));
    engine.Disconnect(false);
    EXPECT_FALSE(engine.IsConnected(false));
}

TEST_F(SocketEngineTest, RefusedConnection)
{
    int port = listener.port;
    listener.Close();
    int before = OpenDescriptors();
    EXPECT_EQ(engine.Connect(CTorvelString(u"127.0.0.1"), port), 0);
    EXPECT_EQ(OpenDescriptors(), before); // no socket left open
    EXPECT_TRUE(observer.events.empty()); // reported with the next frame
    EXPECT_FALSE(engine.IsConnected(false));
    engine.Run(0);
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].state, 2);
    EXPECT_EQ(observer.events[0].code, 2);
}

TEST_F(SocketEngineTest, ThreadThatCannotStartLeavesNoSocketOpen)
{
    for (int which : {1, 2}) {
        observer.events.clear();
        int before = OpenDescriptors();
        engine.FailNextThreadStart(which);
        EXPECT_EQ(engine.Connect(CTorvelString(u"127.0.0.1"), listener.port), 0);
        EXPECT_EQ(OpenDescriptors(), before) << which;
        EXPECT_FALSE(engine.IsConnected(false));
        engine.Run(0);
        ASSERT_EQ(observer.events.size(), 1u);
        EXPECT_EQ(observer.events[0].state, 0);
        EXPECT_EQ(observer.events[0].code, 4);
        int refused = listener.Accept();
        if (refused >= 0) close(refused);
    }
    // The engine connects afterwards as if nothing had happened.
    observer.events.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
}

TEST_F(SocketEngineTest, SocketThatCannotBeMadeIsReportedWithTheNextFrame)
{
    // Everything the call needs is reached before the limit: the sanitizers' own checks
    // of an object not seen before need a descriptor.
    CSocketEngine& connecting = engine;
    CTorvelString address(u"127.0.0.1");
    int port = listener.port;
    connecting.IsConnected(false);
    int result;
    {
        NoMoreDescriptors full;
        result = connecting.Connect(address, port);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_FALSE(engine.IsConnected(false));
    engine.Run(0);
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].state, 0);
    EXPECT_EQ(observer.events[0].code, 1);
    observer.events.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
}

// An invalid wait makes the readiness wait itself fail, in whichever thread uses it.
TEST_F(SocketEngineTest, FailedReadinessWaitEndsTheThread)
{
    engine.SetWaits(-1, 1000);
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_TRUE(Pump(engine, [&] { return observer.Count(0, 5) == 1; }));
    engine.Disconnect(false);
    close(server);
    server = -1;

    observer.events.clear();
    engine.SetWaits(30000, -1);
    ASSERT_NO_FATAL_FAILURE(Connect());
    engine.Send("lost", 4);
    EXPECT_TRUE(Pump(engine, [&] { return observer.Count(0, 5) == 1; }));
    engine.Send("also lost", 9); // the sender has ended: queued, never written
    auto start = std::chrono::steady_clock::now();
    engine.Disconnect(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    char byte;
    EXPECT_EQ(recv(server, &byte, 1, 0), 0); // nothing was written before the close
    EXPECT_EQ(observer.Count(0, 5), 1);
}

// A peer that resets the connection: the receive fails, and the writes after it fail too.
TEST_F(SocketEngineTest, ResetConnectionFailsTheReceiveAndTheWrites)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    linger reset{1, 0};
    setsockopt(server, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(server);
    server = -1;
    EXPECT_TRUE(Pump(engine, [&] { return observer.Count(0, 7) == 1; }));
    EXPECT_TRUE(engine.IsConnected(false));
    engine.Send("x", 1);
    EXPECT_TRUE(Pump(engine, [&] { return observer.Count(2, 10) == 1; }));
    Pump(
        engine, [] { return false; }, 200);
    EXPECT_EQ(observer.Count(0, 7), 1);
    EXPECT_EQ(observer.Count(2, 10), 1);
    EXPECT_EQ(observer.Count(4, 0), 0);
}

TEST_F(SocketEngineTest, StalledPeerEndsTheSenderWithATimeout)
{
    engine.SetWaits(30000, 50);
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The server never reads: once the socket buffers are full, writing waits in vain.
    // The blocks go one after another, within the send queue's bound.
    std::string block(1 << 20, 's');
    for (int i = 0; i < 64 && observer.Count(3, 9) == 0; ++i) {
        engine.Send(block.data(), static_cast<int>(block.size()));
        Pump(
            engine, [&] { return observer.Count(3, 9) > 0; }, 100);
    }
    EXPECT_TRUE(Pump(engine, [&] { return observer.Count(3, 9) > 0; }));
    // The queue was dropped: disconnecting does not wait for it.
    auto start = std::chrono::steady_clock::now();
    engine.Disconnect(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(observer.Count(3, 9), 1);
}

// A server that sends faster than the client takes in: the receiver gives up at its bound,
// the connection is reported broken once, nothing of the flood is handed on, and the close
// is prompt while the server still writes.
TEST_F(SocketEngineTest, AFloodBeyondTheReceiveBoundBreaksTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    testing::internal::CaptureStderr();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::string block(1 << 16, 'f');
        while (!stop.load() && send(server, block.data(), block.size(), MSG_NOSIGNAL) > 0) {}
    });
    WaitFor(
        std::chrono::seconds(30), [&] { return engine.ReceiveOverflowed(); },
        std::chrono::milliseconds(2));
    ASSERT_TRUE(engine.ReceiveOverflowed());
    EXPECT_LE(engine.ReceivedWaiting(), CSocketEngine::kReceiveQueueLimit);
    engine.Run(0.01f);
    EXPECT_EQ(observer.Count(SOCKET_STATE_ERROR, SOCKET_CODE_RECEIVE_OVERFLOW), 1);
    EXPECT_TRUE(observer.received.empty());
    EXPECT_EQ(engine.ReceivedWaiting(), 0);
    auto start = std::chrono::steady_clock::now();
    engine.Disconnect(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    stop.store(true);
    shutdown(server, SHUT_RDWR);
    writer.join();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("connection dropped"), std::string::npos) << log;
}

// What one frame hands on is bounded; the rest follows on the next frames, in order.
TEST_F(SocketEngineTest, OneFrameTakesInABoundedAmount)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::string sent(1 << 20, 0);
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 13 + i / 251);
    WriteAll(server, sent);
    WaitFor(
        std::chrono::seconds(30),
        [&] { return engine.ReceivedWaiting() >= static_cast<int64_t>(sent.size()); },
        std::chrono::milliseconds(2));
    ASSERT_EQ(engine.ReceivedWaiting(), static_cast<int64_t>(sent.size()));
    int frames = 0;
    while (observer.received.size() < sent.size() && frames < 100) {
        size_t before = observer.received.size();
        engine.Run(0.01f);
        ++frames;
        EXPECT_GT(observer.received.size(), before);
        EXPECT_LE(
            observer.received.size() - before,
            static_cast<size_t>(CSocketEngine::kFrameIntake + CSocketEngine::kReceiveBufferSize));
    }
    EXPECT_GE(frames, 4);
    EXPECT_EQ(observer.received, sent);
    EXPECT_EQ(engine.ReceivedWaiting(), 0);
}

// A peer that does not read: beyond the send queue's bound the connection is reported
// broken once, with one log line; what follows is not queued, and the close is prompt.
TEST_F(SocketEngineTest, ASendQueueBeyondItsBoundBreaksTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    testing::internal::CaptureStderr();
    std::string message(1000, 'm');
    for (int i = 0; i < CSocketEngine::kSendQueueCountLimit + 100; ++i)
        engine.Send(message.data(), static_cast<int>(message.size()));
    engine.Send("late", 4);
    engine.Run(0.01f);
    EXPECT_EQ(observer.Count(SOCKET_STATE_ERROR, SOCKET_CODE_SEND_OVERFLOW), 1);
    EXPECT_EQ(observer.Count(SOCKET_STATE_FAILED, SOCKET_CODE_SEND_FAILED), 0);
    auto start = std::chrono::steady_clock::now();
    engine.Disconnect(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // Less than the bound reached the peer: the queue was dropped, not sent.
    shutdown(server, SHUT_WR);
    std::string got = ReadExactly(server, 1 << 24);
    EXPECT_LT(got.size(), message.size() * CSocketEngine::kSendQueueCountLimit);
    EXPECT_EQ(got.find("late"), std::string::npos);
}

// Answers of which only the newest matters never pile up: a burst of them leaves the
// newest ahead of the message sent after it, and few of the rest go out.
TEST_F(SocketEngineTest, OnlyTheNewestLatestAnswerWaits)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    const int burst = 10000;
    for (int i = 0; i < burst; ++i) {
        char word[4] = {static_cast<char>(i >> 24), static_cast<char>(i >> 16),
                        static_cast<char>(i >> 8), static_cast<char>(i)};
        engine.SendLatest(word, 4);
    }
    engine.Send("real", 4);
    std::string got;
    std::thread reader([&] {
        while (got.size() < 4 || got.substr(got.size() - 4) != "real") {
            std::string piece = ReadExactly(server, 4);
            if (piece.size() < 4) return;
            got += piece;
        }
    });
    reader.join();
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got.substr(got.size() - 8),
              std::string("\0\0\x27\x0Freal", 8)); // 9999, then the message
    EXPECT_LT(got.size() / 4, static_cast<size_t>(burst / 5));
}

TEST_F(SocketEngineTest, CallsOnADisconnectedEngine)
{
    engine.Send("x", 0);
    EXPECT_TRUE(observer.events.empty());
    engine.Send("x", 1);
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].state, 2);
    EXPECT_EQ(observer.events[0].code, 10);
    EXPECT_FALSE(engine.IsConnected(false));
    EXPECT_EQ(observer.events.size(), 1u);
    EXPECT_FALSE(engine.IsConnected(true));
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_EQ(observer.events[1].state, 4);
    engine.Disconnect(false);
    engine.Run(0);
    EXPECT_EQ(observer.events.size(), 2u);
}

TEST_F(SocketEngineTest, IdleTimeAndReceiveTimeouts)
{
    engine.SetWaits(40, 1000);
    ASSERT_NO_FATAL_FAILURE(Connect());
    engine.Run(29.0f);
    EXPECT_FALSE(engine.CheckIdle());
    engine.Run(1.5f);
    EXPECT_TRUE(engine.CheckIdle());
    EXPECT_FALSE(engine.CheckIdle());
    // Four empty waits in a row end the receiver with (3, 6), once.
    EXPECT_TRUE(Pump(engine, [&] { return observer.Count(3, 6) > 0; }));
    Pump(
        engine, [] { return false; }, 200);
    EXPECT_EQ(observer.Count(3, 6), 1);
}

TEST_F(SocketEngineTest, DataAfterThreeTimeoutsRestartsTheirCount)
{
    engine.SetClock(&clock);
    engine.SetWaits(1000, 1000);
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Moves the clock and waits until the receiver has read it since.
    auto move = [&](int64_t ms) {
        clock.now.fetch_add(ms);
        const int before = clock.reads.load();
        engine.ClockMoved();
        return Pump(engine, [&] { return clock.reads.load() > before; });
    };
    const int timeouts = SOCKET_STATE_TIMEOUT, receive = SOCKET_CODE_RECEIVE_TIMEOUT;
    // Three and a half waits of silence keep the receiver: it takes the data after them.
    ASSERT_TRUE(move(3500));
    WriteAll(server, "k");
    EXPECT_TRUE(Pump(engine, [&] { return observer.received == "k"; }));
    // The data restarted the count: three and a half more waits do not end it either.
    ASSERT_TRUE(move(3500));
    WriteAll(server, "m");
    EXPECT_TRUE(Pump(engine, [&] { return observer.received == "km"; }));
    EXPECT_EQ(observer.Count(timeouts, receive), 0);
    // A receiver that reads its clock again after a move has not ended.
    ASSERT_TRUE(move(3999));
    ASSERT_TRUE(move(0));
    EXPECT_EQ(observer.Count(timeouts, receive), 0);
    // The fourth wait since the data ends it.
    clock.now.fetch_add(1);
    engine.ClockMoved();
    EXPECT_TRUE(Pump(engine, [&] { return observer.Count(timeouts, receive) == 1; }));
}

TEST_F(SocketEngineTest, DisconnectSendsWhatIsQueuedAndConnectsAgain)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::string got;
    std::thread reader([&] { got = ReadExactly(server, 1 << 22); });
    std::string block(1 << 20, 'q');
    engine.Send("one", 3);
    engine.Send(block.data(), static_cast<int>(block.size()));
    engine.Send("three", 5);
    engine.Disconnect(false);
    reader.join();
    EXPECT_EQ(got.size(), 3 + block.size() + 5);
    EXPECT_EQ(got.substr(got.size() - 5), "three");
    EXPECT_FALSE(engine.IsConnected(false));
    EXPECT_EQ(engine.GetPort(), 0);
    EXPECT_EQ(engine.GetHost().Length(), 0);
    close(server);
    server = -1;

    // The same engine connects again without another Init.
    observer.events.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    engine.Send("again", 5);
    EXPECT_EQ(ReadExactly(server, 5), "again");
}

TEST_F(SocketEngineTest, ShutdownAndInitAgain)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    engine.Disconnect(true);
    engine.Shutdown();
    EXPECT_TRUE(host.runnables.empty());
    close(server);
    server = -1;
    Recorder second;
    ASSERT_EQ(engine.Init(&host, &second), 1);
    ASSERT_EQ(engine.Connect(CTorvelString(u"127.0.0.1"), listener.port), 1);
    EXPECT_EQ(second.Count(1, 0), 1);
    EXPECT_EQ(observer.Count(1, 0), 1);
    server = listener.Accept();
    WriteAll(server, "xyz");
    EXPECT_TRUE(Pump(engine, [&] { return second.received == "xyz"; }));
    engine.Disconnect(true);
}

TEST(SocketEngine, DeletingAConnectedEngineEndsItsThreads)
{
    FakeHost host;
    Recorder observer;
    Listener listener;
    CSocketEngine* engine = new CSocketEngine;
    ASSERT_EQ(engine->Init(&host, &observer), 1);
    int before = OpenDescriptors();
    ASSERT_EQ(engine->Connect(CTorvelString(u"127.0.0.1"), listener.port), 1);
    engine->Send("x", 1);
    delete engine;
    EXPECT_LE(OpenDescriptors(), before);
    EXPECT_TRUE(host.runnables.empty());
}

TEST(SocketEngine, PipeThatCannotBeMadeFailsInit)
{
    FakeHost host;
    Recorder observer;
    CSocketEngine engine;
    engine.IsConnected(false); // see above: seen by the sanitizers before the limit
    int result;
    {
        NoMoreDescriptors full;
        result = engine.Init(&host, &observer);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(observer.events.empty());
    engine.Run(0);
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].state, 0);
    EXPECT_EQ(observer.events[0].code, 8);
    engine.Shutdown();
    EXPECT_TRUE(host.runnables.empty());
}

TEST(SocketEngine, InitNeedsAHost)
{
    CSocketEngine engine;
    Recorder observer;
    EXPECT_EQ(engine.Init(nullptr, &observer), 0);
    engine.Shutdown();
}

} // namespace

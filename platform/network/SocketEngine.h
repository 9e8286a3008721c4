#pragma once
// The TCP client of one server connection. A sender thread writes the queued messages, a
// receiver thread queues what arrives; every frame Run hands the received chunks and then
// the status pairs to the observer on the main thread.
#include <atomic>
#include <cstdint>
#include <sys/select.h>
#include <time.h>

#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelMutex.h"
#include "engine/runtime/TorvelRunnable.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelThread.h"
#include "engine/runtime/TorvelRunnableHost.h"
#include "platform/network/SocketClock.h"

// The status pairs an engine reports, (state, code):
//   (CONNECTED, NONE)          Connect succeeded, both threads run;
//   (FAILED, NO_CONNECTION)    the host name is not resolved or the TCP connect failed;
//   (ERROR, NO_SOCKET)         the socket cannot be made;
//   (ERROR, NO_THREAD)         a thread cannot be made or started;
//   (ERROR, NO_PIPE)           the wake-up pipe cannot be made;
//   (FAILED, SEND_FAILED)      Send while not connected, or five writes in a row failed;
//   (CLOSED, NONE)             not connected when asked to report, or the peer closed;
//   (ERROR, WAIT_FAILED)       a thread's readiness wait failed;
//   (TIMEOUT, SEND_TIMEOUT)    the socket was not writable within the send wait;
//   (TIMEOUT, RECEIVE_TIMEOUT) four receive waits in a row without data;
//   (ERROR, RECEIVE_FAILED)    the receive failed, or its block cannot be allocated;
//   (ERROR, RECEIVE_OVERFLOW)  more arrived than the receive queue holds (a flood): the
//                              connection is broken, what it queued is dropped;
//   (ERROR, SEND_OVERFLOW)     more was queued to send than the send queue holds (a peer
//                              that does not read): the connection is broken.
enum SocketState : int {
    SOCKET_STATE_ERROR = 0,
    SOCKET_STATE_CONNECTED = 1,
    SOCKET_STATE_FAILED = 2,
    SOCKET_STATE_TIMEOUT = 3,
    SOCKET_STATE_CLOSED = 4,
};

enum SocketCode : int {
    SOCKET_CODE_NONE = 0,
    SOCKET_CODE_NO_SOCKET = 1,
    SOCKET_CODE_NO_CONNECTION = 2,
    SOCKET_CODE_NO_THREAD = 4,
    SOCKET_CODE_WAIT_FAILED = 5,
    SOCKET_CODE_RECEIVE_TIMEOUT = 6,
    SOCKET_CODE_RECEIVE_FAILED = 7,
    SOCKET_CODE_NO_PIPE = 8,
    SOCKET_CODE_SEND_TIMEOUT = 9,
    SOCKET_CODE_SEND_FAILED = 10,
    SOCKET_CODE_RECEIVE_OVERFLOW = 11,
    SOCKET_CODE_SEND_OVERFLOW = 12,
};

class ISocketEngineObserver {
public:
    // One status pair (SocketState, SocketCode).
    virtual void OnStatus(int state, int code) = 0;
    // One received chunk as one receive call returned it; the bytes are the engine's and
    // are freed when the call returns.
    virtual void OnData(const char* data, int size) = 0;

protected:
    virtual ~ISocketEngineObserver() = default;
};

// A queue entry: data (owned by the queue, delete[]) with size, or a status pair with
// null data, size 0 and state and code. A send entry marked latest is replaced by the next
// one sent with SendLatest while it waits.
struct CSocketPacket {
    char* data = nullptr;
    int size = 0;
    int state = -1;
    int code = 0;
    bool latest = false;
};
using CSocketPacketArray = CTorvelArray<CSocketPacket>;

class CSocketEngine : public ITorvelRunnable {
public:
    static constexpr int kReceiveBufferSize = 65536;
    // What one engine holds at most. Received bytes not yet delivered: beyond, the
    // connection is broken (a server cannot make the client grow without bound).
    static constexpr int kReceiveQueueLimit = 8 * 1024 * 1024;
    // Received bytes one frame hands to the observer: more waits for the next frames, so a
    // flood costs each frame a bounded amount of work.
    static constexpr int kFrameIntake = 256 * 1024;
    // Queued to send and not yet taken by the sender: beyond either, the connection is
    // broken (a peer that does not read cannot hold the client's memory or its messages).
    static constexpr int kSendQueueLimit = 4 * 1024 * 1024;
    static constexpr int kSendQueueCountLimit = 4096;

    class SendThread : public ITorvelThread {
    public:
        ~SendThread() override;
        void Run() override;
        virtual int Start(CSocketEngine* engine);
        virtual int Stop();

    private:
        bool WriteAll(const char* data, int size);

        CSocketEngine* m_engine = nullptr;
        char* m_buffer = nullptr;
        int m_capacity = 0;
    };

    class ReceiveThread : public ITorvelThread {
    public:
        void Run() override;
        virtual int Start(CSocketEngine* engine);
        virtual int Stop();

    private:
        char m_buffer[kReceiveBufferSize];
        CSocketEngine* m_engine = nullptr;
    };

    CSocketEngine();
    CSocketEngine(const CSocketEngine&) = delete;
    CSocketEngine& operator=(const CSocketEngine&) = delete;
    // Frees the queues; the owner calls Disconnect and Shutdown first (threads and
    // descriptors still held are ended here all the same).
    ~CSocketEngine() override;

    // 0 when the host is null or the wake-up pipe cannot be made (then (ERROR, NO_PIPE) is
    // posted).
    [[nodiscard]] int Init(ITorvelRunnableHost* host, ISocketEngineObserver* observer);
    // Blocks for the look-up and the connect. 1 when connected ((CONNECTED, NONE) already
    // reported inside the call), 0 on failure with its pair queued for the next Run.
    [[nodiscard]] int Connect(const CTorvelString& host, int port);
    // Queues a copy for the sender; (FAILED, SEND_FAILED) inside the call when not connected.
    // Beyond the send queue's bounds nothing is queued and (ERROR, SEND_OVERFLOW) comes
    // with the next Run.
    void Send(const void* data, int size);
    // As Send, for an answer of which only the newest matters (the keep-alive echo): it
    // takes the place of one sent this way that still waits, so such answers never pile
    // up ahead of other messages.
    void SendLatest(const void* data, int size);
    bool IsConnected(bool report);
    // True once 30 s passed without data while connected; the idle time restarts then.
    bool CheckIdle();
    // Queues a status pair for the next Run; any thread.
    void PostStatus(int state, int code);
    void ClearSendQueue();
    void Run(float seconds) override;
    // Sends what is queued (1 s at most), delivers what was received and closes.
    void Disconnect(bool clearObserver);
    void Shutdown();

    int GetPort() const { return m_port; }
    const CTorvelString& GetHost() const { return m_host; }
    // Shorter waits than the 30 s receive and 1 s send waits, for tests.
    void SetWaits(int receiveMs, int sendMs);
    // For tests: the clock the receive time-out is measured on from the next Connect (null:
    // the monotonic clock), and a wake-up for the receiver to read it again once moved.
    void SetClock(ISocketClock* clock);
    void ClockMoved();
    // For tests: this engine's next Connect acts as if its receive (1) or send (2) thread
    // could not be started; 0 turns it off.
    void FailNextThreadStart(int which) { m_failThreadStart = which; }
    // For tests: bytes received and not yet delivered, and whether the receiver gave up on
    // a flood (until Run reports it).
    int64_t ReceivedWaiting();
    bool ReceiveOverflowed();

private:
    friend class SendThread;
    friend class ReceiveThread;

    bool Closing() const { return m_closing.load() != 0; }
    void Queue(const void* data, int size, bool latest);
    void Deliver(int budget);
    void DropReceived();
    void WakeReceiver(int word);
    void CloseSocket();
    void StopThreads();
    static void FreeQueue(CSocketPacketArray& queue);

    ITorvelRunnableHost* m_application = nullptr;
    std::atomic<ISocketEngineObserver*> m_observer{nullptr};
    std::atomic<int> m_closing{0};
    CSocketPacketArray m_sendQueue;
    int m_sendQueued = 0;          // bytes in the send queue, under the send mutex
    bool m_sendBroken = false;     // over the send bounds: nothing more queued; main thread
    std::atomic<int> m_sending{0}; // a message taken from the queue is being written
    int m_fillIndex = 0;
    CSocketPacketArray m_receiveQueues[2];
    int64_t m_receiveQueued = 0;    // bytes received and not yet delivered, under the mutex
    bool m_receiveOverflow = false; // the receiver gave up on a flood, under the mutex
    CSocketPacketArray m_delivery;  // taken from a receive queue, not yet delivered
    int m_deliveryNext = 0;         // main thread only, as m_delivery
    ReceiveThread* m_receiveThread = nullptr;
    SendThread* m_sendThread = nullptr;
    CTorvelMutex m_receiveMutex;
    CTorvelMutex m_sendMutex;
    struct SendWake;
    SendWake* m_sendWake;
    int m_socket = -1;
    int m_pipe[2] = {-1, -1};
    timespec m_receiveWait = {30, 0};
    ISocketClock* m_clock = &CSocketMonotonicClock::Instance();
    int m_failThreadStart = 0;
    timespec m_sendWait = {1, 0};
    fd_set m_readSet;
    fd_set m_writeSet;
    float m_idleTime = 0; // main thread only
    int m_port = 0;
    CTorvelString m_host;
};

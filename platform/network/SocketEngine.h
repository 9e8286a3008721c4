#pragma once
// The TCP client of one server connection. A sender thread writes the queued messages, a
// receiver thread queues what arrives; every frame Run hands the received chunks and then
// the status pairs to the observer on the main thread.
#include <atomic>
#include <sys/select.h>
#include <time.h>

#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelMutex.h"
#include "engine/runtime/TorvelRunnable.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelThread.h"
#include "engine/runtime/TorvelRunnableHost.h"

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
//   (ERROR, RECEIVE_FAILED)    the receive failed, or its block cannot be allocated.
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
};

class ISocketEngineObserver {
public:
    // One status pair (SocketState, SocketCode).
    virtual void OnStatus(int state, int code) = 0;
    // One received chunk as one receive call returned it; the bytes are the engine's and
    // are freed when the call returns.
    virtual void OnData(const char* data, int size) = 0;

protected:
    ~ISocketEngineObserver() = default;
};

// A queue entry: data (owned by the queue, delete[]) with size, or a status pair with
// null data, size 0 and state and code.
struct CSocketPacket {
    char* data = nullptr;
    int size = 0;
    int state = -1;
    int code = 0;
};
using CSocketPacketArray = CTorvelArray<CSocketPacket>;

class CSocketEngine : public ITorvelRunnable {
public:
    static const int kReceiveBufferSize = 65536;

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
    int Init(ITorvelRunnableHost* host, ISocketEngineObserver* observer);
    // Blocks for the look-up and the connect. 1 when connected ((CONNECTED, NONE) already
    // reported inside the call), 0 on failure with its pair queued for the next Run.
    int Connect(const CTorvelString& host, int port);
    // Queues a copy for the sender; (FAILED, SEND_FAILED) inside the call when not connected.
    void Send(const void* data, int size);
    bool IsConnected(bool report);
    // True once 30 s passed without data while connected; the idle time restarts then.
    bool CheckIdle();
    // Queues a status pair for the next Run; any thread.
    void PostStatus(int state, int code);
    void ClearSendQueue();
    void Run(float seconds) override;
    // Sends what is queued (about 15 s at most), delivers what was received and closes.
    void Disconnect(bool clearObserver);
    void Shutdown();

    int GetPort() const { return m_port; }
    const CTorvelString& GetHost() const { return m_host; }
    // Shorter waits than the 30 s receive and 1 s send waits, for tests.
    void SetWaits(int receiveMs, int sendMs);
    // For tests: the next Connect acts as if its receive (1) or send (2) thread could not
    // be started; 0 turns it off.
    static void FailThreadStartForTest(int which);

private:
    friend class SendThread;
    friend class ReceiveThread;

    bool Closing() const { return m_closing.load() != 0; }
    void WakeReceiver(int word);
    void CloseSocket();
    void StopThreads();
    static void FreeQueue(CSocketPacketArray& queue);

    ITorvelRunnableHost* m_application = nullptr;
    std::atomic<ISocketEngineObserver*> m_observer{nullptr};
    std::atomic<int> m_closing{0};
    CSocketPacketArray m_sendQueue;
    std::atomic<int> m_sending{0}; // a message taken from the queue is being written
    int m_fillIndex = 0;
    CSocketPacketArray m_receiveQueues[2];
    ReceiveThread* m_receiveThread = nullptr;
    SendThread* m_sendThread = nullptr;
    CTorvelMutex m_receiveMutex;
    CTorvelMutex m_sendMutex;
    struct SendWake;
    SendWake* m_sendWake;
    int m_socket = -1;
    int m_pipe[2] = {-1, -1};
    timespec m_receiveWait = {30, 0};
    timespec m_sendWait = {1, 0};
    fd_set m_readSet;
    fd_set m_writeSet;
    float m_idleTime = 0; // main thread only
    int m_port = 0;
    CTorvelString m_host;
};

#include "platform/network/SocketEngine.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/runtime/TorvelOwned.h"
#include "engine/runtime/TorvelTimer.h"

namespace {

// Linux's bound on a connection's retransmission timeout (from 6.15; older headers lack it).
const int kTcpRtoMaxMs = 44;
const int kResendBoundMs = 1000;
// Data unacknowledged for this long ends the connection. Its retransmissions at most a
// second apart reach the kernel's count of tries (tcp_retries2) after about 15 s whatever a
// longer time says, so the time is the one bound: well past a partition of a few seconds
// that recovers, and short enough that a player whose own link went hears it while its
// opponent's silence has not yet reached the game's bound for a gone opponent (20 s).
const int kGiveUpMs = 12000;

// A word in the wake-up pipe that tells the receiver to end while the engine closes.
const int kStopWord = -1;
// A word that makes the receiver read its clock again.
const int kClockWord = -2;
// Receive waits in a row without data that end the receiver.
const int kReceiveTimeouts = 4;
const int kSendAttempts = 5;
// Passes of 100 ms: a close waits at most a second for a peer that reads slowly or not at
// all, so that ending the application stays prompt.
const int kDrainPasses = 10;

timespec FromMs(int64_t ms)
{
    timespec t;
    t.tv_sec = static_cast<time_t>(ms / 1000);
    t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    return t;
}

int64_t ToMs(const timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000L;
}

} // namespace

// The sender sleeps on this with the send mutex, so a message queued between its finding
// the queue empty and its waiting still wakes it.
struct CSocketEngine::SendWake {
    std::condition_variable_any cv;
};

CSocketEngine::CSocketEngine() : m_sendWake(new SendWake)
{
    FD_ZERO(&m_readSet);
    FD_ZERO(&m_writeSet);
}

CSocketEngine::~CSocketEngine()
{
    // An owner that skipped Disconnect and Shutdown must not leave threads running on a
    // deleted engine, nor the application running it.
    if (m_application) m_application->RemoveRunnable(this);
    m_closing.store(1);
    StopThreads();
    CloseSocket();
    for (int fd : m_pipe)
        if (fd >= 0) close(fd);
    FreeQueue(m_sendQueue);
    FreeQueue(m_receiveQueues[0]);
    FreeQueue(m_receiveQueues[1]);
    FreeQueue(m_delivery);
    delete m_sendWake;
}

void CSocketEngine::FreeQueue(CSocketPacketArray& queue)
{
    for (int i = 0; i < queue.Count(); ++i) delete[] queue.At(i).data;
    queue.SetSize(0);
}

int CSocketEngine::Init(ITorvelRunnableHost* host, ISocketEngineObserver* observer)
{
    if (!host) return 0;
    m_application = host;
    m_observer.store(observer);
    host->AddRunnable(this);
    m_idleTime = 0;
    m_receiveWait = {30, 0};
    m_sendWait = {1, 0};
    for (int& fd : m_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_NO_PIPE);
        return 0;
    }
    m_socket = -1;
    return TE_OK;
}

int64_t CSocketEngine::ReceivedWaiting()
{
    CTorvelMutexLock lock(m_receiveMutex);
    return m_receiveQueued;
}

bool CSocketEngine::ReceiveOverflowed()
{
    CTorvelMutexLock lock(m_receiveMutex);
    return m_receiveOverflow;
}

void CSocketEngine::SetWaits(int receiveMs, int sendMs)
{
    m_receiveWait = FromMs(receiveMs);
    m_sendWait = FromMs(sendMs);
}

void CSocketEngine::SetClock(ISocketClock* clock)
{
    m_clock = clock ? clock : &CSocketMonotonicClock::Instance();
}

void CSocketEngine::ClockMoved() { WakeReceiver(kClockWord); }

int CSocketEngine::Connect(const CTorvelString& host, int port)
{
    if (m_socket != -1) Disconnect(false);
    m_port = port;
    m_idleTime = 0;
    m_host = host;

    int length = host.Length() + 1;
    char* name = new (std::nothrow) char[length];
    if (!name) {
        PostStatus(SOCKET_STATE_FAILED, SOCKET_CODE_NO_CONNECTION);
        return 0;
    }
    host.ToNarrow(name, length);
    name[length - 1] = 0;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int lookup = getaddrinfo(name, nullptr, &hints, &found);
    delete[] name;
    if (lookup != 0 || !found) {
        PostStatus(SOCKET_STATE_FAILED, SOCKET_CODE_NO_CONNECTION);
        return 0;
    }
    sockaddr_in address;
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));

    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket < 0 || m_socket >= FD_SETSIZE || m_pipe[0] >= FD_SETSIZE) {
        CloseSocket();
        PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_NO_SOCKET);
        return 0;
    }
    // Messages are small and each one matters at once: an order held back for the peer's
    // acknowledgement shows a round trip late. A lost segment is resent at least every
    // second rather than after a timeout doubled at each try, or after a partition of a few
    // seconds the connection waits seconds more before it carries anything again; the
    // connection gives up after kGiveUpMs. Kernels without the bound on the timeout refuse
    // it, and keep their own.
    int one = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(m_socket, IPPROTO_TCP, kTcpRtoMaxMs, &kResendBoundMs, sizeof kResendBoundMs);
    setsockopt(m_socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &kGiveUpMs, sizeof kGiveUpMs);
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseSocket();
        PostStatus(SOCKET_STATE_FAILED, SOCKET_CODE_NO_CONNECTION);
        return 0;
    }
    FD_ZERO(&m_readSet);
    FD_SET(m_socket, &m_readSet);
    if (m_pipe[0] >= 0) FD_SET(m_pipe[0], &m_readSet);
    FD_ZERO(&m_writeSet);
    FD_SET(m_socket, &m_writeSet);
    {
        CTorvelMutexLock lock(m_receiveMutex);
        m_fillIndex = 0;
        m_receiveOverflow = false;
    }
    m_sendBroken = false;

    const int failing = m_failThreadStart;
    m_failThreadStart = 0;
    m_receiveThread = failing == 1 ? nullptr : new (std::nothrow) ReceiveThread;
    if (!m_receiveThread || !m_receiveThread->Start(this)) {
        delete m_receiveThread;
        m_receiveThread = nullptr;
        CloseSocket();
        PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_NO_THREAD);
        return 0;
    }
    m_sendThread = failing == 2 ? nullptr : new (std::nothrow) SendThread;
    if (!m_sendThread || !m_sendThread->Start(this)) {
        delete m_sendThread;
        m_sendThread = nullptr;
        // Closing first: a receiver woken before it would report the wake as an error.
        m_closing.store(1);
        StopThreads();
        m_closing.store(0);
        CloseSocket();
        PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_NO_THREAD);
        return 0;
    }
    if (ISocketEngineObserver* observer = m_observer.load())
        observer->OnStatus(SOCKET_STATE_CONNECTED, SOCKET_CODE_NONE);
    return TE_OK;
}

void CSocketEngine::Send(const void* data, int size) { Queue(data, size, false); }

void CSocketEngine::SendLatest(const void* data, int size) { Queue(data, size, true); }

void CSocketEngine::Queue(const void* data, int size, bool latest)
{
    if (size < 1 || !data) return;
    if (!IsConnected(false)) {
        if (ISocketEngineObserver* observer = m_observer.load())
            observer->OnStatus(SOCKET_STATE_FAILED, SOCKET_CODE_SEND_FAILED);
        return;
    }
    if (m_sendBroken) return; // reported once; the observer closes the connection
    char* copy = new (std::nothrow) char[size];
    if (!copy) return;
    std::memcpy(copy, data, static_cast<size_t>(size));
    {
        CTorvelMutexLock lock(m_sendMutex);
        int replace = -1;
        for (int i = 0; latest && i < m_sendQueue.Count(); ++i)
            if (m_sendQueue.At(i).latest) {
                replace = i;
                break;
            }
        int64_t bytes = static_cast<int64_t>(m_sendQueued) + size -
                        (replace >= 0 ? m_sendQueue.At(replace).size : 0);
        int count = m_sendQueue.Count() + (replace >= 0 ? 0 : 1);
        if (bytes <= kSendQueueLimit && count <= kSendQueueCountLimit) {
            if (replace >= 0) {
                CSocketPacket& waiting = m_sendQueue.At(replace);
                delete[] waiting.data;
                waiting.data = copy;
                waiting.size = size;
            } else {
                CSocketPacket packet;
                packet.data = copy;
                packet.size = size;
                packet.latest = latest;
                m_sendQueue.SetAt(m_sendQueue.Count(), packet);
            }
            m_sendQueued = static_cast<int>(bytes);
            m_sendWake->cv.notify_one();
            return;
        }
        FreeQueue(m_sendQueue);
        m_sendQueued = 0;
    }
    delete[] copy;
    m_sendBroken = true;
    std::fprintf(stderr,
                 "Thornet: the peer on port %d does not take what is sent to it; "
                 "connection dropped\n",
                 m_port);
    PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_SEND_OVERFLOW);
}

bool CSocketEngine::IsConnected(bool report)
{
    if (!Closing() && m_socket != -1 && m_receiveThread && m_sendThread) return true;
    if (report)
        if (ISocketEngineObserver* observer = m_observer.load())
            observer->OnStatus(SOCKET_STATE_CLOSED, SOCKET_CODE_NONE);
    return false;
}

bool CSocketEngine::CheckIdle()
{
    if (m_idleTime < 30.0f) return false;
    m_idleTime = 0;
    return true;
}

void CSocketEngine::PostStatus(int state, int code)
{
    CSocketPacket packet;
    packet.state = state;
    packet.code = code;
    CTorvelMutexLock lock(m_receiveMutex);
    CSocketPacketArray& queue = m_receiveQueues[m_fillIndex];
    queue.SetAt(queue.Count(), packet);
}

void CSocketEngine::ClearSendQueue()
{
    CTorvelMutexLock lock(m_sendMutex);
    FreeQueue(m_sendQueue);
    m_sendQueued = 0;
}

void CSocketEngine::Run(float seconds)
{
    if (IsConnected(false)) m_idleTime += seconds;
    Deliver(kFrameIntake);
}

// Hands the observer received entries in queue order until budget bytes of data went out;
// the rest waits in the delivery list for the next call. A new queue is taken only once the
// list is done, so the order holds across frames. An observer may close the connection
// during a call, which delivers on from the same list.
void CSocketEngine::Deliver(int budget)
{
    bool overflow;
    {
        CTorvelMutexLock lock(m_receiveMutex);
        overflow = m_receiveOverflow;
        if (!overflow && m_deliveryNext >= m_delivery.Count()) {
            m_delivery.SetSize(0);
            m_deliveryNext = 0;
            int noted = m_fillIndex;
            m_fillIndex = 1 - m_fillIndex;
            m_delivery.Assign(m_receiveQueues[noted]);
            m_receiveQueues[noted].SetSize(0);
        }
    }
    if (overflow) {
        // A flood: nothing of it is handled, the observer hears the connection is broken.
        DropReceived();
        if (ISocketEngineObserver* observer = m_observer.load())
            observer->OnStatus(SOCKET_STATE_ERROR, SOCKET_CODE_RECEIVE_OVERFLOW);
        return;
    }

    // Data first, then the pairs of the same delivery, whatever their order in the queue.
    CSocketPacketArray statuses;
    int delivered = 0;
    while (m_deliveryNext < m_delivery.Count() && delivered < budget) {
        CSocketPacket packet = m_delivery.At(m_deliveryNext);
        m_delivery.At(m_deliveryNext).data = nullptr;
        ++m_deliveryNext;
        ISocketEngineObserver* observer = m_observer.load();
        if (packet.data) {
            delivered += packet.size;
            {
                CTorvelMutexLock lock(m_receiveMutex);
                m_receiveQueued -= packet.size;
            }
            if (observer) {
                m_idleTime = 0;
                observer->OnData(packet.data, packet.size);
            }
        } else if (observer) {
            statuses.SetAt(statuses.Count(), packet);
        }
        delete[] packet.data;
    }
    for (int i = 0; i < statuses.Count(); ++i)
        if (ISocketEngineObserver* observer = m_observer.load())
            observer->OnStatus(statuses.At(i).state, statuses.At(i).code);
}

void CSocketEngine::DropReceived()
{
    {
        CTorvelMutexLock lock(m_receiveMutex);
        FreeQueue(m_receiveQueues[0]);
        FreeQueue(m_receiveQueues[1]);
        m_receiveQueued = 0;
        m_receiveOverflow = false;
    }
    FreeQueue(m_delivery);
    m_deliveryNext = 0;
}

void CSocketEngine::Disconnect(bool clearObserver)
{
    if (Closing() || !IsConnected(false)) return;
    for (int pass = 0; pass < kDrainPasses; ++pass) {
        int pending;
        {
            CTorvelMutexLock lock(m_sendMutex);
            pending = m_sendQueue.Count() + m_sending.load();
        }
        if (pending == 0 || !m_sendThread->KeepRunning()) break;
        {
            CTorvelMutexLock lock(m_sendMutex);
            m_sendWake->cv.notify_one();
        }
        TorvelSleep(100);
    }
    // Everything received so far, in both queues, reaches the observer before the close.
    for (int pass = 0; pass < 3; ++pass) Deliver(INT_MAX);
    m_closing.store(1);
    StopThreads();
    CloseSocket();
    m_port = 0;
    m_sendBroken = false;
    if (clearObserver) m_observer.store(nullptr);
    m_host.Clear();
    m_closing.store(0);
}

void CSocketEngine::WakeReceiver(int word)
{
    if (m_pipe[1] >= 0) {
        ssize_t written = write(m_pipe[1], &word, sizeof word);
        (void)written; // a full pipe already wakes the receiver
    }
}

// Both threads end before the socket closes, so neither waits on a descriptor that may
// already belong to something else.
void CSocketEngine::StopThreads()
{
    if (m_receiveThread) {
        if (m_receiveThread->IsAlive()) WakeReceiver(kStopWord);
        m_receiveThread->Stop();
        delete m_receiveThread;
        m_receiveThread = nullptr;
    }
    DestroyOwned(m_sendThread, &SendThread::Stop);
}

void CSocketEngine::CloseSocket()
{
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
}

void CSocketEngine::Shutdown()
{
    ClearSendQueue();
    DropReceived();
    if (m_application) m_application->RemoveRunnable(this);
    m_closing.store(1);
    StopThreads();
    CloseSocket();
    m_closing.store(0);
    for (int& fd : m_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    m_port = 0;
    m_application = nullptr;
}

CSocketEngine::SendThread::~SendThread()
{
    Stop();
    delete[] m_buffer;
}

int CSocketEngine::SendThread::Start(CSocketEngine* engine)
{
    m_engine = engine;
    return ITorvelThread::Start(TE_THREAD_PRIORITY_DEFAULT);
}

int CSocketEngine::SendThread::Stop()
{
    if (m_engine) {
        // Clear the flag under the send mutex, so a sender about to wait sees it.
        CTorvelMutexLock lock(m_engine->m_sendMutex);
        m_keepRunning.store(0);
        m_engine->m_sendWake->cv.notify_all();
    }
    int result = ITorvelThread::Stop();
    m_engine = nullptr;
    return result;
}

bool CSocketEngine::SendThread::WriteAll(const char* data, int size)
{
    CSocketEngine* e = m_engine;
    int failures = 0;
    int done = 0;
    while (done < size) {
        if (e->Closing()) return false;
        fd_set writable = e->m_writeSet;
        int ready = pselect(e->m_socket + 1, nullptr, &writable, nullptr, &e->m_sendWait, nullptr);
        if (ready < 0) {
            if (errno == EINTR) continue;
            e->PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_WAIT_FAILED);
            return false;
        }
        if (ready == 0) {
            e->PostStatus(SOCKET_STATE_TIMEOUT, SOCKET_CODE_SEND_TIMEOUT);
            return false;
        }
        // Never a blocking write: a peer that stops reading must not hold the sender (and a
        // Disconnect waiting for it) forever; what does not fit waits for the next pselect.
        ssize_t sent = send(e->m_socket, data + done, static_cast<size_t>(size - done),
                            MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += static_cast<int>(sent);
            failures = 0;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        } else if (++failures >= kSendAttempts) {
            e->PostStatus(SOCKET_STATE_FAILED, SOCKET_CODE_SEND_FAILED);
            return false;
        }
    }
    return true;
}

void CSocketEngine::SendThread::Run()
{
    CSocketEngine* e = m_engine;
    while (KeepRunning()) {
        if (e->Closing()) return;
        CSocketPacket packet;
        {
            CTorvelMutexLock lock(e->m_sendMutex);
            while (e->m_sendQueue.Count() == 0 && KeepRunning() && !e->Closing())
                e->m_sendWake->cv.wait(lock);
            if (e->m_sendQueue.Count() == 0) continue;
            packet = e->m_sendQueue.At(0);
            e->m_sendQueue.RemoveAt(0);
            e->m_sendQueued -= packet.size;
            e->m_sending.store(1);
        }
        if (packet.size > m_capacity) {
            char* grown = new (std::nothrow) char[packet.size];
            if (!grown) {
                delete[] packet.data;
                e->m_sending.store(0);
                e->PostStatus(SOCKET_STATE_FAILED, SOCKET_CODE_SEND_FAILED);
                e->ClearSendQueue();
                return;
            }
            delete[] m_buffer;
            m_buffer = grown;
            m_capacity = packet.size;
        }
        std::memcpy(m_buffer, packet.data, static_cast<size_t>(packet.size));
        delete[] packet.data;
        bool written = WriteAll(m_buffer, packet.size);
        e->m_sending.store(0);
        if (!written) {
            e->ClearSendQueue();
            return;
        }
        TorvelSleep(1);
    }
}

int CSocketEngine::ReceiveThread::Start(CSocketEngine* engine)
{
    m_engine = engine;
    return ITorvelThread::Start(TE_THREAD_PRIORITY_DEFAULT);
}

int CSocketEngine::ReceiveThread::Stop()
{
    int result = ITorvelThread::Stop();
    m_engine = nullptr;
    return result;
}

void CSocketEngine::ReceiveThread::Run()
{
    CSocketEngine* e = m_engine;
    if (!e) return;
    // The time-out counts whole receive waits on the engine's clock since the last data. An
    // invalid wait is handed to the readiness wait as it is, which refuses it.
    const int64_t waitMs = ToMs(e->m_receiveWait);
    const int64_t limitMs = kReceiveTimeouts * waitMs;
    int64_t quietSince = e->m_clock->NowMs();
    while (true) {
        if (!KeepRunning() || e->Closing()) return;
        const int64_t quietMs = e->m_clock->NowMs() - quietSince;
        if (waitMs >= 0 && quietMs >= limitMs) {
            e->PostStatus(SOCKET_STATE_TIMEOUT, SOCKET_CODE_RECEIVE_TIMEOUT);
            return;
        }
        const timespec wait = waitMs > 0 ? FromMs(waitMs - quietMs % waitMs) : e->m_receiveWait;
        fd_set readable = e->m_readSet;
        int highest = e->m_socket > e->m_pipe[0] ? e->m_socket : e->m_pipe[0];
        int ready = pselect(highest + 1, &readable, nullptr, nullptr, &wait, nullptr);
        bool clockMoved = false;
        if (ready > 0 && e->m_pipe[0] >= 0 && FD_ISSET(e->m_pipe[0], &readable)) {
            int word = 0;
            while (read(e->m_pipe[0], &word, sizeof word) == static_cast<ssize_t>(sizeof word)) {
                if (word == kStopWord && e->Closing()) return;
                if (word == kClockWord) clockMoved = true;
            }
        }
        if (!e->m_observer.load() || e->Closing() || !KeepRunning()) return;
        if (ready < 0) {
            if (errno == EINTR) continue;
            e->PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_WAIT_FAILED);
            return;
        }
        // An empty wait: the clock, read again above, says whether it was the last.
        if (ready == 0) continue;
        if (!FD_ISSET(e->m_socket, &readable)) {
            if (clockMoved) continue;
            e->PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_RECEIVE_FAILED);
            return;
        }
        ssize_t got = recv(e->m_socket, m_buffer, sizeof m_buffer, 0);
        if (e->Closing()) return;
        if (got == 0) {
            e->PostStatus(SOCKET_STATE_CLOSED, SOCKET_CODE_NONE);
            return;
        }
        if (got < 0) {
            if (errno == EINTR) continue;
            e->PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_RECEIVE_FAILED);
            return;
        }
        // Before the data can be delivered: whoever sees it sees the count restarted.
        quietSince = e->m_clock->NowMs();
        char* block = new (std::nothrow) char[got];
        if (!block) {
            e->PostStatus(SOCKET_STATE_ERROR, SOCKET_CODE_RECEIVE_FAILED);
            return;
        }
        std::memcpy(block, m_buffer, static_cast<size_t>(got));
        CSocketPacket packet;
        packet.data = block;
        packet.size = static_cast<int>(got);
        bool overflow = false;
        {
            CTorvelMutexLock lock(e->m_receiveMutex);
            if (e->m_receiveQueued + got > kReceiveQueueLimit) {
                e->m_receiveOverflow = true;
                overflow = true;
            } else {
                CSocketPacketArray& queue = e->m_receiveQueues[e->m_fillIndex];
                queue.SetAt(queue.Count(), packet);
                e->m_receiveQueued += got;
            }
        }
        if (overflow) {
            delete[] block;
            std::fprintf(stderr,
                         "Thornet: the server on port %d sent more than the client holds; "
                         "connection dropped\n",
                         e->m_port);
            return;
        }
    }
}

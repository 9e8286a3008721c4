#pragma once
// Asks the device for an Internet connection before the client talks to its servers and
// waits for the answer on the main thread, for a bounded time.
#include "platform/network/QuorConnectivity.h"

class CQuorNetConnection {
public:
    // 20000 passes of 0.5 ms: the longest the main thread waits for an answer.
    static const int kWaitPasses = 20000;

    CQuorNetConnection() = default;
    CQuorNetConnection(const CQuorNetConnection&) = delete;
    CQuorNetConnection& operator=(const CQuorNetConnection&) = delete;
    // Releases a request still held, so nothing outlives the object.
    virtual ~CQuorNetConnection();

    // 1 when connected (at once when already so), else 0 after the wait.
    [[nodiscard]] int Connect();
    // 1 at once when connected, else Disconnect and Connect.
    [[nodiscard]] int Reconnect();
    // Releases the request and clears the connected flag.
    void Disconnect();
    static void OnConnectionEvent(CQuorConnectivity* connection, int status, void* object);

    int IsConnected() const { return m_connected; }
    CQuorConnectivity* GetConnectivity() const { return m_connection; }
    // Fewer passes than kWaitPasses, for tests of an answer that never comes.
    void SetWaitPasses(int passes) { m_waitPasses = passes; }

private:
    void Release();

    CQuorConnectivity* m_connection = nullptr;
    unsigned long m_handler = 0;
    int m_connected = 0;
    int m_refused = 0; // the device answered disconnected to this request
    int m_waitPasses = kWaitPasses;
};

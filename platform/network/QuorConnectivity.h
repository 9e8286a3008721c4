#pragma once
// The device's Internet connection service, as the client sees it: a connection object
// that is asked to connect and answers with connection events, delivered when the caller
// turns the event loop. This machine has no connection manager: a request reports the
// device as connected, unless a test chose another answer.

class CQuorConnectivity {
public:
    enum Status {
        STATUS_CONNECTED = 0,
        STATUS_DISCONNECTED = 1,
        STATUS_DISCONNECTING = 2,
        STATUS_NETWORK_UP = 3
    };
    // What a request gets, process-wide.
    enum Answer {
        ANSWER_CONNECTED,    // the request is accepted and reports connected
        ANSWER_DISCONNECTED, // the request is accepted and reports disconnected
        ANSWER_REFUSED,      // the request is refused at once, no event follows
        ANSWER_SILENT,       // the request is accepted and nothing is ever reported
    };
    using EventHandler = void (*)(CQuorConnectivity* connection, int status, void* user);

    CQuorConnectivity() = default;
    CQuorConnectivity(const CQuorConnectivity&) = delete;
    CQuorConnectivity& operator=(const CQuorConnectivity&) = delete;
    virtual ~CQuorConnectivity() = default;

    // One handler at a time; returns its id (never 0).
    unsigned long ConnectEvents(EventHandler handler, void* user);
    void DisconnectEvents(unsigned long id);
    void SetAutomaticEvents(bool automatic) { m_automatic = automatic; }
    // Non-zero when the request was accepted; its answer arrives as an event.
    [[nodiscard]] int RequestConnection();
    // Whether an event waits, and delivering one; neither ever blocks.
    bool EventsPending() const { return m_pending >= 0; }
    void Iterate();
    // Queues an event, as the device does when its connection changes later.
    void Report(int status);

    static void SetAnswer(Answer answer);
    static Answer GetAnswer();
    // Requests made in the process so far.
    static int RequestCount();

private:
    EventHandler m_handler = nullptr;
    void* m_user = nullptr;
    unsigned long m_handlerId = 0;
    bool m_automatic = false;
    int m_pending = -1;
};

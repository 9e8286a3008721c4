/*
 * Turns an event-driven connection service into a blocking call. Connect registers
 * OnConnectionEvent, makes a request and turns the event loop until m_connected or m_refused is
 * set or the passes run out. The connection object is kept after a success and released on
 * failure, by Disconnect and by the destructor.
 */
#include "platform/network/QuorNetConnection.h"

#include "engine/runtime/TorvelTypes.h"

#include <new>
#include <unistd.h>

CQuorNetConnection::~CQuorNetConnection() { Release(); }

int CQuorNetConnection::Connect()
{
    if (m_connected) return TE_OK;
    // A disconnected event after an earlier success clears m_connected but leaves the object held,
    // so it is released before a new one takes its place.
    Release();
    m_connection = new (std::nothrow) CQuorConnectivity;
    if (!m_connection) return 0;
    m_handler = m_connection->ConnectEvents(&CQuorNetConnection::OnConnectionEvent, this);
    m_connection->SetAutomaticEvents(true);
    m_refused = 0;
    if (m_connection->RequestConnection()) {
        while (m_connection->EventsPending()) {
            m_connection->Iterate();
            usleep(50);
        }
    }
    // Events are taken without blocking, so the wait ends after its passes at the latest;
    // an answer of disconnected ends it at once.
    for (int pass = 0; pass < m_waitPasses && !m_refused; ++pass) {
        if (m_connected) return TE_OK;
        m_connection->Iterate();
        usleep(500);
    }
    // The last pass may have delivered the event after its own test, so the flag is read once
    // more.
    if (m_connected) return TE_OK;
    Release();
    return 0;
}

int CQuorNetConnection::Reconnect()
{
    if (m_connected) return TE_OK;
    Disconnect();
    return Connect();
}

void CQuorNetConnection::Disconnect()
{
    Release();
    m_connected = 0;
}

void CQuorNetConnection::Release()
{
    if (m_connection) {
        m_connection->DisconnectEvents(m_handler);
        delete m_connection;
    }
    m_connection = nullptr;
    m_handler = 0;
}

void CQuorNetConnection::OnConnectionEvent(CQuorConnectivity*, int status, void* object)
{
    CQuorNetConnection* self = static_cast<CQuorNetConnection*>(object);
    if (status == CQuorConnectivity::STATUS_CONNECTED) {
        self->m_connected = 1;
    } else if (status == CQuorConnectivity::STATUS_DISCONNECTED) {
        self->m_connected = 0;
        self->m_refused = 1;
    }
}

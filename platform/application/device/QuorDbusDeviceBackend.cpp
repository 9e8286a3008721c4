/*
 * Makes blocking calls to handset services over the system bus. Each call builds a BusConnection,
 * takes a proxy for one service from it, waits for the reply and gives everything back. Failures
 * are not reported: vibrating and opening a page then do nothing, and the identifier query returns
 * an empty string.
 */
#include "platform/application/device/QuorDbusDeviceBackend.h"

#include <dbus/dbus-glib-lowlevel.h>
#include <dbus/dbus-glib.h>
#include <dbus/dbus.h>

namespace {

// The full address of one bus method; the first three parts select the proxy, the last names the
// call.
struct DbusCall {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
};

const DbusCall kVibrateCall = {"com.nokia.mce", "/com/nokia/mce/request", "com.nokia.mce.request",
                               "req_vibrator_pattern_activate"};
const DbusCall kOpenUrlCall = {"com.nokia.osso_browser", "/com/nokia/osso_browser/request",
                               "com.nokia.osso_browser", "load_url"};
const DbusCall kImeiCall = {"com.nokia.phone.SIM", "/com/nokia/phone/SIM/security",
                            "Phone.Sim.Security", "get_imei"};
const char* const kVibratePattern = "PatternTouchscreen";

// A private connection per call: a shared one would end the process when the bus goes away
// and would outlive a bus that is restarted.
class BusConnection {
public:
    BusConnection()
    {
        GError* error = nullptr;
        m_bus = dbus_g_bus_get_private(DBUS_BUS_SYSTEM, nullptr, &error);
        // A failed connection leaves m_bus null, which MakeProxy and the destructor both check.
        if (error) g_error_free(error);
        if (m_bus)
            dbus_connection_set_exit_on_disconnect(dbus_g_connection_get_connection(m_bus), FALSE);
    }
    ~BusConnection()
    {
        if (!m_bus) return;
        DBusConnection* connection = dbus_g_connection_get_connection(m_bus);
        // A private connection must be closed explicitly before its last reference goes.
        dbus_connection_close(connection);
        dbus_g_connection_unref(m_bus);
    }
    // A copy would close and release the same connection a second time.
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    DBusGProxy* MakeProxy(const DbusCall& call) const
    {
        return m_bus ? dbus_g_proxy_new_for_name(m_bus, call.service, call.path, call.interface)
                     : nullptr;
    }

private:
    DBusGConnection* m_bus = nullptr;
};

// Calls a method with at most one string argument and no result; errors are dropped.
void CallWithString(const DbusCall& call, const char* argument)
{
    BusConnection bus;
    DBusGProxy* proxy = bus.MakeProxy(call);
    if (!proxy) return;
    GError* error = nullptr;
    // The first G_TYPE_INVALID ends the arguments sent, the second ends the empty list of results.
    dbus_g_proxy_call_with_timeout(proxy, call.method, CQuorDbusDeviceBackend::kReplyTimeoutMs,
                                   &error, G_TYPE_STRING, argument, G_TYPE_INVALID, G_TYPE_INVALID);
    if (error) g_error_free(error);
    // The proxy is released here, before the destructor of bus closes the connection it uses.
    g_object_unref(proxy);
}

} // namespace

void CQuorDbusDeviceBackend::Vibrate() { CallWithString(kVibrateCall, kVibratePattern); }

void CQuorDbusDeviceBackend::OpenUrl(const std::string& url)
{
    CallWithString(kOpenUrlCall, url.c_str());
}

std::string CQuorDbusDeviceBackend::QueryImei()
{
    BusConnection bus;
    DBusGProxy* proxy = bus.MakeProxy(kImeiCall);
    if (!proxy) return std::string();
    GError* error = nullptr;
    char* imei = nullptr;
    // The reply is read as a string and an int; the int has to be listed as well, though its value
    // is not used.
    int unused = 0;
    std::string result;
    if (dbus_g_proxy_call_with_timeout(proxy, kImeiCall.method, kReplyTimeoutMs, &error,
                                       G_TYPE_INVALID, G_TYPE_STRING, &imei, G_TYPE_INT, &unused,
                                       G_TYPE_INVALID) &&
        imei)
        result = imei;
    if (error) g_error_free(error);
    // The string was allocated for the caller and is already copied into result; g_free accepts
    // null, so the failure path needs no test.
    g_free(imei);
    g_object_unref(proxy);
    return result;
}

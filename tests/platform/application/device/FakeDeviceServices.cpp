// Stands in for the handset's vibrator, browser and SIM services on a test's private bus.
// Usage: fake_device_services ADDRESS LOG answer|hang
// Every method call is written to LOG as one line "destination path interface member arg";
// "ready" is written once the three names are owned. In "hang" mode no call is answered.
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Takes the three service names on the given bus, then loops over incoming messages, logging each
// method call and, in answer mode, replying to it. The log is how the test follows the process:
// "ready" tells it that calls can be sent, and the later lines show what arrived. A line is
// flushed before its reply is sent, so a caller that has its answer can already read the line.
const char* const kNames[] = {"com.nokia.mce", "com.nokia.osso_browser", "com.nokia.phone.SIM"};
// The device test expects these same digits, so the two must change together.
const char* const kImei = "351234567890123";
const dbus_int32_t kImeiSecond = 7;

const char* OrDash(const char* text) { return text && *text ? text : "-"; }

// Gives "-" for no argument and "?" for a first argument of another type. The text belongs to the
// message, so it is copied out before the message is released.
std::string FirstStringArgument(DBusMessage* message)
{
    DBusMessageIter args;
    if (!dbus_message_iter_init(message, &args)) return "-";
    if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return "?";
    const char* value = nullptr;
    dbus_message_iter_get_basic(&args, &value);
    return value ? value : "";
}

void Answer(DBusConnection* connection, DBusMessage* call)
{
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (!reply) return;
    if (std::strcmp(OrDash(dbus_message_get_member(call)), "get_imei") == 0) {
        const char* imei = kImei;
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &imei, DBUS_TYPE_INT32, &kImeiSecond,
                                 DBUS_TYPE_INVALID);
    }
    // Sending takes its own reference to the reply, so ours is dropped right after.
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ADDRESS LOG answer|hang\n", argv[0]);
        return 2;
    }
    const bool answer = std::strcmp(argv[3], "answer") == 0;
    FILE* log = std::fopen(argv[2], "a");
    if (!log) return 3;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(argv[1], &error);
    if (!connection || !dbus_bus_register(connection, &error)) {
        std::fprintf(stderr, "fake services: %s\n", error.message ? error.message : "no bus");
        return 4;
    }
    // Without queueing, a name owned by someone else fails at once instead of leaving calls to go
    // to that owner.
    for (const char* name : kNames)
        if (dbus_bus_request_name(connection, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            std::fprintf(stderr, "fake services: cannot own %s\n", name);
            return 5;
        }
    std::fprintf(log, "ready\n");
    std::fflush(log);
    while (dbus_connection_read_write(connection, -1)) {
        // One read can bring several messages, so the queue is emptied before the outer loop
        // blocks again.
        while (DBusMessage* message = dbus_connection_pop_message(connection)) {
            // The bus also sends signals of its own, which must not reach the log.
            if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                std::fprintf(log, "%s %s %s %s %s\n", OrDash(dbus_message_get_destination(message)),
                             OrDash(dbus_message_get_path(message)),
                             OrDash(dbus_message_get_interface(message)),
                             OrDash(dbus_message_get_member(message)),
                             FirstStringArgument(message).c_str());
                std::fflush(log);
                if (answer) Answer(connection, message);
            }
            dbus_message_unref(message);
        }
    }
    std::fclose(log);
    return 0;
}

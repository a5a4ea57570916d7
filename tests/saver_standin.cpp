// A stand-in for a desktop's idle inhibition service on a test's private
// session bus: owns org.freedesktop.ScreenSaver and answers Inhibit and
// UnInhibit at /org/freedesktop/ScreenSaver, printing one line for each:
//   ready                      once the name is owned
//   Inhibit APPLICATION COOKIE
//   UnInhibit COOKIE
// It ends when the bus goes.
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

// Gives a method call one reply, either a return or an error, and a signal none. The caller keeps
// nextCookie, so numbers run on from one call to the next: the first Inhibit gets 1, the second 2.
void Answer(DBusConnection* bus, DBusMessage* call, dbus_uint32_t& nextCookie) {
    const bool ours = dbus_message_has_path(call, kPath);
    DBusMessage* reply = nullptr;
    if (ours && dbus_message_is_method_call(call, kName, "Inhibit")) {
        const char* application = "";
        const char* reason = "";
        // Arguments of other types make this false and leave reply null, so the caller gets the
        // error below. The strings read here belong to call and last only as long as it does.
        if (dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING,
                                  &reason, DBUS_TYPE_INVALID)) {
            const dbus_uint32_t cookie = nextCookie++;
            reply = dbus_message_new_method_return(call);
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
            std::printf("Inhibit %s %u\n", application, cookie);
        }
    } else if (ours && dbus_message_is_method_call(call, kName, "UnInhibit")) {
        dbus_uint32_t cookie = 0;
        if (dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
            reply = dbus_message_new_method_return(call);
            std::printf("UnInhibit %u\n", cookie);
        }
    }
    // Standard output sent to a file is held in a buffer, so a test polling that file would not
    // see the line without this.
    std::fflush(stdout);
    if (reply == nullptr && dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL)
        reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not served here");
    if (reply == nullptr) return;
    // This only queues the reply, holding its own reference; the loop in main writes it out.
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
}

}  // namespace

int main() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "saver_standin: no session bus: %s\n", error.message);
        return 1;
    }
    // Without queueing, a name already owned fails here at once, so "ready" is printed only by the
    // owner.
    if (dbus_bus_request_name(bus, kName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "saver_standin: cannot own %s\n", kName);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    dbus_uint32_t nextCookie = 1;
    // Blocks until there is traffic and turns false on disconnection. The inner loop empties the
    // queue first, since this wait does not look at messages already read.
    while (dbus_connection_read_write(bus, -1)) {
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            Answer(bus, message, nextCookie);
            dbus_message_unref(message);
        }
    }
    return 0;
}

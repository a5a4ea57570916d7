// Xlib's names clash with Allegro's, so Allegro's X header comes after its own.
#include <allegro.h>
#include <xalleg.h>
#include <X11/extensions/scrnsaver.h>
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/screensaver.h"

namespace platform {

namespace {

// The X server's saver, asked on the game thread: one short request.
bool serverHeld = false;

// The server counts suspensions per client, so a repeated wish returns early and each suspend is
// matched by one release.
void HoldServerSaver(bool held) {
    if (held == serverHeld) return;
    serverHeld = held;
    XLOCK();
    Display* dpy = _xwin.display;
    int event = 0, error = 0;
    if (dpy != nullptr && XScreenSaverQueryExtension(dpy, &event, &error)) {
        XScreenSaverSuspend(dpy, held ? True : False);
        // Without the flush the request could sit in Xlib's buffer until some later call sends it.
        XFlush(dpy);
    }
    XUNLOCK();
}

// The session bus's address, without starting a bus where none runs (as
// libdbus's own look-up may).
std::string SessionBusAddress() {
    // A variable set to nothing counts as unset. With XDG_RUNTIME_DIR as /run/user/1000 and a
    // socket there named bus, the result is unix:path=/run/user/1000/bus; "" means no bus to ask.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return "";
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info;
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
    return "unix:path=" + socket;
}

// Each call waits this long at most for its answer.
constexpr int kCallTimeoutMs = 1000;
// Serves as both the bus name and the interface name in Call.
constexpr const char* kService = "org.freedesktop.ScreenSaver";
// Desktops serve the interface at one of these paths, or both.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

// The bus side, on its own thread: holds or releases the desktop's idle
// inhibition whenever the wish changes.
class BusHold {
public:
    ~BusHold() { End(); }

    // Only records the wish, so the caller never waits for the bus. The thread starts with the
    // first wish that differs from wanted: a first Want(false) starts none.
    void Want(bool held) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (wanted == held) return;
            wanted = held;
            if (!thread.joinable()) thread = std::thread(&BusHold::Run, this);
        }
        changed.notify_one();
    }

    void End() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            wanted = false;
            ending = true;
        }
        changed.notify_one();
        // Joined with the mutex free, as Run needs it to see ending and to finish a call under
        // way.
        if (thread.joinable()) thread.join();
        ending = false;
    }

private:
    // Calls the bus with the mutex released, so Want can change the wish meanwhile. If true turns
    // to false during Inhibit, held becomes true, differs from wanted, and the next pass releases
    // at once.
    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return ending || wanted != held; });
            const bool want = wanted;
            if (want != held) {
                lock.unlock();
                if (want)
                    Inhibit();
                else
                    UnInhibit();
                lock.lock();
                // Set even when the call failed: a failed request is not repeated until the wish
                // changes.
                held = want;
            }
            // End sets wanted to false, so a hold still in place is released in this pass before
            // the loop is left.
            if (ending && wanted == held) break;
        }
        lock.unlock();
        Disconnect();
    }

    // Tries the bus once; after a failure later calls return false without another attempt.
    bool Connect() {
        if (bus != nullptr) return true;
        if (triedBus) return false;
        triedBus = true;
        const std::string address = SessionBusAddress();
        if (address.empty()) return false;
        DBusError error;
        dbus_error_init(&error);
        bus = dbus_connection_open_private(address.c_str(), &error);
        if (bus != nullptr && !dbus_bus_register(bus, &error)) Disconnect();
        dbus_error_free(&error);
        // A session bus that goes away must not make libdbus end the process.
        if (bus != nullptr) dbus_connection_set_exit_on_disconnect(bus, FALSE);
        return bus != nullptr;
    }

    void Disconnect() {
        if (bus == nullptr) return;
        // A private connection has to be closed before its last reference is dropped.
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }

    // Calls method at the first path that answers; the reply, or null.
    DBusMessage* Call(const char* method, int firstType, const void* first, int secondType,
                      const void* second) {
        for (const char* path : kPaths) {
            DBusMessage* call = dbus_message_new_method_call(kService, path, kService, method);
            if (call == nullptr) return nullptr;
            // Arguments are passed by address. A secondType of DBUS_TYPE_INVALID ends the list
            // early, so second is then not read.
            dbus_message_append_args(call, firstType, first, secondType, second,
                                     DBUS_TYPE_INVALID);
            DBusError error;
            dbus_error_init(&error);
            DBusMessage* reply =
                dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error);
            dbus_message_unref(call);
            // With no service or no answer in time, the other path would fare no better and could
            // cost a second wait. Other errors, such as an unknown object, go on to the next path.
            const bool noService = dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
                                   dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) ||
                                   dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT);
            dbus_error_free(&error);
            if (reply != nullptr || noService) return reply;
        }
        return nullptr;
    }

    void Inhibit() {
        if (!Connect()) return;
        const char* application = "Quorvane";
        const char* reason = "A run is being played";
        DBusMessage* reply = Call("Inhibit", DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING,
                                  &reason);
        if (reply == nullptr) return;
        dbus_uint32_t value = 0;
        // The cookie names this inhibition and must be given back to release it. A reply of
        // another type leaves haveCookie false, and UnInhibit then sends nothing.
        if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID)) {
            cookie = value;
            haveCookie = true;
        }
        dbus_message_unref(reply);
    }

    void UnInhibit() {
        if (!haveCookie || bus == nullptr) return;
        haveCookie = false;
        const dbus_uint32_t value = cookie;
        if (DBusMessage* reply =
                Call("UnInhibit", DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID, nullptr))
            dbus_message_unref(reply);
    }

    // Guards the three flags marked below; it is never held during a bus call.
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool wanted = false;  // under mutex
    bool held = false;    // under mutex: what the bus was last asked
    bool ending = false;  // under mutex
    // The bus thread's own.
    DBusConnection* bus = nullptr;
    bool triedBus = false;
    bool haveCookie = false;
    dbus_uint32_t cookie = 0;
};

// Built at the first call; its destructor ends the thread at process exit if EndScreenSaverHold
// was not called.
BusHold& Bus() {
    static BusHold hold;
    return hold;
}

}  // namespace

void HoldScreenSaver(bool held) {
    HoldServerSaver(held);
    Bus().Want(held);
}

// Returns once the bus thread has released its hold and ended, which may take as long as its calls
// wait for answers.
void EndScreenSaverHold() {
    HoldServerSaver(false);
    Bus().End();
}

}  // namespace platform

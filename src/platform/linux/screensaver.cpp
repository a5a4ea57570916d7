// Xlib's names clash with Allegro's, so Allegro's X header comes after its own.
#include <allegro.h>
#include <xalleg.h>
#include <X11/extensions/scrnsaver.h>
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/screensaver.h"

namespace platform {

namespace {

// The X server's saver, asked on the game thread: one short request.
bool serverHeld = false;

void HoldServerSaver(bool held) {
    if (held == serverHeld) return;
    serverHeld = held;
    XLOCK();
    Display* dpy = _xwin.display;
    int event = 0, error = 0;
    if (dpy != nullptr && XScreenSaverQueryExtension(dpy, &event, &error)) {
        XScreenSaverSuspend(dpy, held ? True : False);
        XFlush(dpy);
    }
    XUNLOCK();
}

// The session bus's address, without starting a bus where none runs (as
// libdbus's own look-up may).
std::string SessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return "";
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info;
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
    return "unix:path=" + socket;
}

// The way into the bus, and then each call, waits this long at most, so that
// the end waits at most for one call under way and the release.
constexpr auto kConnect = std::chrono::milliseconds(500);
constexpr int kCallTimeoutMs = 400;
constexpr const char* kService = "org.freedesktop.ScreenSaver";
// Desktops serve the interface at one of these paths, or both.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

// The bus side, on its own thread: holds or releases the desktop's idle
// inhibition whenever the wish changes. Shared by the thread and its owner,
// so that a thread the owner stops waiting for still has it.
class BusSide {
public:
    // Whether the wish changed.
    bool Want(bool held) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (wanted == held) return false;
            wanted = held;
        }
        changed.notify_one();
        return true;
    }

    // Asks the thread to release the hold and end; whether it ended within wait.
    bool End(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(mutex);
        wanted = false;
        ending = true;
        changed.notify_one();
        return ended.wait_for(lock, wait, [this] { return finished; });
    }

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
                held = want;
            }
            if (ending && wanted == held) break;
        }
        lock.unlock();
        Disconnect();
        lock.lock();
        finished = true;
        ended.notify_all();
    }

private:
    // libdbus's own calls wait without end for a bus that accepts and never
    // answers (its time-outs start only once the bus has let us in), so the
    // way in is taken here step by step, within kConnect.
    bool Connect() {
        if (bus != nullptr) return true;
        if (triedBus) return false;
        triedBus = true;
        const std::string address = SessionBusAddress();
        if (address.empty()) return false;
        const auto deadline = std::chrono::steady_clock::now() + kConnect;
        DBusError error;
        dbus_error_init(&error);
        bus = dbus_connection_open_private(address.c_str(), &error);
        dbus_error_free(&error);
        if (bus == nullptr) return false;
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        if (!LetIn(deadline) || !SayHello(deadline)) Disconnect();
        return bus != nullptr;
    }

    static int MsUntil(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

    // The bus's authentication, done by libdbus's reads and writes, each
    // bounded by what is left of the time.
    bool LetIn(std::chrono::steady_clock::time_point deadline) {
        while (!dbus_connection_get_is_authenticated(bus)) {
            const int left = MsUntil(deadline);
            if (left == 0 || !dbus_connection_read_write(bus, left)) return false;
        }
        return true;
    }

    // The bus's Hello, which every client says first (dbus_bus_register says
    // it with libdbus's default time-out of 25 s).
    bool SayHello(std::chrono::steady_clock::time_point deadline) {
        const int left = MsUntil(deadline);
        if (left == 0) return false;
        DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                          DBUS_INTERFACE_DBUS, "Hello");
        if (hello == nullptr) return false;
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, hello, left, &error);
        dbus_message_unref(hello);
        dbus_error_free(&error);
        if (reply == nullptr) return false;
        dbus_message_unref(reply);
        return true;
    }

    void Disconnect() {
        if (bus == nullptr) return;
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
            dbus_message_append_args(call, firstType, first, secondType, second,
                                     DBUS_TYPE_INVALID);
            DBusError error;
            dbus_error_init(&error);
            DBusMessage* reply =
                dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error);
            dbus_message_unref(call);
            const bool noService = dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
                                   dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) ||
                                   dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT);
            dbus_error_free(&error);
            if (reply != nullptr || noService) return reply;
        }
        return nullptr;
    }

    bool Ending() {
        std::lock_guard<std::mutex> lock(mutex);
        return ending;
    }

    void Inhibit() {
        if (!Connect() || Ending()) return;
        const char* application = "Quorvane";
        const char* reason = "A run is being played";
        DBusMessage* reply = Call("Inhibit", DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING,
                                  &reason);
        if (reply == nullptr) return;
        dbus_uint32_t value = 0;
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

    std::mutex mutex;
    std::condition_variable changed;
    std::condition_variable ended;
    bool wanted = false;    // under mutex
    bool held = false;      // under mutex: what the bus was last asked
    bool ending = false;    // under mutex
    bool finished = false;  // under mutex: the thread is done with the bus
    // The bus thread's own.
    DBusConnection* bus = nullptr;
    bool triedBus = false;
    bool haveCookie = false;
    dbus_uint32_t cookie = 0;
};

// Owns the bus thread. The end waits for it at most kEndWait: every call of
// ours has a time limit, but libdbus shares locks between connections, and
// another library's call stuck on a silent bus (SDL's, for one) can hold
// them without end. A thread that does not end in time is left to the
// process's end, holding its own BusSide.
class BusHold {
public:
    ~BusHold() { End(); }

    void Want(bool held) {
        if (side == nullptr) side = std::make_shared<BusSide>();
        if (side->Want(held) && !thread.joinable())
            thread = std::thread([shared = side] { shared->Run(); });
    }

    void End() {
        if (side == nullptr) return;
        if (thread.joinable()) {
            if (side->End(kEndWait))
                thread.join();
            else
                thread.detach();
        }
        side.reset();
    }

private:
    static constexpr auto kEndWait = std::chrono::milliseconds(1000);
    std::shared_ptr<BusSide> side;
    std::thread thread;
};

BusHold& Bus() {
    static BusHold hold;
    return hold;
}

}  // namespace

void HoldScreenSaver(bool held) {
    HoldServerSaver(held);
    Bus().Want(held);
}

void EndScreenSaverHold() {
    HoldServerSaver(false);
    Bus().End();
}

}  // namespace platform

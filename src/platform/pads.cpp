#include "platform/pads.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "ol/core/Util.h"
#include "platform/stopsignals.h"

namespace platform {

namespace {

// SDL's start (SDL_InitSubSystem) talks to the desktop's session and system
// buses with calls that wait as long as a silent bus keeps them waiting, so
// it runs on a thread of its own and the game never waits for it longer than
// kPromptStart: pads join when it ends, or never.
enum StartState : int { kIdle, kStarting, kStarted, kFailed, kAbandoned };
std::atomic<int> startState{kIdle};
static_assert(std::atomic<int>::is_always_lock_free, "read after the process began to end");
constexpr auto kPromptStart = std::chrono::milliseconds(300);
// SDL's error when its start failed, written by the start thread before it
// says kFailed.
char startError[256] = "";

// Owns the start thread. A start that has ended is joined; one still stuck
// in a bus call cannot be, so it is abandoned: the thread then touches
// nothing of ours but startState and startError (plain data that outlives
// every static) and its promise (its own), and the process ends without
// waiting for it. SDL's layer it may still bring up is never used nor shut
// down.
class StartThread {
public:
    ~StartThread() { Finish(); }

    void Launch() {
        std::promise<void> done;
        ended = done.get_future();
        // The stop signals stay with the game thread, also for SDL's own threads.
        const StopSignalsHeldBack heldBack;
        thread = std::thread(Run, std::move(done));
    }

    // Waits at most for wait for the start to end; whether it has.
    bool Ended(std::chrono::milliseconds wait) {
        return ended.valid() && ended.wait_for(wait) == std::future_status::ready;
    }

    // Joins an ended start; abandons one still under way. After it the state
    // is kIdle, or kAbandoned for good.
    void Finish() {
        if (!thread.joinable()) return;
        int expected = kStarting;
        if (startState.compare_exchange_strong(expected, kAbandoned)) {
            thread.detach();
            return;
        }
        thread.join();
        ended = {};
    }

private:
    static void Run(std::promise<void> done) {
        const bool ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (ok) {
            // The pads are polled, so no event is queued for nobody to take.
            SDL_JoystickEventState(SDL_IGNORE);
            SDL_GameControllerEventState(SDL_IGNORE);
        } else {
            SDL_strlcpy(startError, SDL_GetError(), sizeof startError);
        }
        // SDL keeps thread-local data (its error text) for a thread it did not
        // start until told that the thread is done with it.
        SDL_TLSCleanup();
        int expected = kStarting;
        startState.compare_exchange_strong(expected, ok ? kStarted : kFailed);
        done.set_value();
    }

    std::thread thread;
    std::future<void> ended;
};

StartThread starter;
std::chrono::steady_clock::time_point startedAt;
bool saidLate = false;

bool padsStarted = false;
SDL_GameController* playingPad = nullptr;
bool padHasRumble = false;
bool padRumbling = false;
// The newest joystick when they were last looked over for a pad to play:
// SDL numbers joysticks in the order they come, so one plugged in since is
// newer. Pulling out the pad that played has them looked over again.
SDL_JoystickID newestLookedOver = -1;
bool lookAgain = true;
// A pad that SDL names but could not open (busy, permissions changing as it
// comes) is tried again after a while, without waiting for another joystick.
constexpr Uint32 kReopenMs = 1000;
bool reopenDue = false;
Uint32 reopenAt = 0;

float PadAxis(SDL_GameControllerAxis axis) {
    return std::max(-1.0f, SDL_GameControllerGetAxis(playingPad, axis) / 32767.0f);
}

bool PadButton(SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(playingPad, button) != 0;
}

PadState ReadPlayingPad() {
    PadState pad;
    pad.leftX = PadAxis(SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftY = PadAxis(SDL_CONTROLLER_AXIS_LEFTY);
    pad.rightX = PadAxis(SDL_CONTROLLER_AXIS_RIGHTX);
    pad.rightY = PadAxis(SDL_CONTROLLER_AXIS_RIGHTY);
    pad.trigger = std::max(0.0f, PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.padLeft = PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.padRight = PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad.padUp = PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.padDown = PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.shoulder = PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad.start = PadButton(SDL_CONTROLLER_BUTTON_START);
    pad.back = PadButton(SDL_CONTROLLER_BUTTON_BACK);
    pad.confirm = PadButton(SDL_CONTROLLER_BUTTON_A);
    return pad;
}

void LetGoOfPad() {
    SDL_GameControllerClose(playingPad);
    playingPad = nullptr;
    padHasRumble = padRumbling = false;
    lookAgain = true;
}

SDL_JoystickID NewestJoystick(int count) {
    SDL_JoystickID newest = -1;
    for (int i = 0; i < count; ++i) newest = std::max(newest, SDL_JoystickGetDeviceInstanceID(i));
    return newest;
}

// A joystick SDL cannot name the controls of is no pad; it is not looked at
// again until another joystick comes. A pad that failed to open is tried
// again then too, or once kReopenMs have passed.
void PickUpFirstPad() {
    const int count = SDL_NumJoysticks();
    const SDL_JoystickID newest = NewestJoystick(count);
    const bool retry = reopenDue && SDL_TICKS_PASSED(SDL_GetTicks(), reopenAt);
    if (!lookAgain && !retry && newest <= newestLookedOver) return;
    lookAgain = false;
    reopenDue = false;
    newestLookedOver = newest;
    for (int i = 0; i < count && playingPad == nullptr; ++i) {
        if (!SDL_IsGameController(i)) continue;
        playingPad = SDL_GameControllerOpen(i);
        if (playingPad == nullptr) {
            reopenDue = true;
            reopenAt = SDL_GetTicks() + kReopenMs;
        }
    }
    if (playingPad != nullptr) padHasRumble = SDL_GameControllerHasRumble(playingPad);
}

// Takes up SDL's layer once its start has ended; false while there are no
// pads (yet), with one note for -v when the start failed or is late.
bool PadsUp() {
    if (padsStarted) return true;
    switch (startState.load()) {
    case kStarted:
        padsStarted = true;
        lookAgain = true;
        if (saidLate) ol::Note("gamepads: SDL's layer is up; pads join now");
        return true;
    case kFailed:
        ol::Note(std::string("no gamepads: ") + startError);
        starter.Finish();
        startState = kIdle;
        return false;
    case kStarting:
        if (!saidLate && std::chrono::steady_clock::now() - startedAt > std::chrono::seconds(1)) {
            saidLate = true;
            ol::Note("gamepads: SDL's layer is slow to start (a desktop bus that does not "
                     "answer?); pads join when it is up");
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

bool StartPads() {
    if (startState.load() != kIdle) return startState.load() != kAbandoned;
    // Stop signals stay the game's, whatever the environment says: SDL would
    // otherwise turn them into a quit event that nobody reads.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    startState = kStarting;
    startedAt = std::chrono::steady_clock::now();
    saidLate = false;
    starter.Launch();
    starter.Ended(kPromptStart);
    return PadsUp() || startState.load() == kStarting;
}

bool AwaitPads(std::chrono::milliseconds wait) {
    starter.Ended(wait);
    return PadsUp();
}

PadReading ReadPads() {
    PadReading reading;
    if (!PadsUp()) return reading;
    // Also where SDL notices pads plugged in or pulled out.
    SDL_GameControllerUpdate();
    if (playingPad != nullptr && !SDL_GameControllerGetAttached(playingPad)) {
        LetGoOfPad();
        reading.lost = true;
    }
    if (playingPad == nullptr) PickUpFirstPad();
    if (playingPad != nullptr) reading.pad = ReadPlayingPad();
    return reading;
}

void RumblePad(float strength, int ms) {
    if (!padHasRumble) return;
    const float level = std::clamp(strength, 0.0f, 1.0f);
    if (level == 0.0f && !padRumbling) return;
    const auto motor = static_cast<Uint16>(level * 0xFFFF);
    SDL_GameControllerRumble(playingPad, motor, motor, static_cast<Uint32>(std::max(ms, 0)));
    padRumbling = level > 0.0f;
}

void StopPads() {
    if (padsStarted && playingPad != nullptr) {
        RumblePad(0.0f, 0);
        LetGoOfPad();
    }
    starter.Finish();
    if (startState.load() == kStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        startState = kIdle;
    }
    padsStarted = false;
}

}  // namespace platform

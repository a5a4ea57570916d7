#pragma once
// For its lifetime, the calling thread holds back the stop signals (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGTSTP), and so do the threads it starts
// meanwhile, which inherit that: the signals reach the game thread alone.
// Windows has no such signals (Ctrl+C comes on a thread of the system's own),
// and there it does nothing.
namespace platform {

class StopSignalsHeldBack {
public:
    StopSignalsHeldBack();
    ~StopSignalsHeldBack();
    StopSignalsHeldBack(const StopSignalsHeldBack&) = delete;
    StopSignalsHeldBack& operator=(const StopSignalsHeldBack&) = delete;

private:
    alignas(8) unsigned char before[128];  // the mask it replaced
};

}  // namespace platform

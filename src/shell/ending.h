#pragma once
// How a run ends when the outside world ends it. SIGTERM, SIGINT, SIGHUP and
// SIGQUIT (a kill, Ctrl+C, a closed terminal, Ctrl+\) end the main loop as
// Escape does; SIGTSTP (Ctrl+Z) stops the process at the next frame, once the
// pad is still; a lost X display ends the process at once with one line and
// status 1.

#include <string>
#include <thread>

// First thing in start-up: the stop signals only ask the run to end from now
// on, and are held back until TakeOverStopSignals, so that they never meet
// Allegro's own handlers, which abort. A stop signal the process was started
// with ignored (nohup, a background job) stays ignored. Also says how a lost
// display ends.
void PrepareForOutsideEnds();
// Once Allegro has started (or failed to): our handlers go back over the ones
// it installed, and signals held back meanwhile arrive.
void TakeOverStopSignals();
// True once a stop signal has arrived.
bool StopRequested();
// SIGTSTP (Ctrl+Z) is caught as well, and held back with the stop signals:
// true once it has arrived and the process has not stopped for it yet.
bool SuspendRequested();
// True when the process was continued after a stop of any kind (SIGCONT
// came) since seen was last updated here; seen starts at 0 for each reader.
bool ContinuedSince(unsigned long& seen);
// Stops the process as SIGTSTP would have, until SIGCONT; the game thread
// calls it once what must not go on while stopped (a pad's motors) is still.
void SuspendNow();
// The name the lost-display line starts with; "quorvane" unless set.
void SetProgramName(const char* name);
// Run on a lost display before its line is written, on whichever thread
// noticed (maybe in a signal handler): async-signal-safe work only. What it
// returns (nullptr for nothing), such as "; nothing was recorded", ends the line.
void SetDisplayLostStep(const char* (*step)());

// While the start talks to the X server in this process: with the stop
// signals held back, or inside an Xlib call that never looks at them, a stop
// would wait on the server. From a stop signal on, until the watch ends, the
// server is asked in a child every half second; one that does not answer
// ends the process with the line unanswered (as Fail says it, the
// display-lost step's words after it), the partial files gone, status 1.
class StartWatch {
public:
    explicit StartWatch(std::string unanswered);
    ~StartWatch();
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

private:
    void Run();
    [[noreturn]] void EndUnanswered();
    std::string unanswered;
    int wake[2] = {-1, -1};  // told of each stop signal taken, and of the end
    int held = -1;           // the stop signals held back, as they come
    std::thread thread;
};

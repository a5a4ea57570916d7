#pragma once
// How a run ends when the outside world ends it. SIGTERM, SIGINT, SIGHUP and
// SIGQUIT (a kill, Ctrl+C, a closed terminal, Ctrl+\) end the main loop as
// Escape does; SIGTSTP (Ctrl+Z) stops the process at the next frame, once the
// pad is still; a lost X display ends the process at once with one line and
// status 1.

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

#pragma once
// How a run ends when the outside world ends it. SIGTERM and SIGINT (a
// logout, kill, Ctrl+C) end the main loop as Escape does; a lost X display
// ends the process at once with one line and status 1.

// First thing in start-up: the stop signals only ask the run to end from now
// on, and are held back until TakeOverStopSignals, so that they never meet
// Allegro's own handlers, which abort. Also says how a lost display ends.
void PrepareForOutsideEnds();
// Once Allegro has started (or failed to): our handlers go back over the ones
// it installed, and signals held back meanwhile arrive.
void TakeOverStopSignals();
// True once SIGTERM or SIGINT has arrived.
bool StopRequested();

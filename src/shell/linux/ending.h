#pragma once
// The stop signals' part of shell/ending.h that only a system with them has.
#include <signal.h>

// This thread's signal mask with the stop signals taken, for a wait before
// TakeOverStopSignals that a stop signal must end.
sigset_t MaskTakingStopSignals();

#pragma once
// The first word with the X server, asked in a child process: a server that
// never answers cannot hold the program, and what Xlib says of a refusal
// reaches the program as a reason rather than as lines of its own.
#include <signal.h>

#include <chrono>
#include <string>

namespace platform {

enum class DisplayAnswer {
    Answered,     // a connection was made
    Unreachable,  // no server there, or it went away: for the usual retries
    Refused,      // the server turned the connection down (its reason given)
    Silent,       // no answer within the bound
    Stopped,      // the wait was ended by stopAsked
    Short,        // out of descriptors or memory here (the reason in words)
};

struct DisplayProbe {
    DisplayAnswer answer = DisplayAnswer::Unreachable;
    std::string reason;  // the server's words for a refusal, or the shortage
};

// Opens and closes a connection to DISPLAY's server in a child process,
// waiting at most bound. While it waits the thread's signal mask is
// waitMask, so that signals blocked otherwise are taken; after each,
// stopAsked() true ends the wait.
DisplayProbe ProbeDisplay(std::chrono::milliseconds bound, const sigset_t& waitMask,
                          bool (*stopAsked)());

}  // namespace platform

#include "ol/core/Util.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace ol {

namespace {
std::atomic<bool> notesOn{false};
std::atomic<bool> logShown{true};
std::mutex lastReasonLock;
std::string lastReason;

void Say(const std::string& line) {
    std::fprintf(stderr, "ol: %s\n", line.c_str());
    std::fflush(stderr);
}
}  // namespace

void Log(const std::string& line) { Log(line, line); }

void Log(const std::string& line, const std::string& reason) {
    {
        std::lock_guard<std::mutex> hold(lastReasonLock);
        lastReason = reason;
    }
    if (logShown) Say(line);
}

std::string LastReason() {
    std::lock_guard<std::mutex> hold(lastReasonLock);
    return lastReason;
}

void SetLogShown(bool on) { logShown = on; }

void Note(const std::string& line) {
    if (notesOn) Say(line);
}

void SetNotes(bool on) { notesOn = on; }

std::string ExecutableDir() {
    static const std::string dir = [] {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) {
            Log("cannot read /proc/self/exe; relative files resolve against the working directory");
            return std::string("./");
        }
        std::string path(buf, static_cast<size_t>(n));
        return path.substr(0, path.rfind('/') + 1);
    }();
    return dir;
}

namespace {
// The registry a fault handler reads: plain atomics and a fixed buffer, so
// that it takes no lock and allocates nothing. Writers take turns on the
// mutex, which the handler never touches.
char partialFile[PATH_MAX];
std::atomic<bool> partialFileSet{false};
// The thread writing a partial file now; the handler waits for it (the file
// is then complete or gone) unless it is that thread itself.
std::atomic<bool> partialWriterSet{false};
std::atomic<pthread_t> partialWriter{};
// Set once by an ending process: no partial file starts after it.
std::atomic<bool> partialEnding{false};
std::mutex partialWriting;
thread_local bool writingPartial = false;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pthread_t>::is_always_lock_free,
              "a signal handler reads the registry");

// The process is ending on another thread and _exit comes soon; this thread
// must not start a file that would outlive it.
[[noreturn]] void WaitForTheEnd() {
    for (;;) pause();
}
}  // namespace

void SetPartialFile(const std::string& path) {
    if (path.empty()) {
        partialFileSet = false;
        if (writingPartial) {
            writingPartial = false;
            partialWriterSet = false;
            partialWriting.unlock();
        }
        return;
    }
    if (!writingPartial) {
        partialWriting.lock();
        writingPartial = true;
        // Announced before the ending flag is read, and the ender sets that
        // flag before it reads this one: one of the two sees the other.
        partialWriter = pthread_self();
        partialWriterSet = true;
        if (partialEnding) {
            partialWriterSet = false;
            WaitForTheEnd();
        }
    }
    partialFileSet = false;
    // A shorter name than the one written would remove someone else's file.
    if (path.size() >= sizeof partialFile || path.find('\0') != std::string::npos) return;
    std::memcpy(partialFile, path.c_str(), path.size() + 1);
    partialFileSet = true;
}

void RemovePartialFile() {
    if (partialFileSet) unlink(partialFile);
}

void EndPartialFiles() {
    partialEnding = true;
    // A writer finishes a screenshot within moments; one stuck (or stopped
    // in a debugger) is not waited for beyond two seconds. poll is the pause
    // here because a signal handler may call it.
    for (int i = 0; i < 2000; ++i) {
        if (!partialWriterSet || pthread_equal(partialWriter.load(), pthread_self())) break;
        poll(nullptr, 0, 1);
    }
    RemovePartialFile();
}

std::string ResolvePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return ExecutableDir() + name;
}

}  // namespace ol

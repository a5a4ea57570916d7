#include "ol/core/Util.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace ol {

void Log(const std::string& line) {
    std::fprintf(stderr, "ol: %s\n", line.c_str());
    std::fflush(stderr);
}

namespace {
std::atomic<bool> notesOn{false};
}  // namespace

void Note(const std::string& line) {
    if (notesOn) Log(line);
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
// A fixed buffer, so that removing needs no allocation.
char partialFile[PATH_MAX];
std::atomic<bool> partialFileSet{false};
// Held by the writer from naming its file to clearing the name, and for good
// by an ending process, so that no file is started after the last removal.
std::mutex partialWriting;
thread_local bool writingPartial = false;
}  // namespace

void SetPartialFile(const std::string& path) {
    if (path.empty()) {
        partialFileSet = false;
        if (writingPartial) {
            writingPartial = false;
            partialWriting.unlock();
        }
        return;
    }
    if (!writingPartial) {
        partialWriting.lock();
        writingPartial = true;
    }
    partialFileSet = false;
    if (path.size() >= sizeof partialFile) return;
    std::memcpy(partialFile, path.c_str(), path.size() + 1);
    partialFileSet = true;
}

void RemovePartialFile() {
    if (partialFileSet) unlink(partialFile);
}

void EndPartialFiles() {
    if (!writingPartial) partialWriting.lock();
    writingPartial = true;
    RemovePartialFile();
}

std::string ResolvePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return ExecutableDir() + name;
}

}  // namespace ol

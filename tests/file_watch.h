#pragma once
// What the program under test does to its files, seen from inside: this
// test program's own fsync, rename, write and pwrite stand in for the C
// library's (the program's code is linked in, so its calls come here), note
// what they see and pass each call to the system. Include in one file of a
// test program only.
//
// - Synced: a rename of a regular file whose present size was never fsynced
//   is noted as a rename that a power cut could leave empty.
// - Stall: the next write or pwrite to a chosen file waits until released,
//   as a write stalled on a slow disk would.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qvtest::files {

struct Watch {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, off_t> synced;  // size at the last fsync
    std::vector<std::string> unsynced;                // renamed without one
    std::atomic<ino_t> stallInode{0};                 // 0: no stall armed
    std::atomic<bool> stalled{false}, released{false};
};

inline Watch& Seen() {
    static Watch watch;
    return watch;
}

// Renames so far of a file whose data was not on disk first.
inline std::vector<std::string> UnsyncedRenames() {
    std::lock_guard<std::mutex> hold(Seen().lock);
    return Seen().unsynced;
}

// The next write to the file at path waits in the call until Release.
inline void StallNextWriteTo(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    Seen().released = false;
    Seen().stalled = false;
    Seen().stallInode = st.st_ino;
}
inline bool Stalled() { return Seen().stalled; }
inline void Release() { Seen().released = true; }

inline void MaybeStall(int fd) {
    const ino_t inode = Seen().stallInode;
    if (inode == 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_ino != inode) return;
    ino_t expected = inode;
    if (!Seen().stallInode.compare_exchange_strong(expected, 0)) return;
    Seen().stalled = true;
    while (!Seen().released) poll(nullptr, 0, 1);
}

}  // namespace qvtest::files

extern "C" int fsync(int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::lock_guard<std::mutex> hold(qvtest::files::Seen().lock);
        qvtest::files::Seen().synced[{st.st_dev, st.st_ino}] = st.st_size;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    struct stat st;
    if (lstat(from, &st) == 0 && S_ISREG(st.st_mode)) {
        qvtest::files::Watch& seen = qvtest::files::Seen();
        std::lock_guard<std::mutex> hold(seen.lock);
        const auto found = seen.synced.find({st.st_dev, st.st_ino});
        if (found == seen.synced.end() || found->second != st.st_size)
            seen.unsynced.push_back(std::string(from) + " -> " + to);
    }
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    qvtest::files::MaybeStall(fd);
    return syscall(SYS_write, fd, data, size);
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    qvtest::files::MaybeStall(fd);
    return syscall(SYS_pwrite64, fd, data, size, offset);
}

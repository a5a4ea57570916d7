/*
 * Wraps the Linux file calls so that failures come back as text in why or as an errno value, with
 * 0 for success. Reading goes through InputFile, which checks the opened file's type and size
 * before Read fills a buffer. Writing starts with CreateNewFile, whose lock on the descriptor
 * marks the file as being written until that descriptor is closed; BeingWritten tests for that
 * lock before a name is reused. The remaining functions inspect paths or act on a descriptor the
 * caller holds.
 */
#include "ol/core/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ol {

// Open leaves its descriptor in fd even when a later check fails, so it is closed here in that
// case too.
InputFile::~InputFile() {
    if (fd >= 0) close(fd);
}

bool InputFile::Open(const std::string& path, size_t maxBytes, const char* what, std::string& why) {
    if (EmbeddedNul(path)) {
        why = std::strerror(EINVAL);
        return false;
    }
    // Without O_NONBLOCK opening a pipe waits for a writer that may never come.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // Asked of the descriptor, not the path, so the type and size belong to the file that Read
    // will read even if the name is moved meanwhile.
    struct stat st;
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (const char* kind = NotARegularFile(st.st_mode)) {
        why = kind;
        return false;
    }
    const unsigned long long bytes = static_cast<unsigned long long>(st.st_size);
    if (bytes > maxBytes) {
        why = Megabytes(bytes) + ", over the " + Megabytes(maxBytes) + " " + what + " may take";
        return false;
    }
    size = static_cast<size_t>(bytes);
    return true;
}

// Succeeds only with exactly count bytes, looping because read may return fewer. An end of file
// before that is a failure, as the caller counts on the size seen earlier.
bool InputFile::Read(unsigned char* out, size_t count, std::string& why) {
    while (count > 0) {
        const ssize_t got = read(fd, out, count);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (got == 0) {
            why = "the file shrank while it was read";
            return false;
        }
        out += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

namespace {

// A regular file at path whose writer still has it open from CreateNewFile.
// One a crash left is free: the lock went with its process.
bool BeingWritten(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // An flock lock belongs to one opening of a file, so this fresh one conflicts with a writer's
    // exclusive lock even within the same process. A shared lock obtained here instead goes again
    // with the close.
    const bool held = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

}  // namespace

int CreateNewFile(const std::string& path, std::string& why) {
    if (EmbeddedNul(path)) {
        why = std::strerror(EINVAL);
        return -1;
    }
    if (BeingWritten(path)) {
        why = kBeingWritten;
        return -1;
    }
    // A missing name is fine, and a folder is left for the open below to report.
    if (unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) {
        why = std::strerror(errno);
        return -1;
    }
    // O_EXCL makes the open fail if anything has the name again, a symbolic link included, so an
    // existing file is never written into.
    const int fd =
        open(path.c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        // EEXIST after the removal: a folder, or something that came back.
        struct stat st;
        why = errno == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                  ? std::strerror(EISDIR)
                  : std::strerror(errno);
        return -1;
    }
    // A regular file never waits; the flag was only there for what it replaced.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Where locks are not kept (some network folders) files go unmarked.
    flock(fd, LOCK_EX | LOCK_NB);
    // The caller owns the descriptor and must keep it open while writing, since closing it
    // releases the lock.
    return fd;
}

// Device and inode together identify a file, so one renamed over path compares as different. lstat
// makes a link to the open file count as different too.
bool StillNamed(int fd, const char* path) {
    struct stat named, open;
    return lstat(path, &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

const char* NotARegularFile(unsigned mode) {
    if (S_ISREG(mode)) return nullptr;
    return S_ISDIR(mode)    ? "a folder, not a file"
           : S_ISFIFO(mode) ? "a named pipe, not a regular file"
           : S_ISCHR(mode)  ? "a device, not a regular file"
           : S_ISBLK(mode)  ? "a device, not a regular file"
           : S_ISSOCK(mode) ? "a socket, not a regular file"
                            : "not a regular file";
}

// A link is no obstacle, because rename replaces the link itself and not its target. A path that
// cannot be examined also gives null.
const char* Unreplaceable(const char* path) {
    struct stat st;
    if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode)) return nullptr;
    return NotARegularFile(st.st_mode);
}

// Leaves the descriptor's own position alone. If 4 of 10 bytes at offset 100 are written, the next
// round writes 6 at 104.
int WriteAt(int fd, unsigned long long offset, const unsigned char* data, size_t count) {
    while (count > 0) {
        const ssize_t n = pwrite(fd, data, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // Without this a write that makes no progress would loop forever.
        if (n == 0) return EIO;
        data += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<unsigned long long>(n);
    }
    return 0;
}

int SetLength(int fd, unsigned long long length) {
    return ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int SyncToDisk(int fd) { return fsync(fd) == 0 ? 0 : errno; }

// On one file system the new file takes the name in a single step; across two, rename fails with
// EXDEV.
int RenameOver(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : errno; }

int RemoveFile(const char* path) { return unlink(path) == 0 ? 0 : errno; }

void CloseFile(int fd) { close(fd); }

// Once this succeeds the stream owns fd and fclose closes it; on null fd is still the caller's to
// close.
std::FILE* StreamForWriting(int fd) { return fdopen(fd, "wb"); }

// Follows links, unlike Unreplaceable. The outputs are set only when 0 is returned, with kind null
// for a regular file.
int LookAt(const std::string& path, bool& folder, const char*& kind) {
    struct stat st;
    if (EmbeddedNul(path)) return EINVAL;
    if (stat(path.c_str(), &st) != 0) return errno;
    folder = S_ISDIR(st.st_mode);
    kind = NotARegularFile(st.st_mode);
    return 0;
}

int CanRead(const std::string& path, bool folder) {
    if (EmbeddedNul(path)) return EINVAL;
    // A folder needs both rights: read to list its names, execute to reach the files in it.
    if (access(path.c_str(), folder ? R_OK | X_OK : R_OK) != 0) return errno;
    if (folder) return 0;
    // access judges by the real user id and opens nothing, so a real open confirms the answer.
    const int opened = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) return errno;
    close(opened);
    return 0;
}

// Tells a lack of descriptors from other failures by opening a file that is normally there: EMFILE
// is the process's limit, ENFILE the system's.
bool OutOfDescriptors() {
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        return false;
    }
    return errno == EMFILE || errno == ENFILE;
}

bool Exists(const std::string& path) {
    if (EmbeddedNul(path)) return false;
    if (access(path.c_str(), F_OK) == 0) return true;
    // Any other error, such as a folder that may not be searched, leaves the question open and
    // counts as existing. A link whose target is gone gives ENOENT and so false.
    return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace ol

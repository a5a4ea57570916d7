#include "ol/core/File.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "ol/core/windows/Wide.h"

// Files are opened with CreateFileW (wide names, so that any UTF-8 name
// works) and handed to the C runtime as binary descriptors. The promises are
// those of the Linux side, made with Windows' means: a file being written is
// opened with no sharing for writing, which marks it as flock does; a file's
// identity is its volume and index, asked of its handle; every handle shares
// deletion, so that a finished file can be renamed over its target while
// still open.

namespace ol {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// errno's value for the last Windows error, so that messages read as on Linux.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
            return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_NO_UNICODE_TRANSLATION:
            return EINVAL;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

int LastErrno() { return ErrnoOf(GetLastError()); }

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Opens path for no access at all, the name itself (a link is not followed),
// to ask what it is; INVALID_HANDLE_VALUE when nothing is there.
HANDLE OpenToLookAt(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A folder, a device, a pipe, or nullptr for a regular file, of an open handle.
const char* KindOf(HANDLE h) {
    switch (GetFileType(h)) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info;
            if (GetFileInformationByHandle(h, &info) &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                return "a folder, not a file";
            return nullptr;
        }
        case FILE_TYPE_CHAR:
            return "a device, not a regular file";
        case FILE_TYPE_PIPE:
            return "a named pipe, not a regular file";
        default:
            return "not a regular file";
    }
}

// A descriptor of the C runtime that owns h from now on, or -1 (h closed).
int Adopt(HANDLE h, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
    if (fd < 0) CloseHandle(h);
    return fd;
}

}  // namespace

InputFile::~InputFile() {
    if (fd >= 0) _close(fd);
}

bool InputFile::Open(const std::string& path, size_t maxBytes, const char* what, std::string& why) {
    std::wstring wide;
    if (EmbeddedNul(path) || !Widen(path, wide)) {
        why = std::strerror(EINVAL);
        return false;
    }
    // Opening never waits on Windows; a folder opens only to be named as one.
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = std::strerror(LastErrno());
        return false;
    }
    const char* kind = KindOf(h);
    LARGE_INTEGER bytes{};
    const bool sized = kind == nullptr && GetFileSizeEx(h, &bytes);
    const int error = LastErrno();
    fd = Adopt(h, _O_RDONLY);
    if (fd < 0) {
        why = std::strerror(EMFILE);
        return false;
    }
    if (kind != nullptr) {
        why = kind;
        return false;
    }
    if (!sized) {
        why = std::strerror(error);
        return false;
    }
    const unsigned long long count = static_cast<unsigned long long>(bytes.QuadPart);
    if (count > maxBytes) {
        why = Megabytes(count) + ", over the " + Megabytes(maxBytes) + " " + what + " may take";
        return false;
    }
    size = static_cast<size_t>(count);
    return true;
}

bool InputFile::Read(unsigned char* out, size_t count, std::string& why) {
    while (count > 0) {
        const unsigned chunk = count > INT_MAX ? INT_MAX : static_cast<unsigned>(count);
        const int got = _read(fd, out, chunk);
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

// A regular file at path that a writer holds open for writing (as
// CreateNewFile opens it): opening it while refusing to share writing fails.
// One a crash left is free: its handle went with its process.
bool BeingWritten(const std::wstring& path) {
    const HANDLE look = OpenToLookAt(path);
    if (look == INVALID_HANDLE_VALUE) return false;
    const bool regular = KindOf(look) == nullptr;
    CloseHandle(look);
    if (!regular) return false;
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// The volume and index that make a file's identity.
bool IdentityOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(h, &info) != 0;
}

}  // namespace

int CreateNewFile(const std::string& path, std::string& why) {
    std::wstring wide;
    if (EmbeddedNul(path) || !Widen(path, wide)) {
        why = std::strerror(EINVAL);
        return -1;
    }
    if (BeingWritten(wide)) {
        why = kBeingWritten;
        return -1;
    }
    // A device's name (NUL, CON, COM1...) stands for the device in every
    // folder, and cannot be removed: it is never opened for writing.
    const HANDLE look = OpenToLookAt(wide);
    if (look != INVALID_HANDLE_VALUE) {
        const char* kind = KindOf(look);
        CloseHandle(look);
        if (kind != nullptr && std::strcmp(kind, "a folder, not a file") != 0) {
            why = kind;
            return -1;
        }
    }
    // A link is removed itself, never what it points to; a folder stays and
    // fails the creation below.
    if (!DeleteFileW(wide.c_str())) {
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND && e != ERROR_ACCESS_DENIED) {
            why = std::strerror(ErrnoOf(e));
            return -1;
        }
    }
    const HANDLE h =
        CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        why = std::strerror(folder ? EISDIR : ErrnoOf(e));
        return -1;
    }
    // A device's name (NUL, CON, COM1...) opens the device whatever the
    // folder: never written into.
    if (const char* kind = KindOf(h)) {
        CloseHandle(h);
        why = kind;
        return -1;
    }
    const int fd = Adopt(h, _O_RDWR);
    if (fd < 0) {
        DeleteFileW(wide.c_str());
        why = std::strerror(EMFILE);
    }
    return fd;
}

bool StillNamed(int fd, const char* path) {
    std::wstring wide;
    if (!Widen(path, wide)) return false;
    const HANDLE named = OpenToLookAt(wide);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    // Wine forgets an open file's volume once the file is renamed (it reads
    // 0): the index, which it keeps, then stands alone.
    const bool same =
        IdentityOf(named, a) && IdentityOf(HandleOf(fd), b) &&
        (a.dwVolumeSerialNumber == b.dwVolumeSerialNumber || b.dwVolumeSerialNumber == 0) &&
        a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

const char* NotARegularFile(unsigned mode) {
    if ((mode & _S_IFMT) == _S_IFREG) return nullptr;
    switch (mode & _S_IFMT) {
        case _S_IFDIR:
            return "a folder, not a file";
        case _S_IFIFO:
            return "a named pipe, not a regular file";
        case _S_IFCHR:
            return "a device, not a regular file";
        default:
            return "not a regular file";
    }
}

const char* Unreplaceable(const char* path) {
    std::wstring wide;
    if (!Widen(path, wide)) return nullptr;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return nullptr;
    const HANDLE h = OpenToLookAt(wide);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const char* kind = KindOf(h);
    CloseHandle(h);
    return kind;
}

int WriteAt(int fd, unsigned long long offset, const unsigned char* data, size_t count) {
    const HANDLE h = HandleOf(fd);
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(h, data, chunk, &written, &at)) return LastErrno();
        if (written == 0) return EIO;
        data += written;
        count -= written;
        offset += written;
    }
    return 0;
}

int SetLength(int fd, unsigned long long length) {
    const errno_t e = _chsize_s(fd, static_cast<long long>(length));
    return e == 0 ? 0 : static_cast<int>(e);
}

int SyncToDisk(int fd) { return FlushFileBuffers(HandleOf(fd)) ? 0 : LastErrno(); }

int RenameOver(const char* from, const char* to) {
    std::wstring a, b;
    if (!Widen(from, a) || !Widen(to, b)) return EINVAL;
    return MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastErrno();
}

int RemoveFile(const char* path) {
    std::wstring wide;
    if (!Widen(path, wide)) return EINVAL;
    return DeleteFileW(wide.c_str()) ? 0 : LastErrno();
}

void CloseFile(int fd) { _close(fd); }

std::FILE* StreamForWriting(int fd) { return _fdopen(fd, "wb"); }

int LookAt(const std::string& path, bool& folder, const char*& kind) {
    std::wstring wide;
    if (EmbeddedNul(path) || !Widen(path, wide)) return EINVAL;
    const HANDLE h = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastErrno();
    kind = KindOf(h);
    folder = kind != nullptr && std::strcmp(kind, "a folder, not a file") == 0;
    CloseHandle(h);
    return 0;
}

int CanRead(const std::string& path, bool folder) {
    std::wstring wide;
    if (EmbeddedNul(path) || !Widen(path, wide)) return EINVAL;
    const HANDLE h =
        CreateFileW(wide.c_str(), folder ? FILE_LIST_DIRECTORY : GENERIC_READ, kShareAll, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastErrno();
    CloseHandle(h);
    return 0;
}

bool OutOfDescriptors() { return false; }

bool Exists(const std::string& path) {
    std::wstring wide;
    if (EmbeddedNul(path) || !Widen(path, wide)) return false;
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD e = GetLastError();
    return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND && e != ERROR_INVALID_NAME &&
           e != ERROR_BAD_PATHNAME && e != ERROR_DIRECTORY;
}

}  // namespace ol

#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace ol {

// A regular file opened for one pass of reading from its start. Opening never
// waits: a named pipe or a device is refused before anything reads it, and so
// is a file larger than the caller will spend memory on.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False, with why set to a short reason ("a folder, not a file",
    // "3072 MB, over the 64 MB a font may take", errno's text...), for anything
    // but a regular file of at most maxBytes; what names the kind of file.
    bool Open(const std::string& path, size_t maxBytes, const char* what, std::string& why);
    // True once the name opened, even if the file was then refused.
    bool IsOpen() const { return fd >= 0; }
    // The size fstat gave when the file was opened.
    size_t Size() const { return size; }
    // Reads exactly count more bytes into out; false with why on a short read
    // (the file shrank) or a read error.
    bool Read(unsigned char* out, size_t count, std::string& why);

private:
    int fd = -1;
    size_t size = 0;
};

// True when path holds a NUL byte before its end. The system would act on the
// shorter name before it, so every call here that takes a path refuses such
// a one with EINVAL instead.
bool EmbeddedNul(const std::string& path);

// Creates path as a new, empty regular file for writing and returns its
// descriptor, or -1 with why set to errno's text. Whatever had the name first
// (a stale partial file, a link, a named pipe) is removed, never followed nor
// opened for writing; something put there meanwhile makes it fail rather
// than wait. The file stays marked as being written (an flock) while the
// descriptor is open, and a file so marked by another writer makes this
// fail with kBeingWritten instead of being taken over.
int CreateNewFile(const std::string& path, std::string& why);
constexpr const char* kBeingWritten = "another program is writing it";
// True when path names the very file open as fd, not a link to it nor a file
// that took the name since. Async-signal-safe.
bool StillNamed(int fd, const char* path);

// What a file mode is when it is not a regular file, for messages: "a folder,
// not a file", "a named pipe, not a regular file", "a device, ...", "a socket,
// ..."; nullptr for a regular file.
const char* NotARegularFile(unsigned mode);
// What stands at path when a finished file may not replace it (a folder, a
// device, a named pipe, a socket), as NotARegularFile words it; nullptr when
// nothing is there, a regular file, a symbolic link (the link itself would
// be replaced, never what it points to), or path cannot be looked at (the
// write itself then says why). Async-signal-safe.
const char* Unreplaceable(const char* path);

// The calls the promises above and the writers of whole files are made of,
// one implementation per system; paths are UTF-8 (on Windows too), and fd is
// a descriptor from CreateNewFile. Each gives 0 or an errno value. On Linux
// each of these is a plain system call that a signal handler may make.
// WriteAt writes all of data at offset, whatever the file position.
int WriteAt(int fd, unsigned long long offset, const unsigned char* data, size_t count);
int SetLength(int fd, unsigned long long length);
// The file's bytes are on the disk, not only in the system's cache.
int SyncToDisk(int fd);
// Gives from's file the name to, replacing a file there; from may be open
// (as CreateNewFile opened it).
int RenameOver(const char* from, const char* to);
int RemoveFile(const char* path);
void CloseFile(int fd);
// A stream writing fd's bytes as they are given (binary), or null with errno
// set; closing the stream closes fd.
std::FILE* StreamForWriting(int fd);

// What stands at path: 0 with folder set, and kind as NotARegularFile words
// anything but a regular file (nullptr for one), or errno's value.
int LookAt(const std::string& path, bool& folder, const char*& kind);
// 0 when this process may open the file at path for reading now (list the
// folder), else errno's value (ENOMEM, EMFILE... as much as EACCES).
int CanRead(const std::string& path, bool folder);
// Whether something stands at path, or at least is not known to be absent:
// a name behind a folder that cannot be searched (or a loop of links) is
// there, and unreadable.
bool Exists(const std::string& path);

// Run short of descriptors, the server's and the driver's calls fail in ways
// that name other causes: true when this process has no descriptor left
// (told by asking for one more; Windows' runtime has thousands, and says no).
bool OutOfDescriptors();

// "N MB" for a byte count, rounded up, for messages about limits.
std::string Megabytes(unsigned long long bytes);

}  // namespace ol

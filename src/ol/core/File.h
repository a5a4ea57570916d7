#pragma once
#include <cstddef>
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
    // The size fstat gave when the file was opened.
    size_t Size() const { return size; }
    // Reads exactly count more bytes into out; false with why on a short read
    // (the file shrank) or a read error.
    bool Read(unsigned char* out, size_t count, std::string& why);

private:
    int fd = -1;
    size_t size = 0;
};

// "N MB" for a byte count, rounded up, for messages about limits.
std::string Megabytes(unsigned long long bytes);

}  // namespace ol

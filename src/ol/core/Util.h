#pragma once
#include <sstream>
#include <string>

namespace ol {

// v as an output stream writes it (floats: 6 significant digits).
template <class T>
std::string ToString(const T& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// One line on standard error, prefixed with the kit's name.
void Log(const std::string& line);
// As Log, for what needs no action from anyone (a missing driver feature):
// said only once notes are turned on, so that normal starts stay quiet.
void Note(const std::string& line);
void SetNotes(bool on);

// A relative name resolved against the directory that holds the executable;
// an absolute name unchanged.
std::string ResolvePath(const std::string& name);
// The directory that holds the executable, with a trailing slash.
std::string ExecutableDir();

// A file being written that an abrupt end of the process (a lost display)
// must not leave behind: named before writing starts, cleared with "" once it
// is complete or renamed, on the same thread. One at a time.
void SetPartialFile(const std::string& path);
// Removes the partial file named, if any.
void RemovePartialFile();
// For a handler that ends the process at once, from any thread: waits for a
// writer on another thread to clear its name (the file then is complete or
// gone), removes a partial file left, and keeps any new one from starting.
void EndPartialFiles();

}  // namespace ol

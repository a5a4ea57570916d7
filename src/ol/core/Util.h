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

// One line on standard error, prefixed with the kit's name, about something
// that failed; the line is also kept for LastReason.
void Log(const std::string& line);
// As Log, keeping reason (the cause alone, such as "truncated PNG") for
// LastReason instead of the whole line.
void Log(const std::string& line, const std::string& reason);
// The cause the latest Log kept, "" before any: for a program that words a
// failure the kit reported in its own one line.
std::string LastReason();
// Whether Log lines reach standard error (they do unless turned off): a
// program that says its failures itself shows them only when asked to.
void SetLogShown(bool on);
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
// For a handler that ends the process at once, from any thread, a signal
// handler too (async-signal-safe: no lock, no allocation): waits up to two
// seconds for a writer on another thread to clear its name (the file then is
// complete or gone), removes a partial file left, and keeps any new one from
// starting (its writer waits for the end instead).
void EndPartialFiles();

}  // namespace ol

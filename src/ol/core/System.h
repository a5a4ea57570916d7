#pragma once
// What the kit's utilities ask of the system, one implementation per system.
#include <string>

namespace ol {

// The running executable's full path, folders separated by '/', or "" with
// why set when the system does not tell.
std::string ExecutablePath(std::string& why);
// The name the program was started by, without its folder (nor, on
// Windows, its ".exe").
std::string ProgramName();
// Whether name is absolute, not relative to a folder.
bool IsAbsolutePath(const std::string& name);
// Waits ms milliseconds; a signal handler may call it on Linux.
void PauseMilliseconds(int ms);
// Waits until the process ends.
[[noreturn]] void WaitForTheEnd();

}  // namespace ol

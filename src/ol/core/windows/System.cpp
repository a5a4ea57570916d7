/*
 * Converts names between UTF-8 and Windows' wide characters, and with that finds the running
 * executable, judges paths and sleeps. ExecutablePath turns backslashes into slashes, and
 * ProgramName counts on that when it cuts the folder off.
 */
#include "ol/core/System.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "ol/core/windows/Wide.h"

namespace ol {

bool Widen(const std::string& utf8, std::wstring& wide) {
    wide.clear();
    // MultiByteToWideChar fails for a length of 0, so an empty name is answered here.
    if (utf8.empty()) return true;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<size_t>(n));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                               static_cast<int>(utf8.size()), &wide[0], n) == n;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n <= 0) return "";
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n,
                        nullptr, nullptr);
    return utf8;
}

std::string ExecutablePath(std::string& why) {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) {
            why = "the system does not name the executable";
            return "";
        }
        // A result that fills the buffer is a path cut short, so the buffer doubles, 260 to 520
        // and on, and the call is repeated.
        if (n < buf.size()) {
            std::string path = Narrow(std::wstring(buf.data(), n));
            for (char& c : path)
                if (c == '\\') c = '/';
            return path;
        }
        buf.resize(buf.size() * 2);
    }
}

std::string ProgramName() {
    std::string why;
    std::string name = ExecutablePath(why);
    // C:/kit/demo.exe becomes demo.exe and then demo. Without a slash rfind gives npos, and npos +
    // 1 wraps to 0, so nothing is erased; an empty path stays empty.
    name.erase(0, name.rfind('/') + 1);
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

// C:/..., C:\... (and C:..., relative to that drive's own folder), a name
// from the current drive's root (/... or \...), and \\server\share.
bool IsAbsolutePath(const std::string& name) {
    if (name.size() >= 2 && name[1] == ':') return true;
    return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

void PauseMilliseconds(int ms) { Sleep(static_cast<DWORD>(ms)); }

void WaitForTheEnd() {
    for (;;) Sleep(INFINITE);
}

}  // namespace ol

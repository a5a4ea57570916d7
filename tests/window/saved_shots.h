#pragma once
// The game saves the shown frame as kShot in every frame while Z is held, each
// save a new file in the old one's place: a test waits for frames to pass by
// watching the saves.
#include <filesystem>
#include <system_error>

#include "window/game_process.h"

namespace qvtest {

// Waits until the file has been saved anew n times from now (seen at polls of
// its time stamp, so at least n frames later), or the time is up.
inline bool ShotSavedAgain(int n, double seconds = kStartSeconds) {
    std::filesystem::file_time_type last{};
    int saves = -1;  // the first look only notes the file as it is
    return WaitFor(seconds, [&] {
        std::error_code missing;
        const auto now = std::filesystem::last_write_time(kShot, missing);
        if (!missing && now != last) {
            last = now;
            ++saves;
        }
        return saves >= n;
    });
}

}  // namespace qvtest

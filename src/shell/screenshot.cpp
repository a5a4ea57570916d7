#include "shell/screenshot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/problems.h"

extern char** environ;

namespace {

// An absolute folder name with one trailing slash, or "" for anything else.
std::string AsFolder(std::string path) {
    while (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty() || path[0] != '/') return "";
    if (path.back() != '/') path += '/';
    return path;
}

// xdg-user-dir's answer, run without a shell; "" when it is missing or fails.
std::string XdgPicturesFolder() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir", which[] = "PICTURES";
    char* argv[] = {program, which, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string answer;
    if (spawned == 0) {
        char buffer[512];
        for (;;) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                answer.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
    }
    close(out[0]);
    return AsFolder(answer);
}

// Written aside and renamed, so that sshot.png is never seen half written; a
// failed attempt leaves no .part file behind. A stale .part (a pipe, a link)
// is replaced, never opened or followed (see ol::CreateNewFile).
bool WriteInto(const ol::Bitmap& shot, const std::string& folder, std::string& why) {
    const std::string file = folder + "sshot.png", part = file + ".part";
    // Named so that a process ended from outside mid-write removes it too.
    ol::SetPartialFile(part);
    bool saved = shot.Save(part, &why);
    if (saved && std::rename(part.c_str(), file.c_str()) != 0) {
        why = std::strerror(errno);
        saved = false;
    }
    if (!saved) std::remove(part.c_str());
    ol::SetPartialFile("");
    return saved;
}

void AddFolder(std::vector<std::string>& folders, const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

}  // namespace

bool IsInstalledFolder(const std::string& exeDir) {
    static const std::string kInstalled = "/lib/games/quorvane/";
    return exeDir.size() >= kInstalled.size() &&
           exeDir.compare(exeDir.size() - kInstalled.size(), kInstalled.size(), kInstalled) == 0;
}

ShotPlaces GameShotPlaces() {
    ShotPlaces places;
    const std::string exeDir = ol::ExecutableDir();
    if (IsInstalledFolder(exeDir)) {
        places.folders = FallbackShotFolders();
        places.fallbacksAdded = true;
    } else {
        places.folders.push_back(exeDir);
    }
    return places;
}

std::vector<std::string> FallbackShotFolders() {
    std::vector<std::string> folders;
    AddFolder(folders, XdgPicturesFolder());
    const char* home = std::getenv("HOME");
    AddFolder(folders, AsFolder(home != nullptr ? home : ""));
    return folders;
}

bool SaveShot(const ol::Bitmap& shot, ShotPlaces& places) {
    std::string reasons;
    for (size_t i = places.current;; ++i) {
        if (i == places.folders.size() && !places.fallbacksAdded) {
            places.fallbacksAdded = true;
            for (const std::string& folder : FallbackShotFolders())
                AddFolder(places.folders, folder);
        }
        if (i == places.folders.size()) break;
        std::string why;
        if (WriteInto(shot, places.folders[i], why)) {
            if (i != places.current)
                Fail("screenshots go to " + places.folders[i] + "sshot.png (" + reasons + ")");
            places.current = i;
            return true;
        }
        reasons += (reasons.empty() ? "" : "; ") + places.folders[i] + ": " + why;
    }
    const std::string line = "cannot save a screenshot (" + reasons + ")";
    if (places.told.insert(line).second) Fail(line);
    return false;
}

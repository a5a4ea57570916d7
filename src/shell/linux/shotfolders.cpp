/*
 * Works out which folders a screenshot may go to, from where the program lies, from HOME and from
 * the player's user-dirs.dirs. GameShotPlaces offers the program's own folder unless that counts
 * as an installed one, and then lets AddFallbacks fill the places. Nothing is remembered between
 * calls, so the environment and the disk are read afresh.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ol/core/File.h"
#include "ol/core/Util.h"
#include "shell/screenshot.h"
#include "shell/shotfolders.h"

namespace {

// The text of the player's user-dirs.dirs, or "" when there is none to read.
// Opened without waiting, as a regular file only.
std::string UserDirsText(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file;
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is passed over as if it were unset.
    if (config != nullptr && config[0] == '/')
        file = AsFolder(config) + "user-dirs.dirs";
    else if (!home.empty())
        file = home + ".config/user-dirs.dirs";
    else
        return "";
    ol::InputFile in;
    std::string why;
    if (!in.Open(file, 1 << 20, "user-dirs.dirs", why)) return "";
    // An empty file does no harm: &text[0] is then the closing null and zero bytes are asked for.
    std::string text(in.Size(), '\0');
    if (!in.Read(reinterpret_cast<unsigned char*>(&text[0]), text.size(), why)) return "";
    return text;
}

}  // namespace

// The home folder as HOME names it, with a trailing slash, or "" with why.
std::string HomeFolder(std::string& why) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        why = "no home folder: HOME is not set";
        return "";
    }
    if (home[0] != '/') {
        why = std::string("no home folder: HOME (") + home + ") is not an absolute folder name";
        return "";
    }
    // stat follows links, so a HOME that is a link to a folder passes.
    struct stat st;
    if (stat(home, &st) != 0) {
        why = std::string("no home folder: HOME (") + home + "): " + std::strerror(errno);
        return "";
    }
    if (!S_ISDIR(st.st_mode)) {
        why = std::string("no home folder: HOME (") + home + ") is not a folder";
        return "";
    }
    return AsFolder(home);
}

std::string PicturesFolderNow(const std::string& home) {
    return PicturesFolderIn(UserDirsText(home), home);
}

ShotPlaces GameShotPlaces() {
    ShotPlaces places;
    const std::string exeDir = ol::ExecutableDir();
    if (IsInstalledFolder(exeDir)) {
        AddFallbacks(places);
    } else {
        places.folders.push_back(exeDir);
    }
    return places;
}

std::vector<std::string> FallbackShotFolders(std::string* why) {
    std::vector<std::string> folders;
    std::string homeWhy;
    const std::string home = HomeFolder(homeWhy);
    // The pictures folder goes in ahead of the home folder, which puts it first in the list.
    AddFolder(folders, PicturesFolderIn(UserDirsText(home), home));
    AddFolder(folders, home);
    // homeWhy stays empty when HOME was good, so a caller's old text is overwritten either way.
    if (why != nullptr) *why = homeWhy;
    return folders;
}

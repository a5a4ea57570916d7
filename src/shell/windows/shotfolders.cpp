#include <shlobj.h>
#include <windows.h>

#include "ol/core/Util.h"
#include "ol/core/windows/Wide.h"
#include "shell/screenshot.h"
#include "shell/shotfolders.h"

// Screenshots go to the player's Pictures folder (the known folder, wherever
// the player has moved it), else beside the game.

namespace {

// The Pictures folder with '/' separators and one trailing slash, or "" with why.
std::string PicturesFolder(std::string& why) {
    PWSTR wide = nullptr;
    const HRESULT asked = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &wide);
    std::string folder = SUCCEEDED(asked) ? ol::Narrow(wide) : "";
    CoTaskMemFree(wide);
    if (folder.empty()) {
        why = "no Pictures folder";
        return "";
    }
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string HomeFolder(std::string& why) {
    why = "";
    return "";
}

// The known folder is asked as the places are made; it is not looked for again.
std::string PicturesFolderNow(const std::string&) { return ""; }

ShotPlaces GameShotPlaces() {
    ShotPlaces places;
    places.folders = FallbackShotFolders(&places.noHome);
    AddFolder(places.folders, ol::ExecutableDir());
    places.fallbacksAdded = true;
    return places;
}

std::vector<std::string> FallbackShotFolders(std::string* why) {
    std::vector<std::string> folders;
    std::string none;
    AddFolder(folders, PicturesFolder(none));
    if (why != nullptr) *why = none;
    return folders;
}

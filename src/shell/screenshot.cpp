#include "shell/screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ol/core/File.h"
#include "ol/core/Png.h"
#include "shell/problems.h"
#include "shell/shotfolders.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// No folder name a player means holds one; a NUL would cut the name short
// wherever the system reads it.
bool IsControl(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// The folder one XDG_PICTURES_DIR="..." line names, unquoted, "$HOME"
// replaced by home ("" without one), or false for a line that is not one or
// whose value a shell would have expanded.
bool PicturesValue(const std::string& line, const std::string& home, std::string& folder) {
    static const char kKey[] = "XDG_PICTURES_DIR";
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (line.compare(i, sizeof kKey - 1, kKey) != 0) return false;
    i += sizeof kKey - 1;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '=') return false;
    ++i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '"') return false;
    ++i;
    // $HOME at the start is the one expansion the format has; any other
    // unescaped $ or ` would be shell code, which is never run here.
    std::string out;
    const bool fromHome =
        line.compare(i, 5, "$HOME") == 0 && (line[i + 5] == '/' || line[i + 5] == '"');
    if (fromHome) {
        // home ends in '/', which the value's own slash after $HOME repeats.
        i += line[i + 5] == '/' ? 6 : 5;
        out = home;
    }
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') break;
        if (c == '$' || c == '`' || IsControl(c)) return false;
        if (c == '\\') {
            if (++i == line.size() || IsControl(line[i])) return false;
            out += line[i];
        } else {
            out += c;
        }
    }
    if (i >= line.size()) return false;  // no closing quote
    for (++i; i < line.size(); ++i)
        if (!IsBlank(line[i])) {
            if (line[i] == '#') break;
            return false;
        }
    folder = fromHome && home.empty() ? "" : AsFolder(out);
    return true;
}

// Written aside and renamed (see ol::ReplacePng), so that sshot.png is never
// seen half written; a failed attempt leaves no .part file of its own behind.
// A stale .part (a pipe, a link) is replaced, never opened or followed (see
// ol::CreateNewFile); one another game is writing is left to it.
bool WriteInto(const ol::Bitmap& shot, const std::string& folder, std::string& why) {
    const std::string file = folder + "sshot.png", part = file + ".part";
    // Every call below would act on the shorter name before the NUL.
    if (ol::EmbeddedNul(folder)) {
        why = std::strerror(EINVAL);
        return false;
    }
    if (!shot.IsValid()) {
        why = "the bitmap is empty";
        return false;
    }
    ol::Image image;
    image.width = shot.Width();
    image.height = shot.Height();
    image.rgba = shot.Pixels();
    // Named so that a process ended from outside mid-write removes it too.
    ol::SetPartialFile(part);
    const bool saved = ol::ReplacePng(file, image, &why);
    ol::SetPartialFile("");
    return saved;
}

// A folder as a message shows it: a NUL would end the line early.
std::string Shown(const std::string& folder) {
    std::string shown;
    for (char c : folder) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

}  // namespace

// An absolute folder name with one trailing slash, or "" for anything else.
std::string AsFolder(std::string path) {
    while (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty() || path[0] != '/') return "";
    if (path.back() != '/') path += '/';
    return path;
}

void AddFolder(std::vector<std::string>& folders, const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

// The fallbacks joining places, and the home folder they end in.
void AddFallbacks(ShotPlaces& places) {
    places.fallbacksAdded = true;
    for (const std::string& folder : FallbackShotFolders(&places.noHome))
        AddFolder(places.folders, folder);
    std::string why;
    places.home = HomeFolder(why);
}

namespace {

// The pictures folder as the system names it now, put at places.current
// while screenshots go to the home folder; whether it was.
bool LookAgainForPictures(ShotPlaces& places) {
    if (places.home.empty() || places.current >= places.folders.size() ||
        places.folders[places.current] != places.home)
        return false;
    const std::string pictures = PicturesFolderNow(places.home);
    if (pictures.empty() || pictures == places.home) return false;
    std::vector<std::string>& folders = places.folders;
    const auto old = std::find(folders.begin(), folders.end(), pictures);
    if (old != folders.end()) {
        if (static_cast<size_t>(old - folders.begin()) < places.current) --places.current;
        folders.erase(old);
    }
    folders.insert(folders.begin() + static_cast<std::ptrdiff_t>(places.current), pictures);
    return true;
}

}  // namespace

bool IsInstalledFolder(const std::string& exeDir) {
    static const std::string kInstalled = "/lib/games/quorvane/";
    return exeDir.size() >= kInstalled.size() &&
           exeDir.compare(exeDir.size() - kInstalled.size(), kInstalled.size(), kInstalled) == 0;
}

std::string PicturesFolderIn(const std::string& userDirs, const std::string& home) {
    std::string folder, line;
    for (size_t start = 0; start < userDirs.size();) {
        size_t end = userDirs.find('\n', start);
        if (end == std::string::npos) end = userDirs.size();
        line.assign(userDirs, start, end - start);
        start = end + 1;
        // As in the shell the file is written for, the last setting counts.
        std::string named;
        if (PicturesValue(line, home, named)) folder = named;
    }
    return folder;
}

bool SaveShot(const ol::Bitmap& shot, ShotPlaces& places) {
    const bool lookedAgain = LookAgainForPictures(places);
    std::string reasons;
    for (size_t i = places.current;; ++i) {
        if (i == places.folders.size() && !places.fallbacksAdded) AddFallbacks(places);
        if (i == places.folders.size()) break;
        std::string why;
        if (WriteInto(shot, places.folders[i], why)) {
            // Home again after the pictures folder looked for again failed
            // is no news; the pictures folder taking them at last is.
            const std::string line = "screenshots go to " + places.folders[i] + "sshot.png" +
                                     (reasons.empty() ? "" : " (" + reasons + ")");
            const bool news = lookedAgain ? i == places.current : i != places.current;
            if (news && places.told.insert(line).second) Note(line);
            places.current = i;
            return true;
        }
        reasons += (reasons.empty() ? "" : "; ") + Shown(places.folders[i]) + ": " + why;
    }
    if (!places.noHome.empty()) reasons += (reasons.empty() ? "" : "; ") + places.noHome;
    if (reasons.empty()) reasons = "no folder to save it in";
    const std::string line = "cannot save a screenshot (" + reasons + ")";
    if (places.told.insert(line).second) Fail(line);
    return false;
}

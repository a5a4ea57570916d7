#include "shell/assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/problems.h"
#include "world/world.h"

namespace {

// How many numbered images each list needs: the game indexes up to these.
struct NumberedSet {
    const char* directory;
    std::vector<ol::Bitmap*>* list;
    size_t required;
};

const NumberedSet kNumberedSets[] = {
    {"data/projectiles/", &BMPSHOT, 3},
    {"data/weapons/", &BMPWEAPON, 5},
    {"data/bonuses/", &BMPPOWERUP, 1},
    {"data/bombs/", &BMPBOMB, 1},
};

const char kCursorFile[] = "data/cursor.png";
const char kCursorAlphaFile[] = "data/cursor_a.png";
const char kBackgroundFile[] = "data/backgrounds/1.png";
const char kFpsFontFile[] = "data/fonts/fps.ttf";
const char kMainFontFile[] = "data/fonts/main.ttf";

bool FileExists(const std::string& name) {
    return access(ol::ResolvePath(name).c_str(), R_OK) == 0;
}

// Why a file that is there did not load, as the player can tell from the
// file itself: the kit's line above gives the reader's own reason.
std::string Unloadable(const std::string& name) {
    struct stat st;
    if (stat(ol::ResolvePath(name).c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return " (unreadable)";
    return S_ISDIR(st.st_mode) ? " (a folder, not a file)" : " (not a regular file)";
}

// A link whose target is gone (the fonts are links to another package's)
// names that target, resolved from the folder the link really lies in.
std::string DanglingLink(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path path = ol::ResolvePath(name);
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)) || fs::exists(path, error)) return "";
    fs::path target = fs::read_symlink(path, error);
    if (error) return "";
    if (target.is_relative()) {
        const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
        if (error) return "";
        target = (folder / target).lexically_normal();
    }
    return " (a link to missing " + target.string() + ")";
}

// A file that is there but did not load is named with why.
void NoteFile(std::vector<std::string>& missing, const std::string& name) {
    missing.push_back(FileExists(name) ? name + Unloadable(name) : name + DanglingLink(name));
}

void NoteBitmap(std::vector<std::string>& missing, const ol::Bitmap* bitmap,
                const std::string& file, const std::string& alphaFile = "") {
    if (bitmap != nullptr && bitmap->IsValid()) return;
    const bool both = FileExists(file) && (alphaFile.empty() || FileExists(alphaFile));
    if (both) {
        // A file of the pair that is no regular file is the one to name.
        const std::string why = Unloadable(file);
        if (alphaFile.empty() || why != " (unreadable)") {
            missing.push_back(file + why);
        } else {
            const std::string alphaWhy = Unloadable(alphaFile);
            missing.push_back(alphaWhy != why ? alphaFile + alphaWhy
                                              : file + " with " + alphaFile + why);
        }
        return;
    }
    if (!FileExists(file)) missing.push_back(file);
    if (!alphaFile.empty() && !FileExists(alphaFile)) missing.push_back(alphaFile);
}

void ReleaseBitmap(ol::Bitmap*& bitmap) {
    if (bitmap == nullptr) return;
    bitmap->Destroy(false);
    delete bitmap;
    bitmap = nullptr;
}

}  // namespace
bool CheckDataFolder() {
    const std::string folder = ol::ResolvePath("data");
    struct stat st;
    std::string why;
    if (stat(folder.c_str(), &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
        why = "not a folder";
    else if (access(folder.c_str(), R_OK | X_OK) != 0)
        why = std::strerror(errno);
    if (why.empty()) return true;
    Fail("cannot start: the data folder " + folder + "/ cannot be read: " + why);
    return false;
}

void LoadImages() {
    for (const NumberedSet& set : kNumberedSets) LoadBMPs(set.directory, set.list);
}

void LoadBMPs(std::string directory, std::vector<ol::Bitmap*>* list) {
    for (int n = 1;; ++n) {
        const std::string number = std::to_string(n);
        // The first absent number is the normal end of the set, not a fault to log.
        if (access(ol::ResolvePath(directory + number + ".png").c_str(), F_OK) != 0) return;
        auto* bitmap =
            new ol::Bitmap(directory + number + ".png", directory + number + "_a.png", 0);
        if (!bitmap->IsValid()) {
            delete bitmap;
            return;
        }
        list->push_back(bitmap);
    }
}

void LoadCursorAndBackground() {
    BmpCursor = new ol::Bitmap(kCursorFile, kCursorAlphaFile, 0);
    BmpBG = new ol::Bitmap(kBackgroundFile, 0);
}

void LoadFonts() {
    const ol::Rgba white(1.0, 1.0, 1.0, 1.0);
    FPSFONT.Load(kFpsFontFile, 15, 15, white, 0, true);
    MFont.Load(kMainFontFile, 20, 15, white, 0, true);
}

void ShareImageTexture() {
    std::vector<const ol::Bitmap*> images;
    for (const NumberedSet& set : kNumberedSets)
        images.insert(images.end(), set.list->begin(), set.list->end());
    images.push_back(BmpCursor);
    ol::Bitmap::ShareTexture(images);
}

void KillImages() {
    for (const NumberedSet& set : kNumberedSets) {
        for (ol::Bitmap* bitmap : *set.list) {
            bitmap->Destroy(false);
            delete bitmap;
        }
        set.list->clear();
    }
}

void KillCursorAndBackground() {
    ReleaseBitmap(BmpCursor);
    ReleaseBitmap(BmpBG);
}

void KillFonts() { FPSFONT.Destroy(false); }

std::vector<std::string> MissingAssets() {
    std::vector<std::string> missing;
    for (const NumberedSet& set : kNumberedSets) {
        const std::string directory = set.directory;
        // The first pair not loaded ended the sequence; later ones were never tried.
        for (size_t n = set.list->size() + 1; n <= set.required; ++n) {
            const std::string number = std::to_string(n);
            const std::string file = directory + number + ".png";
            const std::string alphaFile = directory + number + "_a.png";
            if (n == set.list->size() + 1) {
                NoteBitmap(missing, nullptr, file, alphaFile);
                continue;
            }
            if (!FileExists(file)) missing.push_back(file);
            if (!FileExists(alphaFile)) missing.push_back(alphaFile);
        }
    }
    NoteBitmap(missing, BmpCursor, kCursorFile, kCursorAlphaFile);
    NoteBitmap(missing, BmpBG, kBackgroundFile);
    if (!FPSFONT.IsValid()) NoteFile(missing, kFpsFontFile);
    if (!MFont.IsValid()) NoteFile(missing, kMainFontFile);
    return missing;
}

// One line naming every required file that did not load; false if there was any.
bool ReportMissingAssets() {
    const std::vector<std::string> missing = MissingAssets();
    if (missing.empty()) return true;
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    Fail("cannot start: missing data files beside " + ol::ExecutableDir() + ": " + names);
    return false;
}

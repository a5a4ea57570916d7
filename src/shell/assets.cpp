#include "shell/assets.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "ol/core/File.h"
#include "ol/core/Png.h"
#include "player/weapon.h"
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
    {"data/weapons/", &BMPWEAPON, kWeaponKinds},
    {"data/bonuses/", &BMPPOWERUP, 1},
    {"data/bombs/", &BMPBOMB, 1},
};

const char kCursorFile[] = "data/cursor.png";
const char kCursorAlphaFile[] = "data/cursor_a.png";
const char kBackgroundFile[] = "data/backgrounds/1.png";
const char kFpsFontFile[] = "data/fonts/fps.ttf";
const char kMainFontFile[] = "data/fonts/main.ttf";

// There, or at least not known to be absent: one behind a folder that
// cannot be searched (or a loop of links) is there and unreadable.
bool FileExists(const std::string& name) { return ol::Exists(ol::ResolvePath(name)); }

// errno in words, naming a shortage of memory or descriptors plainly.
std::string ErrnoInWords(int error) {
    if (error == ENOMEM) return "out of memory";
    if (error == EMFILE || error == ENFILE) return "too many open files";
    return std::strerror(error);
}

// The kit's reason for each file that was there yet did not load, taken as
// it failed: a font's, or a pair's that differ in size.
std::map<std::string, std::string> loadReasons;

void NoteLoadFailure(const std::string& file) { loadReasons[file] = ol::LastReason(); }

// Why a file that is there did not load: "unreadable: ..." when it cannot be
// read as a file at all, "damaged: ..." with the decoder's reason when it
// can. "" for an image that reads well on its own.
std::string Unloadable(const std::string& name, bool image) {
    const std::string path = ol::ResolvePath(name);
    bool folder = false;
    const char* kind = nullptr;
    if (const int e = ol::LookAt(path, folder, kind)) return "unreadable: " + ErrnoInWords(e);
    if (kind != nullptr) return std::string("unreadable: ") + kind;
    // A file that cannot be opened now was not damaged, whatever the decoder said.
    if (const int e = ol::CanRead(path, false)) return "unreadable: " + ErrnoInWords(e);
    if (!image) {
        const auto known = loadReasons.find(name);
        return "damaged: " + (known != loadReasons.end() ? known->second : "not a font");
    }
    ol::Image decoded;
    if (ol::ReadPng(path, decoded)) return "";
    return "damaged: " + ol::LastReason();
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
    missing.push_back(FileExists(name) ? name + " (" + Unloadable(name, false) + ")"
                                       : name + DanglingLink(name));
}

void NoteBitmap(std::vector<std::string>& missing, const ol::Bitmap* bitmap,
                const std::string& file, const std::string& alphaFile = "") {
    if (bitmap != nullptr && bitmap->IsValid()) return;
    const bool both = FileExists(file) && (alphaFile.empty() || FileExists(alphaFile));
    if (both) {
        // The file of the pair that does not read on its own is the one to
        // name; two that each read well failed together (sizes that differ).
        std::string why = Unloadable(file, true);
        if (!why.empty()) {
            missing.push_back(file + " (" + why + ")");
        } else if (!(why = Unloadable(alphaFile, true)).empty()) {
            missing.push_back(alphaFile + " (" + why + ")");
        } else {
            const auto known = loadReasons.find(file);
            missing.push_back(file + " with " + alphaFile + " (damaged: " +
                              (known != loadReasons.end() ? known->second : "unreadable") + ")");
        }
        return;
    }
    if (!FileExists(file)) missing.push_back(file);
    if (!alphaFile.empty() && !FileExists(alphaFile)) missing.push_back(alphaFile);
}

// Every file the game needs, for telling an empty data folder from a few
// files gone.
std::vector<std::string> RequiredFiles() {
    std::vector<std::string> files;
    for (const NumberedSet& set : kNumberedSets)
        for (size_t n = 1; n <= set.required; ++n) {
            files.push_back(set.directory + std::to_string(n) + ".png");
            files.push_back(set.directory + std::to_string(n) + "_a.png");
        }
    for (const char* name :
         {kCursorFile, kCursorAlphaFile, kBackgroundFile, kFpsFontFile, kMainFontFile})
        files.push_back(name);
    return files;
}

void ReleaseBitmap(ol::Bitmap*& bitmap) {
    if (bitmap == nullptr) return;
    bitmap->Destroy(false);
    delete bitmap;
    bitmap = nullptr;
}

// The background is drawn in tiles over the whole world: one of a few pixels
// would be a million tiles a frame.
void NoteTinyBackground(std::vector<std::string>& missing) {
    constexpr int kLeastSide = 16;
    if (BmpBG == nullptr || !BmpBG->IsValid()) return;
    if (BmpBG->Width() >= kLeastSide && BmpBG->Height() >= kLeastSide) return;
    missing.push_back(
        std::string(kBackgroundFile) + " (damaged: " + std::to_string(BmpBG->Width()) + "x" +
        std::to_string(BmpBG->Height()) + " pixels, where a background has at least " +
        std::to_string(kLeastSide) + "x" + std::to_string(kLeastSide) + ")");
}

}  // namespace
bool CheckDataFolder() {
    const std::string folder = ol::ResolvePath("data");
    bool isFolder = false;
    const char* kind = nullptr;
    std::string why;
    if (const int e = ol::LookAt(folder, isFolder, kind))
        why = std::strerror(e);
    else if (!isFolder)
        why = "not a folder";
    else if (const int e = ol::CanRead(folder, true))
        why = std::strerror(e);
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
        if (!FileExists(directory + number + ".png")) return;
        auto* bitmap =
            new ol::Bitmap(directory + number + ".png", directory + number + "_a.png", 0);
        if (!bitmap->IsValid()) {
            NoteLoadFailure(directory + number + ".png");
            delete bitmap;
            return;
        }
        list->push_back(bitmap);
    }
}

void LoadCursorAndBackground() {
    BmpCursor = new ol::Bitmap(kCursorFile, kCursorAlphaFile, 0);
    if (!BmpCursor->IsValid()) NoteLoadFailure(kCursorFile);
    BmpBG = new ol::Bitmap(kBackgroundFile, 0);
    if (!BmpBG->IsValid()) NoteLoadFailure(kBackgroundFile);
}

void LoadFonts() {
    const ol::Rgba white(1.0, 1.0, 1.0, 1.0);
    if (!FPSFONT.Load(kFpsFontFile, 15, 15, white, 0, true)) NoteLoadFailure(kFpsFontFile);
    if (!MFont.Load(kMainFontFile, 20, 15, white, 0, true)) NoteLoadFailure(kMainFontFile);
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
    NoteTinyBackground(missing);
    if (!FPSFONT.IsValid()) NoteFile(missing, kFpsFontFile);
    if (!MFont.IsValid()) NoteFile(missing, kMainFontFile);
    return missing;
}

// One line naming every required file that did not load; false if there was any.
bool ReportMissingAssets() {
    const std::vector<std::string> missing = MissingAssets();
    if (missing.empty()) return true;
    bool anyThere = false;
    for (const std::string& name : RequiredFiles()) {
        bool folder = false;
        const char* kind = nullptr;
        anyThere = anyThere || ol::LookAt(ol::ResolvePath(name), folder, kind) == 0;
    }
    if (!anyThere) {
        Fail("cannot start: the data folder " + ol::ResolvePath("data") +
             "/ holds none of the game's files");
        return false;
    }
    std::string absent, damaged;
    for (const std::string& name : missing) {
        std::string& list = name.find(" (") == std::string::npos ? absent : damaged;
        list += (list.empty() ? "" : ", ") + name;
    }
    const std::string beside = " beside " + ol::ExecutableDir() + ": ";
    if (damaged.empty())
        Fail("cannot start: missing data files" + beside + absent);
    else if (absent.empty())
        Fail("cannot start: data files that do not load" + beside + damaged);
    else
        Fail("cannot start: missing data files" + beside + absent +
             "; others do not load: " + damaged);
    return false;
}

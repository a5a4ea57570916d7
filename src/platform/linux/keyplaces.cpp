// Xlib's names clash with Allegro's, so Xlib's headers come after Allegro's.
#include <allegro.h>
#include <X11/XKBlib.h>

#include <cctype>
#include <cstring>

#include "platform/keyplaces.h"

namespace platform {

namespace {

// The main block of a US board: each place's XKB name, its evdev code (the
// X key code less 8 on servers that use evdev's numbering) and Allegro's key.
struct Place {
    const char* name;
    int evdev;
    int key;
};

constexpr Place kMainBlock[] = {
    {"TLDE", 41, KEY_TILDE},      {"AE01", 2, KEY_1},          {"AE02", 3, KEY_2},
    {"AE03", 4, KEY_3},           {"AE04", 5, KEY_4},          {"AE05", 6, KEY_5},
    {"AE06", 7, KEY_6},           {"AE07", 8, KEY_7},          {"AE08", 9, KEY_8},
    {"AE09", 10, KEY_9},          {"AE10", 11, KEY_0},         {"AE11", 12, KEY_MINUS},
    {"AE12", 13, KEY_EQUALS},     {"AD01", 16, KEY_Q},         {"AD02", 17, KEY_W},
    {"AD03", 18, KEY_E},          {"AD04", 19, KEY_R},         {"AD05", 20, KEY_T},
    {"AD06", 21, KEY_Y},          {"AD07", 22, KEY_U},         {"AD08", 23, KEY_I},
    {"AD09", 24, KEY_O},          {"AD10", 25, KEY_P},         {"AD11", 26, KEY_OPENBRACE},
    {"AD12", 27, KEY_CLOSEBRACE}, {"AC01", 30, KEY_A},         {"AC02", 31, KEY_S},
    {"AC03", 32, KEY_D},          {"AC04", 33, KEY_F},         {"AC05", 34, KEY_G},
    {"AC06", 35, KEY_H},          {"AC07", 36, KEY_J},         {"AC08", 37, KEY_K},
    {"AC09", 38, KEY_L},          {"AC10", 39, KEY_COLON},     {"AC11", 40, KEY_QUOTE},
    {"BKSL", 43, KEY_BACKSLASH},  {"LSGT", 86, KEY_BACKSLASH2}, {"AB01", 44, KEY_Z},
    {"AB02", 45, KEY_X},          {"AB03", 46, KEY_C},         {"AB04", 47, KEY_V},
    {"AB05", 48, KEY_B},          {"AB06", 49, KEY_N},         {"AB07", 50, KEY_M},
    {"AB08", 51, KEY_COMMA},      {"AB09", 52, KEY_STOP},      {"AB10", 53, KEY_SLASH},
};

// X's key codes run from 8 to 255.
constexpr int kFirstKeycode = 8, kLastKeycode = 255;

// The places that steer, whatever their labels: W's, A's, S's and D's.
bool Steers(const std::string& place) {
    return place == "AD02" || place == "AC01" || place == "AC02" || place == "AC03";
}

// The commands taken by their label: the label's letter and Allegro's key.
struct Command {
    char letter;
    int key;
};
constexpr Command kCommands[] = {{'p', KEY_P}, {'z', KEY_Z}};

const Place* InMainBlock(const std::string& place) {
    for (const Place& p : kMainBlock)
        if (place == p.name) return &p;
    return nullptr;
}

// A key code of the main block and the Allegro key it gives.
struct Given {
    const KeyPlace* at;
    int key;
};

// Every key by its place, then each command's key traded with the key
// labelled for it, unless that one steers.
std::vector<Given> GivenKeys(const std::vector<KeyPlace>& places) {
    std::vector<Given> given;
    for (const KeyPlace& kp : places) {
        if (kp.keycode < kFirstKeycode || kp.keycode > kLastKeycode) continue;
        if (const Place* p = InMainBlock(kp.place)) given.push_back({&kp, p->key});
    }
    for (const Command& c : kCommands) {
        Given* labelled = nullptr;
        for (Given& g : given)
            if (g.at->label == c.letter) {
                labelled = &g;
                break;
            }
        if (labelled == nullptr || Steers(labelled->at->place)) continue;
        for (Given& g : given)
            if (g.key == c.key) g.key = labelled->key;
        labelled->key = c.key;
    }
    return given;
}

// What the layout prints on the key giving key: its label in capitals, or
// the US name when the label is none that text can show.
std::string LabelOf(const std::vector<Given>& given, int key, char usName) {
    for (const Given& g : given)
        if (g.key == key && g.at->label != 0)
            return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(g.at->label))));
    return std::string(1, usName);
}

// The label's character, as KeyPlace keeps it.
char LabelChar(KeySym sym) {
    if (sym < 0x21 || sym > 0x7e) return 0;
    return static_cast<char>(std::tolower(static_cast<int>(sym)));
}

CommandKeys& Found() {
    static CommandKeys keys;
    return keys;
}

// The places the server names, from XKB's key names, with their labels.
std::vector<KeyPlace> NamedPlaces(Display* dpy) {
    std::vector<KeyPlace> places;
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(dpy, &opcode, &event, &error, &major, &minor)) return places;
    XkbDescPtr keyboard = XkbGetMap(dpy, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) return places;
    if (XkbGetNames(dpy, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
        keyboard->names->keys != nullptr) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            const char* name = keyboard->names->keys[code].name;
            const KeySym sym = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0);
            places.push_back(
                {code, std::string(name, strnlen(name, XkbKeyNameLength)), LabelChar(sym)});
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return places;
}

// Without XKB: evdev's numbering, which Xorg, Xvfb and XWayland all use.
std::vector<KeyPlace> EvdevPlaces() {
    std::vector<KeyPlace> places;
    for (const Place& p : kMainBlock) places.push_back({p.evdev + 8, p.name});
    return places;
}

}  // namespace

std::string KeymapByPlace(const std::vector<KeyPlace>& places) {
    std::string config = "[xkeymap]\n";
    for (const Given& g : GivenKeys(places))
        config += "keycode" + std::to_string(g.at->keycode) + " = " + std::to_string(g.key) + "\n";
    return config;
}

CommandKeys CommandKeysOf(const std::vector<KeyPlace>& places) {
    const std::vector<Given> given = GivenKeys(places);
    CommandKeys keys;
    keys.pause = LabelOf(given, KEY_P, 'P');
    keys.shot = LabelOf(given, KEY_Z, 'Z');
    return keys;
}

namespace {

// The display's places, or none without one.
std::vector<KeyPlace> DisplayPlaces(bool& reached) {
    Display* dpy = XOpenDisplay(nullptr);
    reached = dpy != nullptr;
    if (dpy == nullptr) return {};
    std::vector<KeyPlace> places = NamedPlaces(dpy);
    XCloseDisplay(dpy);
    if (places.empty()) places = EvdevPlaces();
    return places;
}

}  // namespace

void ReadKeysByPlace() {
    bool reached = false;
    const std::vector<KeyPlace> places = DisplayPlaces(reached);
    if (!reached) return;
    const std::string config = KeymapByPlace(places);
    override_config_data(config.c_str(), static_cast<int>(config.size()));
    Found() = CommandKeysOf(places);
}

const CommandKeys& LayoutCommandKeys() { return Found(); }

CommandKeys AskCommandKeys() {
    bool reached = false;
    return CommandKeysOf(DisplayPlaces(reached));
}

}  // namespace platform

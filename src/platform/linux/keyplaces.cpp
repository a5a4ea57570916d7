// Xlib's names clash with Allegro's, so Xlib's headers come after Allegro's.
#include <allegro.h>
#include <X11/XKBlib.h>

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

// The places the server names, from XKB's key names.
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
            places.push_back({code, std::string(name, strnlen(name, XkbKeyNameLength))});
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
    for (const KeyPlace& kp : places) {
        if (kp.keycode < kFirstKeycode || kp.keycode > kLastKeycode) continue;
        for (const Place& p : kMainBlock)
            if (kp.place == p.name)
                config += "keycode" + std::to_string(kp.keycode) + " = " + std::to_string(p.key) +
                          "\n";
    }
    return config;
}

void ReadKeysByPlace() {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return;
    std::vector<KeyPlace> places = NamedPlaces(dpy);
    XCloseDisplay(dpy);
    if (places.empty()) places = EvdevPlaces();
    const std::string config = KeymapByPlace(places);
    override_config_data(config.c_str(), static_cast<int>(config.size()));
}

}  // namespace platform

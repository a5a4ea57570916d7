#pragma once
// Pads that exist only inside SDL: the game's own pad reading finds them,
// reads them and shakes them as it would a pad plugged into the machine.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pads.h"

// The test pads' USB ids (pid.codes' test range): SDL is told to take no
// other device for a pad, so one plugged into the machine stays out.
constexpr Uint16 kTestVendor = 0x1209;
constexpr Uint16 kNamedProduct = 0x0001;
constexpr Uint16 kRawProduct = 0x0002;

inline void OnlyTestPads() {
    setenv("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", "0x1209/0x0001,0x1209/0x0002", 1);
}

// A pad whose axes and buttons are SDL's own named controls, in SDL's order.
inline SDL_VirtualJoystickDesc NamedPad() {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = kTestVendor;
    desc.product_id = kNamedProduct;
    desc.name = "Quorvane test pad";
    return desc;
}

// A PlayStation-style pad numbered as Linux lists its controls: buttons
// 0 cross, 1 circle, 2 triangle, 3 square, 4 L1, 5 R1, 6 L2, 7 R2, 8 Share,
// 9 Options, 10 PS, 11 L3, 12 R3; axes 0, 1 left stick, 2 L2, 3, 4 right
// stick, 5 R2; the d-pad a hat. SDL knows it only through a mapping.
namespace ps {
constexpr int kCross = 0, kR1 = 5, kL2 = 6, kR2 = 7, kShare = 8, kOptions = 9;
constexpr int kLeftX = 0, kLeftY = 1, kL2Axis = 2, kRightX = 3, kRightY = 4, kR2Axis = 5;
}  // namespace ps

inline SDL_VirtualJoystickDesc RawPlayStationPad() {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6;
    desc.nbuttons = 13;
    desc.nhats = 1;
    desc.vendor_id = kTestVendor;
    desc.product_id = kRawProduct;
    desc.name = "Quorvane test PlayStation-style pad";
    return desc;
}

// Its controls by meaning, in SDL_GAMECONTROLLERCONFIG's form.
inline std::string PlayStationMapping(const std::string& guid) {
    return guid +
           ",Quorvane test PlayStation-style pad,a:b0,b:b1,y:b2,x:b3,leftshoulder:b4,"
           "rightshoulder:b5,lefttrigger:a2,righttrigger:a5,back:b8,start:b9,guide:b10,"
           "leftstick:b11,rightstick:b12,leftx:a0,lefty:a1,rightx:a3,righty:a4,dpup:h0.1,"
           "dpright:h0.2,dpdown:h0.4,dpleft:h0.8,";
}

class VirtualPad {
public:
    // Plugs the pad in, once the game's start of SDL's layer has ended;
    // withRumble gives it motors that log what they are told.
    explicit VirtualPad(SDL_VirtualJoystickDesc desc, bool withRumble = true) {
        platform::AwaitPads(std::chrono::seconds(60));
        desc.userdata = this;
        if (withRumble) desc.Rumble = OnRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        id = SDL_JoystickGetDeviceInstanceID(index);
        joystick = SDL_JoystickOpen(index);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad() { Pull(); }

    bool PluggedIn() const { return joystick != nullptr; }
    std::string Guid() const {
        char text[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), text, sizeof text);
        return text;
    }

    // A stick's axis, -1..1 with right and down positive.
    void Stick(int axis, float travel) {
        SDL_JoystickSetVirtualAxis(joystick, axis,
                                   static_cast<Sint16>(std::clamp(travel, -1.0f, 1.0f) * 32767.0f));
    }
    // A trigger's axis, 0 at rest .. 1 fully pressed, over the axis's whole range.
    void Trigger(int axis, float travel) {
        SDL_JoystickSetVirtualAxis(
            joystick, axis,
            static_cast<Sint16>(-32768.0f + std::clamp(travel, 0.0f, 1.0f) * 65535.0f));
    }
    void Button(int button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }

    // Pulls the pad out.
    void Pull() {
        if (joystick == nullptr) return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }

    // What the motors were told, low and high frequency, in order.
    std::vector<std::pair<Uint16, Uint16>> shakes;
    // Called as the motors are told each shake, after it is in shakes.
    std::function<void()> onShake;

private:
    static int SDLCALL OnRumble(void* self, Uint16 low, Uint16 high) {
        VirtualPad& pad = *static_cast<VirtualPad*>(self);
        pad.shakes.emplace_back(low, high);
        if (pad.onShake) pad.onShake();
        return 0;
    }

    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};

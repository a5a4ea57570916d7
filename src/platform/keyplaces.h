#pragma once
// The game's keys by their place on the board, whatever the layout: W/A/S/D
// steer from the same four places on an AZERTY, QWERTZ or Dvorak board as on
// a US one. Allegro reads scan codes (places) on other systems, but on X11 it
// names each key by the symbol on its label; this has it name the keys of
// the main block by their place instead.
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One X key code and the XKB name of its place ("AD02" is W's place on a US
// board).
struct KeyPlace {
    int keycode;
    std::string place;
};

// Allegro's keyboard map for the places given, as its [xkeymap] settings:
// each key code of a place in the main block maps to the Allegro key in that
// place on a US board. Places outside the main block are left out.
std::string KeymapByPlace(const std::vector<KeyPlace>& places);

// Asks the X display for its key codes' places and hands Allegro the map
// above; before Allegro's keyboard starts (it reads the map then, and again
// whenever the layout changes). Nothing happens without a display.
void ReadKeysByPlace();

}  // namespace platform

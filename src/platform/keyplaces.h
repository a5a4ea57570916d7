#pragma once
// The game's steering keys by their place on the board, its commands by the
// label the player sees: W/A/S/D steer from the same four places on an
// AZERTY, QWERTZ or Dvorak board as on a US one, while P pauses and Z takes a
// screenshot from the keys labelled P and Z. A command whose label stands in
// one of the four steering places (AZERTY's Z is in W's place) stays in its
// US place instead. Allegro reads scan codes (places) on other systems, but on
// X11 it names each key by the symbol on its label; this has it name the keys
// of the main block as above.
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One X key code, the XKB name of its place ("AD02" is W's place on a US
// board) and the character on its label in the layout's first group: a
// printable ASCII one, letters in lower case, or 0 for any other.
struct KeyPlace {
    int keycode;
    std::string place;
    char label = 0;
};

// Allegro's keyboard map for the places given, as its [xkeymap] settings:
// each key code of a place in the main block maps to the Allegro key in that
// place on a US board, but for the commands' keys as above, whose places
// trade keys with the commands' US places. Places outside the main block are
// left out.
std::string KeymapByPlace(const std::vector<KeyPlace>& places);

// The commands' keys as the player's layout labels them ("P", "Z" on a US
// board; "W" for the screenshot on AZERTY).
struct CommandKeys {
    std::string pause = "P";
    std::string shot = "Z";
};
CommandKeys CommandKeysOf(const std::vector<KeyPlace>& places);

// Asks the X display for its key codes' places and hands Allegro the map
// above; before Allegro's keyboard starts (it reads the map then, and again
// whenever the layout changes). Nothing happens without a display.
void ReadKeysByPlace();
// The command keys' names ReadKeysByPlace found; the US names before it or
// without a display.
const CommandKeys& LayoutCommandKeys();
// The command keys' names on the display, asked of it now (for a help text
// printed before the game starts); the US names without a display.
CommandKeys AskCommandKeys();

}  // namespace platform

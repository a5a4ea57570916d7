#include "platform/keyplaces.h"

namespace platform {

// Allegro's Windows keyboard reads DirectInput's scan codes: every key is
// named by its place already, the commands' too, so these are in their US
// places and keep their US names.
void ReadKeysByPlace() {}

const CommandKeys& LayoutCommandKeys() {
    static const CommandKeys us;
    return us;
}

CommandKeys AskCommandKeys() { return CommandKeys(); }

}  // namespace platform

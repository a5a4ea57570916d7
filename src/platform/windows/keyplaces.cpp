#include "platform/keyplaces.h"

namespace platform {

// Allegro's Windows keyboard reads DirectInput's scan codes: keys are named
// by their place already.
void ReadKeysByPlace() {}

}  // namespace platform

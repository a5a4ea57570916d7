#include "shell/input.h"

#include <allegro.h>

#include "shell/world.h"

void UpdateMouse() { LB_Down = (mouse_b & 1) != 0; }

#include "shell/input.h"

#include <allegro.h>

#include "world/world.h"

void UpdateMouse() { LB_Down = (mouse_b & 1) != 0; }

#pragma once

// LB_Down from the left mouse button.
void UpdateMouse();

/*
 * Draws the pointer in screen pixels, once the world shift is popped.
 */
#pragma once

void DrawMouse();

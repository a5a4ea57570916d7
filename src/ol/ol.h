#pragma once
// The drawing kit in one include.
#include "Bitmap.h"
#include "Canvas.h"
#include "FpsCounter.h"
#include "Placement.h"
#include "Rgba.h"
#include "Shapes.h"
#include "TextRenderer.h"
#include "Util.h"
#include "Vec2D.h"

#pragma once
// The drawing kit in one include.
#include "ol/Bitmap.h"
#include "ol/Canvas.h"
#include "ol/Shapes.h"
#include "ol/TextRenderer.h"
#include "ol/core/FpsCounter.h"
#include "ol/core/Placement.h"
#include "ol/core/Rgba.h"
#include "ol/core/Util.h"
#include "ol/core/Vec2D.h"

#pragma once
// The kit's GL side in one include, for its tests, its benchmarks and the X
// side's files: batching (Batch.h), the desktop and display (Desktop.h), and
// where frames go (targets/Target.h). The other files include the parts they
// use.
#include "ol/gl/Batch.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/targets/Target.h"

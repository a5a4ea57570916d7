#pragma once
// The kit's GL side in one include, for its tests and benchmarks: batching
// (Batch.h), the desktop and display (Desktop.h), and where frames go
// (targets/Target.h). The kit's own files include the parts they use.
#include "ol/gl/Batch.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/targets/Target.h"

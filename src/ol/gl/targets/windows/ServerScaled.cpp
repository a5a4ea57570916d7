// No X server beside the game: a software renderer's view is scaled by GL.
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

FrameTarget* ServerScaledTarget() { return nullptr; }

}  // namespace backend
}  // namespace ol

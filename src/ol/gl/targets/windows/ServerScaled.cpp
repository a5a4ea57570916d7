// No X server to scale the view's frame: GL scales it.
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

FrameTarget* ServerScaledTarget() { return nullptr; }

}  // namespace backend
}  // namespace ol

#include "ol/gl/Framebuffers.h"

#include "ol/gl/Batch.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

namespace {

template <class F>
bool Entry(F& fn, const char* name) {
    fn = reinterpret_cast<F>(GlProc(name));
    return fn != nullptr;
}

}  // namespace

const FramebufferCalls& Framebuffers() {
    static FramebufferCalls calls;
    static unsigned loadedFor = 0;
    if (loadedFor == Generation()) return calls;
    loadedFor = Generation();
    FramebufferCalls& c = calls;
    if (!(Entry(c.GenFramebuffers, "glGenFramebuffers") &&
          Entry(c.BindFramebuffer, "glBindFramebuffer") &&
          Entry(c.FramebufferTexture2D, "glFramebufferTexture2D") &&
          Entry(c.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
          Entry(c.BlitFramebuffer, "glBlitFramebuffer")))
        c = FramebufferCalls();
    return calls;
}

void DrawIntoWindow() {
    const FramebufferCalls& fb = Framebuffers();
    if (fb.BlitFramebuffer != nullptr) fb.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

}  // namespace backend
}  // namespace ol

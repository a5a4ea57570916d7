/*
 * Looks up the context's framebuffer entry points as one set and keeps them until Generation()
 * changes; DrawIntoWindow uses that set to aim drawing at the window.
 */
#include "ol/gl/Framebuffers.h"

#include "ol/gl/Batch.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/targets/Target.h"

namespace ol {
namespace backend {

const FramebufferCalls& Framebuffers() {
    static FramebufferCalls calls;
    static unsigned loadedFor = 0;
    // Generation() is 0 before any context is made, so a call then returns the all-null set
    // without asking the driver.
    if (loadedFor == Generation()) return calls;
    loadedFor = Generation();
    FramebufferCalls& c = calls;
    if (!(GlEntry(c.GenFramebuffers, "glGenFramebuffers") &&
          GlEntry(c.BindFramebuffer, "glBindFramebuffer") &&
          GlEntry(c.FramebufferTexture2D, "glFramebufferTexture2D") &&
          GlEntry(c.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
          GlEntry(c.BlitFramebuffer, "glBlitFramebuffer")))
        c = FramebufferCalls();
    return calls;
}

void DrawIntoWindow() {
    const FramebufferCalls& fb = Framebuffers();
    if (fb.BlitFramebuffer != nullptr) fb.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

}  // namespace backend
}  // namespace ol

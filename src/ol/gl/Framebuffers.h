#pragma once
// Framebuffer objects and copies between them (GL 3.0 or
// EXT_framebuffer_blit) for the files that include GL's extension header;
// Allegro's GL headers clash with it, and its files use DrawIntoWindow.
#include <GL/gl.h>
#include <GL/glext.h>

namespace ol {
namespace backend {

// The live context's entry points, looked up once per context; all null
// where the driver lacks any of them, and frames are then not copied.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
};
const FramebufferCalls& Framebuffers();

}  // namespace backend
}  // namespace ol

#pragma once
// Drawing with no display at all: the kit's one drawing path (the same
// batcher, shaders and text) into frames of its own, each handed on once it is
// finished instead of shown. Nothing of a window or of Allegro's graphics is
// started; the GL context comes from EGL on Mesa's surfaceless platform.

namespace ol {

// Takes the frames Canvas::Refresh finishes, in the order they were drawn.
class FrameTaker {
public:
    virtual ~FrameTaker() = default;
    // rows: height rows of width RGBA8 pixels (width * 4 bytes each), the
    // bottom row first, as GL reads them; valid only during the call.
    virtual void Take(const unsigned char* rows, int width, int height) = 0;
};

// The off-screen place to draw in. One at a time, and never beside a window
// opened by Setup::SetupScreen. While it is open every drawing call of the kit
// goes into a frame of scale times the view's size (the view fills it, as in
// a window of that size), and Canvas::Refresh ends the frame: it is read back
// and given to the taker, on the calling thread, within a frame or two (read
// backs overlap the drawing of what follows; Close hands over the last).
class OffscreenSurface {
public:
    OffscreenSurface() = default;
    ~OffscreenSurface();  // closes, as Close does
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    // Makes the context current and readies the kit to draw a view of
    // viewWidth x viewHeight at scale (1 or more). False, with a log line
    // saying why (no EGL, no surfaceless platform, no usable OpenGL), with
    // nothing left open.
    bool Open(int viewWidth, int viewHeight, int scale, FrameTaker* taker);
    // Whether the frame now being drawn is kept: one that is not is neither
    // rasterised nor read back (its drawing calls still run, so what they
    // change outside the picture changes as in a kept frame). Kept by default.
    void KeepFrame(bool keep);
    // Hands over the frames still being read back, releases the kit's GL
    // objects that belong to this context, and ends it. Textures of bitmaps
    // still alive die with it (they are made again in a later context).
    void Close();
    bool IsOpen() const { return open; }
    int FrameWidth() const { return frameWidth; }
    int FrameHeight() const { return frameHeight; }

private:
    bool open = false;
    int frameWidth = 0, frameHeight = 0;
};

}  // namespace ol

#pragma once
#include <string>
#include <vector>

#include "ol/core/Rgba.h"

namespace ol {

// How a bitmap's colours are changed as it is drawn.
class RenderMode {
public:
    virtual ~RenderMode() = default;
    // The tint applied to every pixel; a tint of alpha 0 leaves the image as it is.
    virtual Rgba Tint() const = 0;
};

// colour = (1 - c.a) * image + c.a * c.rgb, alpha kept.
class TintMode : public RenderMode {
public:
    explicit TintMode(const Rgba& color) : color(color) {}
    Rgba Tint() const override { return color; }

private:
    Rgba color;
};

// An image in memory and, once a screen is open, in a texture. Loading
// failures give an invalid bitmap and a line in the kit's log, never a crash.
class Bitmap {
public:
    Bitmap() = default;
    // Colours from one PNG, alpha from the grey level of another of the same size.
    // flags is ignored: every bitmap is loaded the one way the kit has (RGBA,
    // kept in memory beside its texture); the parameter stays for the callers'
    // form of the call, which always passes 0.
    Bitmap(const std::string& file, const std::string& alphaFile, int flags = 0);
    // One PNG with its own alpha (opaque where it has none). flags is ignored,
    // as above.
    explicit Bitmap(const std::string& file, int flags = 0);
    // An empty (transparent black) image, e.g. for a screenshot.
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    bool IsValid() const { return width > 0 && height > 0; }
    int Width() const { return width; }
    int Height() const { return height; }
    // Releases the image and its texture; the bitmap is invalid afterwards.
    // eraseCopy is ignored: the image in memory and its texture always go
    // together, so there is no copy to keep or erase; the parameter stays for
    // the callers' form of the call.
    void Destroy(bool eraseCopy = false);

    // Natural size, top-left at (x, y).
    void Blit(float x, float y, float opacity = 1.0f) const;
    // Bitmap pixel (px, py) on (x, y), turned about it by angle radians; a
    // growing angle turns the image clockwise on the y-down screen (the
    // opposite sense to a Placement's rotation).
    void BlitRotated(float x, float y, float px, float py, float angle, float opacity = 1.0f) const;
    // Stretched to w x h; the pivot (px, py), in the bitmap's own pixels, is scaled
    // with the stretch and placed on (x, y); angle as for BlitRotated.
    void BlitTransformed(float x, float y, float w, float h, float px, float py, float angle,
                         float opacity = 1.0f) const;
    void BlitTransformed(float x, float y, float w, float h, float px, float py, float angle,
                         const RenderMode& mode, float opacity = 1.0f) const;

    // For an opaque image at natural size: copied into the frame rather than
    // drawn, top-left on the whole pixel nearest (x, y). The same as Blit where
    // (x, y) and the placement are whole; drawn by Blit where copies are not had.
    void CopyOpaque(float x, float y) const;

    // A run of natural-size blits at one opacity.
    void StartFastBlitting(float opacity = 1.0f) const;
    void FastBlit(float x, float y) const;
    void FinishFastBlitting() const;

    // Copies the view of the last shown frame, as shown (in window pixels,
    // without the bars), into this bitmap, from its point (x, y).
    void CopyFromScreen(int x, int y);
    // Writes the image as an RGBA PNG into a new file in file's place (what
    // had the name is removed first, never written through); false on
    // failure, with the reason in *why if given, else in the log.
    bool Save(const std::string& file, std::string* why = nullptr) const;

    // Puts these images into one texture with the shapes' white, so that
    // drawing them and shapes in any order needs no change of texture. Call
    // with the screen open, after loading; an empty list undoes it.
    static void ShareTexture(const std::vector<const Bitmap*>& images);

    // RGBA8 pixels, row by row from the top.
    const std::vector<unsigned char>& Pixels() const { return pixels; }

private:
    void Upload() const;

    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    mutable unsigned texture = 0;
    mutable unsigned textureGeneration = 0;
    mutable float fastOpacity = 1.0f;
};

}  // namespace ol

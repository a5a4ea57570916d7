/*
 * Keeps an image's RGBA bytes in memory and draws them through a texture made from them on demand.
 * Constructors fill only the size and pixels; the drawing calls and ShareTexture go through
 * Upload, which makes the texture once a context is live. The plain blits all end in the
 * BlitTransformed overload that takes a mode, where the quad is queued. CopyFromScreen writes into
 * the pixels first and then refreshes a texture that is still current, so the pixels remain the
 * source from which a texture can be rebuilt.
 */
#include "ol/Bitmap.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "ol/core/Geometry.h"
#include "ol/core/ImageLoad.h"
#include "ol/core/Util.h"
#include "ol/gl/Batch.h"
#include "ol/gl/targets/Target.h"

namespace ol {

namespace {
const Rgba kNoTint(0.0, 0.0, 0.0, 0.0);
}

Bitmap::Bitmap(const std::string& file, const std::string& alphaFile, int) {
    Image img;
    // A failed load returns before any member is assigned, so width, height and pixels keep their
    // initial values.
    if (!LoadImagePair(file, alphaFile, img)) return;
    width = img.width;
    height = img.height;
    pixels = std::move(img.rgba);
}

Bitmap::Bitmap(const std::string& file, int) {
    Image img;
    if (!LoadImageFile(file, img)) return;
    width = img.width;
    height = img.height;
    pixels = std::move(img.rgba);
}

Bitmap::Bitmap(int w, int h) {
    if (w <= 0 || h <= 0) {
        Log("bitmap of " + ToString(w) + "x" + ToString(h) + " pixels asked for");
        return;
    }
    width = w;
    height = h;
    // Both sides are widened before multiplying: 40000 x 20000 x 4 is 3.2 billion bytes, past a
    // 32-bit int. Zero in all four channels starts the bitmap as transparent black.
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
}

Bitmap::~Bitmap() { Destroy(); }

void Bitmap::Destroy(bool) {
    // The generation goes along with the texture name, since a name has meaning only in the
    // context it was made in.
    backend::DeleteTexture(texture, textureGeneration);
    texture = 0;
    textureGeneration = 0;
    width = height = 0;
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<unsigned char>().swap(pixels);
}

// The texture is made on first draw in the live context, and again if the
// context has been replaced since.
void Bitmap::Upload() const {
    if (!IsValid() || !backend::ContextLive()) return;
    if (texture != 0 && textureGeneration == backend::Generation()) return;
    texture = backend::CreateTexture(width, height, pixels.data());
    textureGeneration = backend::Generation();
}

void Bitmap::Blit(float x, float y, float opacity) const {
    BlitTransformed(x, y, static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f, 0.0f,
                    opacity);
}

void Bitmap::BlitRotated(float x, float y, float px, float py, float angle, float opacity) const {
    BlitTransformed(x, y, static_cast<float>(width), static_cast<float>(height), px, py, angle,
                    opacity);
}

void Bitmap::BlitTransformed(float x, float y, float w, float h, float px, float py, float angle,
                             float opacity) const {
    BlitTransformed(x, y, w, h, px, py, angle, TintMode(kNoTint), opacity);
}

void Bitmap::BlitTransformed(float x, float y, float w, float h, float px, float py, float angle,
                             const RenderMode& mode, float opacity) const {
    if (!IsValid() || !backend::ContextLive()) return;
    Upload();
    Vec2D corners[4];
    // The pivot is given in the bitmap's own pixels and scaled with the picture: a 64-pixel-wide
    // bitmap drawn 128 wide has sx = 2, so px = 32 becomes 64, still its middle.
    const float sx = w / static_cast<float>(width), sy = h / static_cast<float>(height);
    SpriteQuad(x, y, w, h, px * sx, py * sy, angle, corners);
    backend::AddQuad(texture, corners, 0.0f, 0.0f, 1.0f, 1.0f, mode.Tint(), opacity);
}

void Bitmap::CopyOpaque(float x, float y) const {
    if (!IsValid() || !backend::ContextLive()) return;
    Upload();
    // When the direct copy is refused, the same picture is drawn as an ordinary quad.
    if (!backend::CopyImage(texture, width, height, Vec2D(x, y))) Blit(x, y);
}

void Bitmap::ShareTexture(const std::vector<const Bitmap*>& images) {
    std::vector<backend::AtlasImage> list;
    for (const Bitmap* image : images) {
        if (image == nullptr || !image->IsValid()) continue;
        image->Upload();
        // The entry borrows the pixel pointer, which stays good only while that bitmap's pixels
        // are neither resized nor freed.
        list.push_back({image->texture, image->width, image->height, image->pixels.data()});
    }
    backend::BuildAtlas(list);
}

// The opacity is held in the bitmap until FinishFastBlitting puts it back to 1; each FastBlit
// between is an ordinary Blit.
void Bitmap::StartFastBlitting(float opacity) const { fastOpacity = opacity; }

void Bitmap::FastBlit(float x, float y) const { Blit(x, y, fastOpacity); }

void Bitmap::FinishFastBlitting() const { fastOpacity = 1.0f; }

// Copies the last frame shown, never the one being drawn (the live target
// reads it; targets/Window.cpp says how on each kind of driver). Pixels
// outside the view stay black.
void Bitmap::CopyFromScreen(int x, int y) {
    if (!IsValid()) return;
    // Done ahead of the early returns below, so a failed copy leaves opaque black in pixels, not
    // the old picture.
    std::fill(pixels.begin(), pixels.end(), 0);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    if (!backend::ContextLive()) {
        Log("CopyFromScreen without an open screen");
        return;
    }
    // (x, y) counts from the top-left of the view as shown, in window pixels;
    // GL counts the window's rows from the bottom.
    const backend::ShownWindow& shown = backend::Shown();
    const int screenW = shown.view.width, screenH = shown.view.height;
    // With a window 600 high and a view 480 high starting 20 from the top, the view's lowest row
    // is GL row 600 - 20 - 480 = 100.
    const int viewport[2] = {shown.view.x, shown.height - shown.view.y - screenH};
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(screenW, x + width), y1 = std::min(screenH, y + height);
    if (x0 >= x1 || y0 >= y1) return;
    const int cw = x1 - x0, ch = y1 - y0;
    std::vector<unsigned char> rows(static_cast<size_t>(cw) * ch * 4);
    // GL counts rows from the bottom.
    if (!backend::ReadShownFrame(viewport[0] + x0, viewport[1] + screenH - y1, cw, ch,
                                 rows.data())) {
        Log("CopyFromScreen before any frame was shown");
        return;
    }
    for (int row = 0; row < ch; ++row) {
        // The rows arrive bottom first, so the last one read is the topmost and goes to the first
        // destination row.
        const unsigned char* src = &rows[static_cast<size_t>(ch - 1 - row) * cw * 4];
        // The offset skips what lies outside the view: with x = -10, x0 is 0 and copying starts at
        // column 10, leaving columns 0 to 9 black.
        unsigned char* dst = &pixels[(static_cast<size_t>(y0 - y + row) * width + (x0 - x)) * 4];
        std::memcpy(dst, src, static_cast<size_t>(cw) * 4);
        for (int i = 0; i < cw; ++i) dst[i * 4 + 3] = 255;
    }
    // A texture that is missing or from an earlier context is left alone; Upload makes it from
    // these pixels at the next draw.
    if (texture != 0 && textureGeneration == backend::Generation())
        backend::UpdateTexture(texture, width, height, pixels.data());
}

bool Bitmap::Save(const std::string& file, std::string* why) const {
    if (!IsValid()) {
        if (why != nullptr)
            *why = "the bitmap is empty";
        else
            Log("cannot save '" + file + "': the bitmap is empty");
        return false;
    }
    Image img;
    img.width = width;
    img.height = height;
    img.rgba = pixels;
    return WritePng(ResolvePath(file), img, why);
}

}  // namespace ol

#pragma once
#include <string>

#include "ol/core/Rgba.h"

namespace ol {

// Antialiased TrueType text. Safe to destroy after the GL context is gone.
class TextRenderer {
public:
    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // w and h are the glyph size in pixels; italics is a slant angle in degrees.
    bool Load(const std::string& file, int w, int h, Rgba color, int italics = 0,
              bool hinting = true);
    bool IsValid() const;
    // y is the baseline.
    void Print(const std::string& text, int x, int y) const;
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignRight = 1;  // the text ends at x + width
    void Print(const std::string& text, int x, int y, int width, int alignment) const;
    // Ascender times the number of lines.
    int Height(const std::string& text) const;
    int Width(const std::string& text) const;
    // Releases the font and its glyphs. eraseCopy is ignored, as for bitmaps:
    // there is no copy apart from the glyphs to keep.
    void Destroy(bool eraseCopy = false);

private:
    struct Impl;
    Impl* impl = nullptr;
};

}  // namespace ol

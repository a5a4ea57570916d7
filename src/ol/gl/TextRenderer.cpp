/*
 * Loads a font through FreeType and draws and measures text with it. Load builds an Impl and keeps
 * it only if every step succeeds, so a null impl means no font. Print, Width and Height first fit
 * the glyphs to the scale the view is drawn at; code points are then rasterised on first use into
 * one atlas in memory. Print uploads that atlas when it has changed and queues a textured quad for
 * each visible glyph. Positions are worked out in window pixels, with FreeType's 26.6 fractions
 * for the pen, and turned into view pixels at the end.
 */
#include "ol/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "ol/core/File.h"
#include "ol/core/Util.h"
#include "ol/gl/Batch.h"
#include "ol/gl/targets/Target.h"

namespace ol {

// Outside the unnamed namespace: the renderer's Impl, which has linkage, holds these.
struct Glyph {
    // The size stays 0 for a glyph with no bitmap, such as a space, or with no room in the atlas;
    // Print then draws nothing but still moves the pen.
    int x = 0, y = 0, w = 0, h = 0;  // place in the atlas
    int left = 0, top = 0;           // bitmap offset from the pen, y up
    // There are 64 units to a pixel, so 640 is ten pixels.
    long advance = 0;                // 26.6 pixels
    unsigned index = 0;              // the face's glyph index, for kerning
};

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kMaxAtlasHeight = 4096;

// Next code point of UTF-8 text; a byte that starts no valid sequence stands
// for itself, so Latin-1 text still shows.
unsigned NextCodePoint(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c >= 0xF0 && c < 0xF8   ? 3
                      : c >= 0xE0 && c < 0xF0 ? 2
                      : c >= 0xC0 && c < 0xE0 ? 1
                                              : 0;
    // Needs i inside the text. A sequence cut off by the end of the text yields its lead byte
    // alone; i moves on by at least one on every path, so callers' loops end.
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    // The lead byte keeps fewer bits the longer the sequence. For C3 A9, extra is 1, the mask is
    // 1F and leaves 3, and the next byte adds 29: (3 << 6) | 29 hex is E9.
    unsigned cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char n = static_cast<unsigned char>(s[i + k]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Fonts go through the same file rules as images: a pipe or device in place
// of a font must not block FreeType, nor a huge file fill memory.
constexpr size_t kMaxFontBytes = size_t{32} << 20;

bool ReadFont(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) {
    InputFile file;
    if (!file.Open(path, kMaxFontBytes, "a font", why)) return false;
    if (file.Size() == 0) {
        why = "empty file";
        return false;
    }
    bytes.resize(file.Size());
    return file.Read(bytes.data(), bytes.size(), why);
}

std::string FontProblem(FT_Error error) {
    switch (error) {
        case FT_Err_Unknown_File_Format:
            return "not a font file (in no format FreeType reads)";
        case FT_Err_Invalid_File_Format:
        case FT_Err_Invalid_Table:
        case FT_Err_Invalid_Offset:
        case FT_Err_Table_Missing:
        case FT_Err_Invalid_Stream_Operation:
        case FT_Err_Invalid_Stream_Read:
        case FT_Err_Invalid_Stream_Seek:
        case FT_Err_Invalid_Stream_Skip:
            return "not a valid font file (damaged or cut short)";
        case FT_Err_Out_Of_Memory:
            return "out of memory";
    }
    // FreeType returns null here when it was built without its error texts, so the bare number is
    // the last resort.
    if (const char* text = FT_Error_String(error)) return text;
    return "FreeType error " + ToString(error);
}

}  // namespace

// Owns the FreeType objects, the font's bytes, the glyphs and their texture. The atlas serves one
// scale at a time, and a new scale starts it again.
struct TextRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<unsigned char> fontBytes;  // the face reads from these until it is done
    Rgba color;
    int loadFlags = 0;
    // Glyphs are rasterised at the size they are shown: the asked size times
    // the window pixels a view pixel spans. Metrics below are at that size.
    int askedW = 0, askedH = 0;
    // 0 until the first successful Fit; FitShown and Load test for that.
    float scale = 0.0f;
    int ascender = 0, lineHeight = 0;
    bool kerning = false;
    // References to the values survive later insertions, which LineWidth and Print rely on when
    // they keep a pointer to the previous glyph. Only Fit clears the map, so it must not run in
    // the middle of a line.
    std::unordered_map<unsigned, Glyph> glyphs;

    // Glyph coverage as white RGBA pixels, packed in shelves.
    std::vector<unsigned char> atlas;
    int atlasHeight = 0;
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool dirty = true;
    unsigned texture = 0, textureGeneration = 0;
    int textureHeight = 0;

    // The face goes before the library it belongs to. The font's bytes are a member, freed after
    // this body, so they outlast the face.
    ~Impl() {
        backend::DeleteTexture(texture, textureGeneration);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Sets the face to the asked size at this scale, with an empty atlas; the
    // printable ASCII glyphs go in at once. False when the face has no such size.
    bool Fit(float to) {
        if (to == scale) return true;
        const auto sized = [to](int v) {
            return std::max(1, static_cast<int>(std::lround(v * to)));
        };
        // Nothing of ours has changed yet, so on failure the old glyphs, metrics and scale stay in
        // use together.
        if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(sized(askedW)),
                               static_cast<FT_UInt>(sized(askedH))) != 0)
            return false;
        scale = to;
        // Rounds up to whole pixels: 640 gives 10 and 641 gives 11.
        ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);
        if (lineHeight <= 0) lineHeight = sized(askedH);
        glyphs.clear();
        atlasHeight = 256;
        atlas.assign(static_cast<size_t>(kAtlasWidth) * atlasHeight * 4, 0);
        // Every texel is white with zero alpha; a glyph writes only its alpha, and the colour
        // comes from Print's tint.
        for (size_t i = 0; i < atlas.size(); i += 4) atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
        shelfX = shelfY = 1;
        shelfHeight = 0;
        dirty = true;
        for (unsigned c = 32; c < 127; ++c) Get(c);
        return true;
    }

    // Keeps the glyphs at the scale the view is now drawn at (1 before any).
    void FitShown() {
        const float shown = backend::Drawn().view.scale;
        // A size the face refuses leaves the glyphs at their old scale; only when there was none
        // does scale 1 stand in.
        if (shown > 0.0f && shown != scale && !Fit(shown) && scale == 0.0f) Fit(1.0f);
    }

    // Finds room for a w by h bitmap on the current shelf, or on a new one below it, with an empty
    // texel between neighbours. False when the atlas may grow no further.
    bool Place(int w, int h, int& x, int& y) {
        if (shelfX + w + 1 > kAtlasWidth) {
            shelfX = 1;
            shelfY += shelfHeight + 1;
            shelfHeight = 0;
        }
        while (shelfY + h + 1 > atlasHeight) {
            if (atlasHeight * 2 > kMaxAtlasHeight || w + 2 > kAtlasWidth) return false;
            // The width is fixed, so rows already filled keep their place when the height doubles,
            // and x and y of earlier glyphs stay right. Texture coordinates do change, which is
            // why Print works them out from the current height.
            atlasHeight *= 2;
            atlas.resize(static_cast<size_t>(kAtlasWidth) * atlasHeight * 4, 0);
            for (size_t i = 0; i < atlas.size(); i += 4)
                atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
        }
        x = shelfX;
        y = shelfY;
        shelfX += w + 1;
        shelfHeight = std::max(shelfHeight, h);
        return true;
    }

    // A glyph that fails to load is stored too, with no size and no advance, so it is not tried
    // again at this scale.
    const Glyph& Get(unsigned cp) {
        auto found = glyphs.find(cp);
        if (found != glyphs.end()) return found->second;
        Glyph g;
        g.index = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, g.index, loadFlags) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_BITMAP)
                FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
            const FT_Bitmap& bm = slot->bitmap;
            g.advance = slot->advance.x;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
            if (w > 0 && h > 0 && Place(w, h, g.x, g.y)) {
                g.w = w;
                g.h = h;
                for (int row = 0; row < h; ++row) {
                    const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
                    unsigned char* dst =
                        &atlas[(static_cast<size_t>(g.y + row) * kAtlasWidth + g.x) * 4];
                    for (int col = 0; col < w; ++col) {
                        unsigned char a;
                        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                            // One bit a pixel, highest bit first: column 10 is bit 20 hex of byte
                            // 1.
                            a = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays > 1) {
                            // Stretches fewer grey levels to the full range: level 5 of 16 becomes
                            // 5 * 255 / 15 = 85.
                            a = static_cast<unsigned char>(src[col] * 255 / (bm.num_grays - 1));
                        } else {
                            a = src[col];
                        }
                        dst[col * 4 + 3] = a;
                    }
                }
                dirty = true;
            }
        }
        return glyphs.emplace(cp, g).first->second;
    }

    long Kerning(const Glyph* previous, const Glyph& g) const {
        if (!kerning || previous == nullptr) return 0;
        FT_Vector k{0, 0};
        if (FT_Get_Kerning(face, previous->index, g.index, FT_KERNING_DEFAULT, &k) != 0) return 0;
        return k.x;
    }

    // Width of the line starting at text[from], in 26.6; from ends past the line.
    long LineWidth(const std::string& text, size_t& from) {
        long pen = 0;
        const Glyph* previous = nullptr;
        while (from < text.size() && text[from] != '\n') {
            const Glyph& g = Get(NextCodePoint(text, from));
            pen += Kerning(previous, g) + g.advance;
            previous = &g;
        }
        return pen;
    }

    void EnsureTexture() {
        if (!backend::ContextLive()) return;
        // The texture can be updated in place only if it belongs to the live context and has the
        // atlas's height; otherwise a new one is made. Where making it fails, texture is 0 and the
        // next call tries again.
        const bool fresh = texture != 0 && textureGeneration == backend::Generation() &&
                           textureHeight == atlasHeight;
        if (fresh && !dirty) return;
        if (fresh) {
            backend::UpdateTexture(texture, kAtlasWidth, atlasHeight, atlas.data());
        } else {
            backend::DeleteTexture(texture, textureGeneration);
            texture = backend::CreateTexture(kAtlasWidth, atlasHeight, atlas.data());
            textureGeneration = backend::Generation();
            textureHeight = atlasHeight;
        }
        dirty = false;
    }
};

TextRenderer::~TextRenderer() { Destroy(); }

bool TextRenderer::Load(const std::string& file, int w, int h, Rgba color, int italics,
                        bool hinting) {
    // The old font goes first, so a failed load leaves the renderer without one.
    Destroy();
    if (w <= 0 || h <= 0) {
        Log("font '" + file + "' asked for at " + ToString(w) + "x" + ToString(h) + " pixels");
        return false;
    }
    Impl* p = new Impl;
    if (FT_Init_FreeType(&p->library) != 0) {
        Log("cannot start FreeType");
        delete p;
        return false;
    }
    const std::string path = ResolvePath(file);
    std::string why;
    if (!ReadFont(path, p->fontBytes, why)) {
        Log("cannot load font '" + path + "': " + why, why);
        delete p;
        return false;
    }
    const FT_Error error = FT_New_Memory_Face(
        p->library, p->fontBytes.data(), static_cast<FT_Long>(p->fontBytes.size()), 0, &p->face);
    if (error != 0) {
        Log("cannot load font '" + path + "': " + FontProblem(error), FontProblem(error));
        delete p;
        return false;
    }
    // Tries the asked size itself, so that a font without it is refused here with a reason.
    if (FT_Set_Pixel_Sizes(p->face, static_cast<FT_UInt>(w), static_cast<FT_UInt>(h)) != 0) {
        Log("font '" + path + "' has no " + ToString(w) + "x" + ToString(h) + " size",
            "no " + ToString(w) + "x" + ToString(h) + " size");
        delete p;
        return false;
    }
    if (italics != 0) {
        // A shear of the glyph outlines by the slant angle, to the right.
        const double shear = std::tan(italics * kPi / 180.0);
        // FreeType's matrix is in 16.16 fixed point: 0x10000 is 1, and a shear of 0.25 is 0x4000.
        FT_Matrix m{0x10000, static_cast<FT_Fixed>(shear * 0x10000), 0, 0x10000};
        FT_Set_Transform(p->face, &m, nullptr);
    }
    p->color = color;
    p->loadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL | (hinting ? 0 : FT_LOAD_NO_HINTING);
    p->kerning = FT_HAS_KERNING(p->face);
    p->askedW = w;
    p->askedH = h;
    p->FitShown();
    // FitShown does nothing while no view has a scale; the glyphs then start at the asked size.
    if (p->scale == 0.0f) p->Fit(1.0f);
    impl = p;
    return true;
}

bool TextRenderer::IsValid() const { return impl != nullptr; }

void TextRenderer::Print(const std::string& text, int x, int y) const { Print(text, x, y, 0, 0); }

// y is the baseline of the first line, not its top. The width matters only for right alignment.
void TextRenderer::Print(const std::string& text, int x, int y, int width, int alignment) const {
    if (impl == nullptr || !backend::ContextLive() || !(impl->color.a > 0.0f)) return;
    Impl& p = *impl;
    // Must come before the glyphs are gathered, since a new scale empties the atlas.
    p.FitShown();
    // Glyphs first, so the texture holds every one before any quad is queued.
    for (size_t i = 0; i < text.size();) p.Get(NextCodePoint(text, i));
    p.EnsureTexture();
    if (p.texture == 0) return;
    const Rgba tint(p.color.r, p.color.g, p.color.b, 1.0f);
    const float invW = 1.0f / kAtlasWidth, invH = 1.0f / static_cast<float>(p.atlasHeight);
    // Glyphs are laid out in window pixels from the view's corner, so each
    // one's texels fall on whole window pixels, and drawn in view pixels.
    const float k = p.scale, toView = 1.0f / k;
    const int left = static_cast<int>(std::lround(x * k));
    int baseline = static_cast<int>(std::lround(y * k));
    size_t i = 0;
    while (i <= text.size()) {
        long pen = 0;
        if (alignment == kAlignRight) {
            size_t probe = i;
            // The pen starts at what the line leaves free: a width of 100 at scale 1.5 is 9600
            // units, so a line of 6400 starts 3200 units, or 50 window pixels, in. A line wider
            // than that starts left of x. The probe is a copy, so i stays at the line's start.
            pen = std::lround(width * k * 64.0f) - p.LineWidth(text, probe);
        }
        const Glyph* previous = nullptr;
        while (i < text.size() && text[i] != '\n') {
            const Glyph& g = p.Get(NextCodePoint(text, i));
            pen += p.Kerning(previous, g);
            if (g.w > 0) {
                // The pen keeps its fractions along the line and only each glyph's place is
                // rounded, to the nearest pixel: 95 units give 1 and 96 give 2.
                const float gx =
                    static_cast<float>(left + static_cast<int>((pen + 32) >> 6) + g.left);
                const float gy = static_cast<float>(baseline - g.top);
                const float gw = static_cast<float>(g.w), gh = static_cast<float>(g.h);
                const Vec2D quad[4] = {{gx * toView, gy * toView},
                                       {(gx + gw) * toView, gy * toView},
                                       {(gx + gw) * toView, (gy + gh) * toView},
                                       {gx * toView, (gy + gh) * toView}};
                backend::AddQuad(p.texture, quad, g.x * invW, g.y * invH, (g.x + g.w) * invW,
                                 (g.y + g.h) * invH, tint, p.color.a);
            }
            pen += g.advance;
            previous = &g;
        }
        ++i;  // past the newline, or past the end
        baseline += p.lineHeight;
    }
}

// In view pixels, measured at the size shown.
int TextRenderer::Height(const std::string& text) const {
    if (impl == nullptr) return 0;
    impl->FitShown();
    // Empty text counts as one line, and a newline at the end adds another.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return static_cast<int>(std::lround(impl->ascender * lines / impl->scale));
}

int TextRenderer::Width(const std::string& text) const {
    if (impl == nullptr) return 0;
    impl->FitShown();
    long widest = 0;
    // LineWidth leaves i on the newline or at the end, and ++i steps over it: for "a\nb" the lines
    // start at 0 and 2, and i ends at 4. Measuring may add glyphs to the atlas but touches no
    // texture.
    for (size_t i = 0; i <= text.size(); ++i) widest = std::max(widest, impl->LineWidth(text, i));
    // Rounds to whole window pixels before going back to view pixels: 2890 units are 45 pixels, or
    // 30 at scale 1.5.
    return static_cast<int>(std::lround(((widest + 32) >> 6) / impl->scale));
}

// May be called again or with no font loaded, as deleting null does nothing.
void TextRenderer::Destroy(bool) {
    delete impl;
    impl = nullptr;
}

}  // namespace ol

// One sprite scene drawn three ways: by the kit, by an SDL2 renderer and by
// plain batched GL quads. 1,500 tinted additive sprites of 10 to 40 pixels
// from one 256x256 glow texture, the same every frame, on black, at 800x600
// without waiting for the display. Needs an X display (e.g. Xvfb). Without a
// mode it runs each way in a fresh child process, interleaved in rounds, and
// prints the medians; the modes are those children.
//   sprite_scene [--rounds N] [--frames N] [--variants]
//   sprite_scene --kit [--own-texture] | --sdl [--geometry] | --plain
//                [--frames N] [--shot FILE.png]
// --variants adds the kit with the glow in its own texture rather than the
// shared one, and SDL2 drawing all sprites with one RenderGeometry call.
// --shot saves one more frame, read back before it is shown.
// The GL 2.0 calls of the plain quads come straight from libGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glx.h>
#include <SDL.h>
#include <alleggl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "measuring.h"
#include "ol/core/Png.h"
#include "ol/gl/Backend.h"
#include "ol/ol.h"

namespace {

using bench::Cpu;
using bench::Median;
using bench::Now;
using bench::ParseResult;
using bench::RunChild;
using bench::Self;
using bench::SwapIntervalZero;

// Draws one fixed scene of glowing sprites through the kit, through SDL2 or through hand-written
// GL, and compares their speed. The parent runs each way as a child process and reads back its
// RESULT line. The children share Scene, Glow and TimeFrames, so they differ only in how the
// window is opened and the sprites are sent. TimeFrames prints the start of the line and each
// runner must finish it. Each runner keeps drawing apart from showing, so that a screenshot can be
// taken from the back buffer before a swap.
constexpr int kW = 800, kH = 600;
// The plain version numbers four corners a sprite in 16-bit indices: 6,000 here, with room for at
// most 16,384 sprites.
constexpr int kSprites = 1500;
// The 127.5 and 128 in Glow are the middle and half of this size and must change with it.
constexpr int kGlowSize = 256;
constexpr float kOpacity = 0.8f;
constexpr int kWarmFrames = 100;

// The colour is held in two forms, worked out once in Scene, so that no runner converts it while
// being timed.
struct Sprite {
    float x, y, size;  // centre and side, in screen pixels
    ol::Rgba tint;     // the kit's tint: rgb and strength
    SDL_Color mod;     // the same on a white image as a multiplier, and the opacity
};

// The tint mixes the image towards a colour; on a white image that is a
// multiplication by the mix of white and the colour, which SDL and the plain
// shader can do.
SDL_Color Multiplier(const ol::Rgba& t) {
    // A strength of 0.5 with a channel of 0 gives 127.5, rounded to 128; a full channel stays at
    // 255. Nothing is clamped, so colour and strength must lie between 0 and 1. Opacity 0.8
    // becomes an alpha of 204.
    auto mix = [&](float c) {
        return static_cast<Uint8>(std::lround((1.0f - t.a + t.a * c) * 255.0f));
    };
    return {mix(t.r), mix(t.g), mix(t.b), static_cast<Uint8>(std::lround(kOpacity * 255.0f))};
}

std::vector<Sprite> Scene() {
    const ol::Rgba palette[] = {
        {255, 90, 40, 180}, {60, 140, 255, 180}, {90, 255, 120, 180}, {255, 230, 60, 180}};
    // The fixed seed makes each child build the same scene. The order of the calls matters too:
    // position, size and tint take their numbers in turn.
    std::srand(20261213);
    std::vector<Sprite> scene;
    for (int i = 0; i < kSprites; ++i) {
        Sprite s{};
        s.x = static_cast<float>(std::rand() % kW);
        s.y = static_cast<float>(std::rand() % kH);
        // The remainder runs from 0 to 30, so sides are 10 to 40 pixels.
        s.size = static_cast<float>(10 + std::rand() % 31);
        s.tint = palette[std::rand() % 4];
        s.mod = Multiplier(s.tint);
        scene.push_back(s);
    }
    return scene;
}

// White, with alpha falling off with the distance from the centre.
ol::Image Glow() {
    ol::Image img;
    img.width = img.height = kGlowSize;
    for (int y = 0; y < kGlowSize; ++y)
        for (int x = 0; x < kGlowSize; ++x) {
            // Distance from the middle as a share of the radius. Pixel (191, 127) has d of about
            // 0.496, and 0.504 squared gives an alpha of 64; from d = 1 outwards alpha is 0.
            const float d = std::hypot(x - 127.5f, y - 127.5f) / 128.0f;
            const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
            img.rgba.insert(img.rgba.end(), {255, 255, 255, static_cast<unsigned char>(a * 255)});
        }
    return img;
}

// The game's start-up holds glibc's heap trimming off the same way.
void HoldHeapAndSync() {
    // Blocks under 32 MiB come from the heap instead of a mapping of their own, and free memory at
    // its top goes back to the system only beyond 256 MiB. Buffers allocated and freed each frame
    // then do not have to be fetched from the system again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Mesa reads this when the GL driver starts, so this function runs before any window is
    // opened.
    setenv("vblank_mode", "0", 1);
}

void ClearToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The back buffer as drawn so far, as an opaque PNG.
bool SaveBackBuffer(const std::string& file) {
    // Call this after drawing and before the swap, because a swap leaves the back buffer's
    // contents undefined. Drawing still queued in the kit or in SDL must be flushed first;
    // glFinish only waits for what GL has received.
    glFinish();
    ol::Image img;
    img.width = kW;
    img.height = kH;
    img.rgba.resize(static_cast<size_t>(kW) * kH * 4);
    std::vector<unsigned char> rows(img.rgba.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL delivers the bottom row first and the image wants the top row first, so image row 0 is
    // copied from row 599.
    for (int y = 0; y < kH; ++y)
        std::copy_n(&rows[static_cast<size_t>(kH - 1 - y) * kW * 4], kW * 4,
                    &img.rgba[static_cast<size_t>(y) * kW * 4]);
    // Blending also changes the alpha in the buffer; setting each fourth byte to 255 keeps that
    // from showing as transparency in the PNG.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return ol::WritePng(file, img);
}

// Defaults for a run without arguments; main raises frames and rounds to at least 1, since both
// are divided by or indexed later.
struct Args {
    std::string mode = "orchestrate";
    int frames = 600;
    int rounds = 5;
    bool ownTexture = false, geometry = false, variants = false;
    std::string shot;
};

// Warm-up, then the timed frames with the GL work finished; prints the
// RESULT line's common part.
template <class Frame>
void TimeFrames(const Args& a, Frame frame) {
    // The GL context must be current by now. The line is left without its newline, so that the
    // caller can add keys of its own; the caller then ends and flushes it.
    for (int i = 0; i < kWarmFrames; ++i) frame();
    const double w0 = Now(), t0 = Cpu(CLOCK_THREAD_CPUTIME_ID), p0 = Cpu(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < a.frames; ++i) frame();
    glFinish();
    const double wall = Now() - w0, thread = Cpu(CLOCK_THREAD_CPUTIME_ID) - t0,
                 process = Cpu(CLOCK_PROCESS_CPUTIME_ID) - p0;
    std::printf("RESULT fps=%.2f cpu_ms=%.3f process_ms=%.3f", a.frames / wall,
                thread / a.frames * 1e3, process / a.frames * 1e3);
}

// ---------------------------------------------------------------- the kit

int RunKit(const Args& a) {
    HoldHeapAndSync();
    // The heap settings come first, so that start-up allocations already follow them; the swap
    // interval comes after, because it needs the context made here.
    if (!ol::Setup::SetupProgram(7) || !ol::Setup::SetupScreen(kW, kH, false, 32, 8, 0)) return 1;
    SwapIntervalZero();
    // The bitmap is built from a path, so the glow is written to a temporary file that is deleted
    // once loaded; the process id keeps runs apart.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("sprite_scene_glow_" + std::to_string(getpid()) + ".png"))
                                 .string();
    if (!ol::WritePng(path, Glow())) return 1;
    ol::Bitmap glow(path, 0);
    std::filesystem::remove(path);
    if (!glow.IsValid()) return 1;
    // As the game's assets do: the images drawn each frame share one texture.
    if (!a.ownTexture) ol::Bitmap::ShareTexture({&glow});
    const std::vector<Sprite> scene = Scene();
    // The pivot is given in image pixels, here 128, so the middle of the glow lands on the
    // sprite's position.
    const float pivot = kGlowSize / 2.0f;
    auto draw = [&] {
        ClearToBlack();
        ol::Blenders::Set(ol::Blenders::kAdditive);
        for (const Sprite& s : scene)
            glow.BlitTransformed(s.x, s.y, s.size, s.size, pivot, pivot, 0.0f, ol::TintMode(s.tint),
                                 kOpacity);
        ol::Blenders::Set(ol::Blenders::kAlpha);
    };
    // Cleared before TimeFrames, whose warm-up frames are counted as well; hence the division
    // below by 100 plus the timed frames, 700 by default.
    ol::backend::Counters() = {};
    TimeFrames(a, [&] {
        draw();
        ol::Canvas::Refresh();
    });
    const ol::backend::DrawCounters c = ol::backend::Counters();
    const long counted = kWarmFrames + a.frames;
    // Finishes the line that TimeFrames began. These keys come from the kit alone, and snapshot is
    // 1 when the kit keeps a copy of each frame shown.
    std::printf(" calls=%.2f vertices=%.0f snapshot=%d\n", double(c.drawCalls) / counted,
                double(c.vertices) / counted,
                ol::backend::GetFrameSource() == ol::backend::FrameSource::Snapshot ? 1 : 0);
    std::fflush(stdout);
    if (!a.shot.empty()) {
        draw();
        // The kit gathers draws into batches, so the last batch must be sent to GL before the
        // buffer is read.
        ol::backend::Flush();
        if (!SaveBackBuffer(a.shot)) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- SDL2

int RunSdl(const Args& a) {
    HoldHeapAndSync();
    // These hints take effect when the renderer and the texture are created, so they come first.
    // Batching is asked for by name because choosing a driver would otherwise turn it off.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sprite_scene", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (r == nullptr) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    const ol::Image img = Glow();
    SDL_Texture* glow = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                          img.width, img.height);
    SDL_UpdateTexture(glow, nullptr, img.rgba.data(), img.width * 4);
    // One texture and one blend mode serve the whole scene, so this is set once, outside the
    // frame.
    SDL_SetTextureBlendMode(glow, SDL_BLENDMODE_ADD);
    const std::vector<Sprite> scene = Scene();
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    auto draw = [&] {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        // The default way makes one copy call a sprite, changing the texture's multipliers before
        // each and leaving SDL to batch them.
        if (!a.geometry) {
            for (const Sprite& s : scene) {
                SDL_SetTextureColorMod(glow, s.mod.r, s.mod.g, s.mod.b);
                SDL_SetTextureAlphaMod(glow, s.mod.a);
                // SDL places by the top left corner: a sprite of side 20 centred on (100, 100)
                // starts at (90, 90).
                const SDL_FRect dst{s.x - s.size / 2, s.y - s.size / 2, s.size, s.size};
                SDL_RenderCopyF(r, glow, nullptr, &dst);
            }
            return;
        }
        // Clearing keeps the storage, so after the first frame these lists need not grow again.
        verts.clear();
        indices.clear();
        for (const Sprite& s : scene) {
            const float x0 = s.x - s.size / 2, y0 = s.y - s.size / 2;
            // Number of this sprite's first corner. The third sprite starts at 8, and its two
            // triangles are 8, 9, 10 and 8, 10, 11. The colour sits in the vertices, which lets a
            // single call draw sprites of different tints.
            const int first = static_cast<int>(verts.size());
            verts.push_back({{x0, y0}, s.mod, {0, 0}});
            verts.push_back({{x0 + s.size, y0}, s.mod, {1, 0}});
            verts.push_back({{x0 + s.size, y0 + s.size}, s.mod, {1, 1}});
            verts.push_back({{x0, y0 + s.size}, s.mod, {0, 1}});
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
        }
        SDL_RenderGeometry(r, glow, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
    };
    TimeFrames(a, [&] {
        draw();
        SDL_RenderPresent(r);
    });
    // There is nothing to add to the line, but it needs its newline, and the flush sends it off
    // before the optional screenshot.
    std::printf("\n");
    std::fflush(stdout);
    // A failed screenshot is remembered rather than returned at once, so that SDL is still shut
    // down in order.
    int status = 0;
    if (!a.shot.empty()) {
        draw();
        // SDL may still hold the copies in its queue, and glReadPixels would then read a buffer
        // without them.
        SDL_RenderFlush(r);
        if (!SaveBackBuffer(a.shot)) status = 1;
    }
    SDL_DestroyTexture(glow);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

// ---------------------------------------------------------------- plain GL

// The window and context as the kit opens them (Allegro and AllegroGL, the
// same devices and settings), so that only the drawing differs.
bool OpenAllegroWindow() {
    // The core library goes first, as the others build on it, and the chain stops at the first
    // failure. install_mouse returns the number of buttons, so only a negative value is an error,
    // where the others return 0 for success.
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0 || install_timer() != 0 ||
        install_keyboard() != 0 || install_mouse() < 0 || install_allegro_gl() != 0)
        return false;
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_Z_DEPTH, 8);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    // Only double buffering is a must; a driver that cannot match the depth, render method or
    // windowed settings exactly may still open the window.
    allegro_gl_set(AGL_REQUIRE, AGL_DOUBLEBUFFER);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_Z_DEPTH | AGL_RENDERMETHOD | AGL_WINDOWED);
    return set_gfx_mode(GFX_OPENGL_WINDOWED, kW, kH, 0, 0) == 0;
}

// Turns pixels into GL's range of -1 to 1: on an 800x600 screen, (400, 300) becomes (0, 0) and (0,
// 0) becomes (-1, 1). Y is flipped because pixel rows count downwards. The 1.0 and 2.0 scales
// depend on uScreen being set before the first draw.
const char* kPlainVertexShader = R"(#version 120
uniform vec2 uScreen;
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPos.x * 2.0 / uScreen.x - 1.0, 1.0 - aPos.y * 2.0 / uScreen.y, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// Multiplies the glow by the sprite's colour, the same sum SDL does with its colour and alpha
// multipliers.
const char* kPlainFragmentShader = R"(#version 120
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTexture, vUv) * vColor; }
)";

GLuint PlainProgram() {
    // Returns 0 for a shader that does not compile, a number GL does not give to a real one; the
    // caller passes 0 on in the same way.
    auto compile = [](GLenum kind, const char* source) {
        const GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        return ok ? s : 0;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, kPlainVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kPlainFragmentShader);
    if (vs == 0 || fs == 0) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Locations must be bound before linking to take effect; 0, 1 and 2 are the numbers RunPlain
    // uses for its attribute pointers.
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aUv");
    glBindAttribLocation(p, 2, "aColor");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

// One corner as it lies in the vertex buffer: four floats, then four colour bytes, 20 bytes in
// all. RunPlain describes this layout to GL with offsetof, so a new or retyped field needs its
// pointer calls checked.
struct PlainVertex {
    float x, y, u, v;
    SDL_Color color;
};

// GL state is set up once before the first frame and left alone; each frame then only clears,
// refills one buffer and makes one draw call.
int RunPlain(const Args& a) {
    HoldHeapAndSync();
    if (!OpenAllegroWindow()) {
        std::fprintf(stderr, "cannot open the window: %s\n", allegro_error);
        return 1;
    }
    SwapIntervalZero();
    const GLuint program = PlainProgram();
    if (program == 0) {
        std::fprintf(stderr, "the shader does not build\n");
        return 1;
    }
    glViewport(0, 0, kW, kH);
    // glUniform calls act on the program in use, so this comes before them.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    glUniform2f(glGetUniformLocation(program, "uScreen"), kW, kH);
    glEnable(GL_BLEND);
    // Adds the source colour times its alpha to what is already there, which is what SDL's
    // additive mode does to colour.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    const ol::Image img = Glow();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with only level 0 loaded the texture would be
    // incomplete and would not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());

    // Four corners a sprite, filled each frame; the indices never change.
    const std::vector<Sprite> scene = Scene();
    std::vector<unsigned short> indices;
    // Sprite 1 owns corners 4 to 7 and gets 4, 5, 6, 4, 6, 7: two triangles sharing a diagonal.
    for (int i = 0; i < kSprites; ++i)
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<unsigned short>(4 * i + k));
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof indices[0], indices.data(),
                 GL_STATIC_DRAW);
    // Each attribute pointer remembers the array buffer bound when it is set, so the vertex buffer
    // must be bound before the calls below.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    const GLsizei stride = sizeof(PlainVertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PlainVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PlainVertex, u)));
    // GL_TRUE scales the bytes to the range 0 to 1, so an alpha of 204 reaches the shader as 0.8.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(PlainVertex, color)));

    // Sized once for 6,000 corners; the frame writes exactly four a sprite through a bare pointer,
    // so the size must stay tied to the scene.
    std::vector<PlainVertex> verts(4 * scene.size());
    auto draw = [&] {
        ClearToBlack();
        PlainVertex* v = verts.data();
        for (const Sprite& s : scene) {
            const float x0 = s.x - s.size / 2, y0 = s.y - s.size / 2;
            const float x1 = x0 + s.size, y1 = y0 + s.size;
            *v++ = {x0, y0, 0, 0, s.mod};
            *v++ = {x1, y0, 1, 0, s.mod};
            *v++ = {x1, y1, 1, 1, s.mod};
            *v++ = {x0, y1, 0, 1, s.mod};
        }
        // Orphaning the old store lets the driver go on reading last frame's.
        glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof verts[0], nullptr, GL_STREAM_DRAW);
        // The fresh store has the same size, so this fills all of it: 6,000 corners of 20 bytes,
        // 120,000 bytes a frame.
        glBufferSubData(GL_ARRAY_BUFFER, 0, verts.size() * sizeof verts[0], verts.data());
        // With an element buffer bound, the null pointer means an offset of 0 into it.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                       nullptr);
    };
    TimeFrames(a, [&] {
        draw();
        allegro_gl_flip();
    });
    std::printf("\n");
    std::fflush(stdout);
    if (!a.shot.empty()) {
        draw();
        if (!SaveBackBuffer(a.shot)) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- running

int Orchestrate(const Args& a) {
    const std::string self = Self("sprite_scene");
    const std::string frames = " --frames " + std::to_string(a.frames);
    struct Config {
        std::string name, command;
        std::vector<std::map<std::string, double>> runs;
    };
    // The first three places are fixed, because the ratios at the end pick them by index; variants
    // are added after them.
    std::vector<Config> configs{{"kit", self + " --kit" + frames, {}},
                                {"SDL2", self + " --sdl" + frames, {}},
                                {"plain GL", self + " --plain" + frames, {}}};
    if (a.variants) {
        configs.push_back({"kit, own texture", self + " --kit --own-texture" + frames, {}});
        configs.push_back({"SDL2, one geometry call", self + " --sdl --geometry" + frames, {}});
    }
    for (int round = 0; round < a.rounds; ++round) {
        for (Config& c : configs) {
            const auto m = ParseResult(RunChild(c.command + " 2>/dev/null"));
            if (m.empty()) {
                std::fprintf(stderr, "no result from: %s\n", c.command.c_str());
                return 1;
            }
            c.runs.push_back(m);
            // These three keys must be in each child's line, as at() throws for a missing one.
            std::printf("round %d %-24s fps %8.2f  main thread %6.3f ms  process %6.3f ms\n",
                        round + 1, c.name.c_str(), m.at("fps"), m.at("cpu_ms"), m.at("process_ms"));
            std::fflush(stdout);
        }
    }
    // Runs without the key are skipped, and a configuration that lacks it throughout gives 0.
    auto med = [](const Config& c, const char* key) {
        std::vector<double> v;
        for (const auto& m : c.runs)
            if (m.count(key)) v.push_back(m.at(key));
        return Median(v);
    };
    std::printf("\nmedians of %d rounds of %d frames, %d sprites, %dx%d\n", a.rounds, a.frames,
                kSprites, kW, kH);
    for (const Config& c : configs) {
        std::printf("%-24s %8.2f fps  main thread %6.3f ms/frame  process %6.3f ms/frame",
                    c.name.c_str(), med(c, "fps"), med(c, "cpu_ms"), med(c, "process_ms"));
        if (c.runs.front().count("calls"))
            std::printf("  (%g draw calls, %g vertices a frame%s)", med(c, "calls"),
                        med(c, "vertices"),
                        med(c, "snapshot") > 0 ? ", a copy of each frame kept" : "");
        std::printf("\n");
    }
    // A busy machine slows whole rounds, so each round's own ratio is given too.
    auto ratio = [&](const Config& x, const Config& y, const char* key) {
        // Runs pair up by index, since each round adds one to each configuration. Speeds of 100,
        // 60 and 80 against 50, 30 and 50 give medians 80 / 50 = 1.60, while the rounds' own
        // ratios 2, 2 and 1.6 have the median 2.00.
        std::vector<double> r;
        for (size_t i = 0; i < x.runs.size(); ++i)
            r.push_back(x.runs[i].at(key) / y.runs[i].at(key));
        std::printf("%.2f (median of the rounds' own ratios %.2f)\n", med(x, key) / med(y, key),
                    Median(r));
    };
    std::printf("kit / SDL2 fps ratio: ");
    // Above 1 the kit is the faster of the two.
    ratio(configs[0], configs[1], "fps");
    std::printf("kit / plain main-thread CPU ratio: ");
    // This one compares cost rather than speed, so above 1 the kit uses more CPU time than the
    // plain quads.
    ratio(configs[0], configs[2], "cpu_ms");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        // Consumes the next argument. If there is none it returns an empty string, which becomes 0
        // in atoi and then 1 through std::max.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        // The mode is the option without its two dashes, so the names compared at the end of main
        // must match these spellings.
        if (s == "--kit" || s == "--sdl" || s == "--plain")
            a.mode = s.substr(2);
        else if (s == "--frames")
            a.frames = std::max(1, std::atoi(next().c_str()));
        else if (s == "--rounds")
            a.rounds = std::max(1, std::atoi(next().c_str()));
        else if (s == "--own-texture")
            a.ownTexture = true;
        else if (s == "--geometry")
            a.geometry = true;
        else if (s == "--variants")
            a.variants = true;
        else if (s == "--shot")
            a.shot = next();
        else {
            std::fprintf(stderr, "unknown argument %s\n", s.c_str());
            return 1;
        }
    }
    if (a.mode == "kit") return RunKit(a);
    if (a.mode == "sdl") return RunSdl(a);
    if (a.mode == "plain") return RunPlain(a);
    return Orchestrate(a);
}
// Allegro needs this after main on platforms where it wraps the entry point.
END_OF_MAIN()

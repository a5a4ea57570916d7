// The SDL2 side of bench/key_latency.sh: a window and GL context opened by
// SDL2, paced as the game paces itself where the driver has no swap control
// (sleeping to 85 frames a second, starting afresh after a stall), its events
// read at the start of every frame. P pauses and resumes; the paused picture
// is the playing one under the game's 60% black veil, with a white mark
// where the game writes "Paused". Escape or the close button quits.
//   sdl_pause
#include <GL/gl.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kW = 800, kH = 600;
constexpr int kRate = 85;

struct State {
    bool running = true;
    bool paused = false;
};

void ReadEvents(State& state) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) state.running = false;
        if (e.type != SDL_KEYDOWN || e.key.repeat != 0) continue;
        if (e.key.keysym.scancode == SDL_SCANCODE_P) state.paused = !state.paused;
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) state.running = false;
    }
}

void Quad(float x0, float y0, float x1, float y1) {
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}

// Bright bands that move a little every frame played, as the game's scene does.
void DrawScene(int frame) {
    glClearColor(0.05f, 0.05f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    for (int i = 0; i < 8; ++i) {
        const float x = static_cast<float>((frame * 3 + i * 100) % kW);
        glColor3f(0.9f, 0.7f - 0.05f * i, 0.3f + 0.08f * i);
        Quad(x, 0.0f, x + 40.0f, static_cast<float>(kH));
    }
    glEnd();
}

void DrawPauseScreen() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    Quad(0.0f, 0.0f, kW, kH);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    Quad(kW / 2 - 40, kH / 2 - 30, kW / 2 + 40, kH / 2 - 14);
    glEnd();
    glDisable(GL_BLEND);
}

// The game's rule: the next frame is due a period after the last; a loop more
// than a period late starts afresh.
void PaceFrame(Clock::time_point& due) {
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kRate));
    const Clock::time_point now = Clock::now();
    due += period;
    if (now > due + period) {
        due = now;
        return;
    }
    if (now < due) std::this_thread::sleep_until(due);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_pause: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sdl_pause", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "sdl_pause: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, kH, 0, -1, 1);
    State state;
    int frame = 0;
    Clock::time_point due{};
    while (state.running) {
        ReadEvents(state);
        if (!state.paused) ++frame;
        DrawScene(frame);
        if (state.paused) DrawPauseScreen();
        SDL_GL_SwapWindow(window);
        PaceFrame(due);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

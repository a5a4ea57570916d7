// Names the keys held in any frame of a demo, one a line (W, A, S, D, Left,
// Right, Up, Down, Escape, Z, Pause): scripts judge by it what a recording
// took in, without replaying it.
#include <cstdio>
#include <string>

#include "demo/demofile.h"
#include "world/world.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_keys DEMO\n");
        return 2;
    }
    Demo demo;
    std::string error;
    if (!ReadDemo(argv[1], demo, error)) {
        std::fprintf(stderr, "demo_keys: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    unsigned held = 0;
    for (const DemoFrame& frame : demo.frames) held |= frame.input.keys;
    const struct {
        InputKey key;
        const char* name;
    } kNames[] = {{IK_W, "W"},        {IK_A, "A"},         {IK_S, "S"},        {IK_D, "D"},
                  {IK_LEFT, "Left"},  {IK_RIGHT, "Right"}, {IK_UP, "Up"},      {IK_DOWN, "Down"},
                  {IK_ESC, "Escape"}, {IK_Z, "Z"},         {IK_PAUSE, "Pause"}};
    for (const auto& n : kNames)
        if (held & n.key) std::printf("%s\n", n.name);
    return 0;
}

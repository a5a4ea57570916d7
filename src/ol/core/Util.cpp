#include "ol/core/Util.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

namespace ol {

void Log(const std::string& line) {
    std::fprintf(stderr, "ol: %s\n", line.c_str());
    std::fflush(stderr);
}

std::string ExecutableDir() {
    static const std::string dir = [] {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) {
            Log("cannot read /proc/self/exe; relative files resolve against the working directory");
            return std::string("./");
        }
        std::string path(buf, static_cast<size_t>(n));
        return path.substr(0, path.rfind('/') + 1);
    }();
    return dir;
}

std::string ResolvePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return ExecutableDir() + name;
}

}  // namespace ol

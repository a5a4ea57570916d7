// libFuzzer target for the demo reader: any bytes either decode into a demo
// that encodes back to exactly those bytes, or are refused with a reason.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demofile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    Demo demo;
    std::string error;
    if (ParseDemo(data, size, demo, error)) {
        const std::vector<unsigned char> again = EncodeDemo(demo);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}

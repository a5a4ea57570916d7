// Under ctest with a resource spec (./test.sh), each window test is handed a
// display of its own from a pool ("id:NUMBER,slots:1"): the test and every
// process it starts use that one. Without a spec, DISPLAY stands as given.
#include <cstdlib>
#include <string>

namespace {

const bool kDisplayTaken = [] {
    const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
    if (given == nullptr) return false;
    const std::string text = given;
    const size_t id = text.find("id:");
    if (id == std::string::npos) return false;
    const std::string number = text.substr(id + 3, text.find(',', id) - id - 3);
    return setenv("DISPLAY", (":" + number).c_str(), 1) == 0;
}();

}  // namespace

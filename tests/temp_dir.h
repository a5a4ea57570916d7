#pragma once
// A fresh folder of a test's own, removed with all it holds when it goes out
// of scope, however the test ends.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qvtest {

class TempDir {
public:
    // A new folder in the system's temporary folder, its name starting with prefix.
    explicit TempDir(const std::string& prefix = "qv_test") {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) base = "/tmp";
        std::string pattern = (base / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // False when no folder could be made; Path() is then empty.
    bool Ok() const { return !path.empty(); }
    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

private:
    std::filesystem::path path;
};

}  // namespace qvtest

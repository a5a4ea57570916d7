#pragma once
// A fresh folder of a test's own, removed with all it holds when it goes out
// of scope, however the test ends.
#include <filesystem>
#include <random>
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
        // A name no one else has: the folder is made only where none stood.
        std::random_device seed;
        std::mt19937_64 names(seed());
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / (prefix + std::to_string(names() % 1000000000));
            if (std::filesystem::create_directory(candidate, error)) path = candidate;
        }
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

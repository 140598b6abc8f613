// Helpers of the unit tests: reading a file whole, writing one, and a fresh
// temporary folder that is removed with its contents at the end.
#pragma once

#include <filesystem>
#include <string>

namespace shoalrun::test {

// The bytes of the file ("" when it cannot be read, or is a folder).
std::string slurp(const std::filesystem::path& path);

// Writes `text` as the whole file, byte for byte.
void writeFile(const std::filesystem::path& path, const std::string& text);

// A new folder under the system's temporary folder, removed with everything
// in it when the object ends; path() is empty when it could not be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "shoalrun_test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace shoalrun::test

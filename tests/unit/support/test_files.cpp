/*
 * Reads and writes test files in binary mode, so no newline is translated, and ties a scratch
 * folder's life to an object.
 */
#include "test_files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace shoalrun::test {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();  // a folder or a missing file leaves the text empty
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TempFolder::TempFolder(const std::string& prefix) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "_XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so it needs this writable buffer; on failure path_
    // stays empty.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the program.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace shoalrun::test

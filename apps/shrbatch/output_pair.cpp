/*
 * Probes both files in append mode, keeping their contents, and undoes earlier probes when one
 * fails.
 */
#include "output_pair.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace shoalrun {

// If the first file fails, created[1] is left unset.
bool tryOutputPair(const std::string (&names)[2], bool (&created)[2]) {
    std::FILE* probes[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as existing and is never
        // removed.
        created[k] = !std::filesystem::exists(std::filesystem::symlink_status(names[k], ec));
        probes[k] = std::fopen(names[k].c_str(), "ab");
        if (probes[k] == nullptr) {
            // Saved because the cleanup calls may overwrite errno.
            const int e = errno;
            for (int j = 0; j < k; ++j) {
                std::fclose(probes[j]);
                if (created[j]) std::filesystem::remove(names[j], ec);
            }
            errno = e;
            return false;
        }
    }
    for (std::FILE* f : probes) std::fclose(f);
    return true;
}

}  // namespace shoalrun

// Whole files in standard C++ alone: the temporary file's name is checked to
// be free before it is created, the C library's flush is all that goes to
// the disk, and interrupt and terminate are caught with std::signal.
#include "atomic_file.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace shoalrun::whole_file_system {

namespace {
constexpr int kSignals[] = {SIGINT, SIGTERM};
using Handler = void (*)(int);
Handler saved[2] = {SIG_DFL, SIG_DFL};
bool caught[2] = {false, false};
}  // namespace

std::FILE* createNew(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) {
        errno = EEXIST;
        return nullptr;
    }
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr && errno == 0) errno = EACCES;
    return f;
}

bool flushToDisk(std::FILE* file) { return std::fflush(file) == 0; }

void catchTerminationSignals(void (*handler)(int)) {
    for (int k = 0; k < 2; ++k) {
        saved[k] = std::signal(kSignals[k], handler);
        caught[k] = saved[k] != SIG_ERR;
        // A signal the program was started to ignore stays ignored.
        if (caught[k] && saved[k] == SIG_IGN) {
            std::signal(kSignals[k], SIG_IGN);
            caught[k] = false;
        }
    }
}

void restoreTerminationSignals() {
    for (int k = 0; k < 2; ++k)
        if (caught[k]) std::signal(kSignals[k], saved[k]);
    for (bool& c : caught) c = false;
}

}  // namespace shoalrun::whole_file_system

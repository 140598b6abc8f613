// Whole files on a POSIX system: the temporary file created exclusively with
// the permissions of a new file (0666 less the umask), flushed to the disk
// with fsync, and interrupt, terminate and hangup caught with sigaction
// (without restarting a read from a pipe, so that a batch waiting for its
// input stops too).
#include "atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace shoalrun::whole_file_system {

namespace {
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction saved[3];
bool caught[3] = {false, false, false};
}  // namespace

std::FILE* createNew(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
    }
    return f;
}

bool flushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    // Some file systems (a pipe's, a network's) cannot sync: not a failure of the write.
    return ::fsync(::fileno(file)) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

void catchTerminationSignals(void (*handler)(int)) {
    for (int k = 0; k < 3; ++k) {
        caught[k] = false;
        struct sigaction now {};
        now.sa_handler = handler;
        sigemptyset(&now.sa_mask);
        now.sa_flags = 0;
        if (::sigaction(kSignals[k], nullptr, &saved[k]) != 0) continue;
        // A signal the program was started to ignore (nohup, a background
        // job) stays ignored.
        if (saved[k].sa_handler == SIG_IGN) continue;
        caught[k] = ::sigaction(kSignals[k], &now, nullptr) == 0;
    }
}

void restoreTerminationSignals() {
    for (int k = 0; k < 3; ++k)
        if (caught[k]) ::sigaction(kSignals[k], &saved[k], nullptr);
    for (bool& c : caught) c = false;
}

}  // namespace shoalrun::whole_file_system

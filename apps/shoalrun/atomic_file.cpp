/*
 * Sends text through an ostream into a C FILE, which is either a temporary file renamed over its
 * target at the end or the target itself, and notes termination signals for a polling loop. Writes
 * pass from stream_ through Buffer to fwrite, and Buffer keeps the first failure for commit() to
 * find. The calls run open(), writes, then commit(); discard() undoes whatever was not committed
 * and also runs from open(), a failed commit() and the destructor.
 */
#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace shoalrun {

namespace {

// The first termination signal received while an InterruptWatch lives.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler's store is lock-free");

extern "C" void noteTerminationSignal(int signal) {
    int none = 0;
    // Stores only while the value is still 0, so the first signal wins: SIGINT (2) followed by
    // SIGTERM (15) leaves 2.
    receivedSignal.compare_exchange_strong(none, signal);
}

std::string reason(int error) { return error != 0 ? std::strerror(error) : "input/output error"; }

}  // namespace

InterruptWatch::InterruptWatch() {
    // Cleared before the handler is installed; the other way round, a signal arriving in between
    // would be wiped out.
    receivedSignal.store(0);
    whole_file_system::catchTerminationSignals(noteTerminationSignal);
}

InterruptWatch::~InterruptWatch() { whole_file_system::restoreTerminationSignals(); }

int InterruptWatch::received() { return receivedSignal.load(); }

std::string InterruptWatch::name(int signal) {
    switch (signal) {
        case 1: return "SIGHUP";
        case 2: return "SIGINT";
        case 15: return "SIGTERM";
        default: return "signal " + std::to_string(signal);
    }
}

// No put area is ever set, so each single character put to the stream arrives here and is passed
// on as a write of length 1. An eof argument carries no character and counts as success.
WholeFile::Buffer::int_type WholeFile::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize WholeFile::Buffer::xsputn(const char* s, std::streamsize n) {
    // Once a write has failed nothing more is accepted, so failedErrno keeps the first cause and
    // no later text lands after a gap.
    if (file == nullptr || failedErrno != 0) return 0;
    errno = 0;
    const std::size_t put = std::fwrite(s, 1, static_cast<std::size_t>(n), file);
    // EIO stands in when errno was left at 0, because a failedErrno of 0 means no failure.
    if (put < static_cast<std::size_t>(n)) failedErrno = errno != 0 ? errno : EIO;
    return static_cast<std::streamsize>(put);
}

int WholeFile::Buffer::sync() {
    if (file == nullptr || failedErrno != 0) return -1;
    errno = 0;
    if (std::fflush(file) == 0) return 0;
    failedErrno = errno != 0 ? errno : EIO;
    return -1;
}

WholeFile::WholeFile() : stream_(&buffer_) {}

WholeFile::~WholeFile() { discard(); }

std::string WholeFile::error() const { return buffer_.failedErrno != 0 ? reason(buffer_.failedErrno) : ""; }

std::string WholeFile::open(const std::string& path) {
    namespace fs = std::filesystem;
    // Drops an uncommitted file from an earlier open(), so the object can be used again.
    discard();
    buffer_.failedErrno = 0;
    stream_.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);  // of the file a link names
    if (fs::is_directory(status)) return path + ": cannot be opened for writing: it is a folder";
    // A device, a FIFO, and a name of a descriptor the program was given
    // (/dev/stdout, /dev/fd/3, also where it is a file opened for
    // appending) take the rows as they come.
    const bool system = path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
    if (system || (fs::exists(status) && !fs::is_regular_file(status))) {
        errno = 0;
        buffer_.file = std::fopen(path.c_str(), "wb");
        if (buffer_.file == nullptr) return path + ": cannot be opened for writing: " + reason(errno);
        direct_ = true;
        target_ = path;
        return "";
    }
    fs::path target(path);
    // A link is kept and the file it points to replaced.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        // Renaming over the link's own name would replace the link, so the target becomes the path
        // it resolves to.
        target = fs::weakly_canonical(target, ec);
        if (ec) return path + ": cannot be opened for writing: " + ec.message();
    }
    fs::path folder = target.parent_path();
    // A bare name such as "out.csv" has an empty parent path, which means the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec))
        return path + ": cannot be opened for writing: there is no folder " + folder.string();
    keepPermissions_ = fs::is_regular_file(status);
    if (keepPermissions_) targetPermissions_ = static_cast<unsigned>(status.permissions());
    // The temporary file is hidden beside the file it will replace.
    std::random_device random;
    // Starts as EEXIST to enter the loop; only a name clash draws another tag, while any other
    // error ends the attempts at once.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
        // For "out.csv" and a random value of 48879 the name is ".out.csv.0000beef.part".
        const fs::path candidate = folder / ("." + target.filename().string() + "." + tag + ".part");
        errno = 0;
        buffer_.file = whole_file_system::createNew(candidate.string());
        if (buffer_.file != nullptr) {
            temporary_ = candidate.string();
            target_ = target.string();
            return "";
        }
        error = errno;
    }
    return path + ": cannot be written: no file can be made in " + folder.string() + " (" + reason(error) +
           "), where it is written whole before it replaces " + (keepPermissions_ ? "the earlier one" : "nothing");
}

std::string WholeFile::commit() {
    namespace fs = std::filesystem;
    if (buffer_.file == nullptr) return "it is not open";
    stream_.flush();
    std::string problem;
    if (buffer_.failedErrno != 0) problem = reason(buffer_.failedErrno);
    if (problem.empty() && direct_) {
        errno = 0;
        if (std::fflush(buffer_.file) != 0) problem = reason(errno);
    }
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (problem.empty() && !direct_ && !whole_file_system::flushToDisk(buffer_.file)) problem = reason(errno);
    errno = 0;
    // Closed even after a problem, and the pointer is cleared at once so that discard() cannot
    // close it again.
    const int closed = std::fclose(buffer_.file);
    buffer_.file = nullptr;
    if (problem.empty() && closed != 0) problem = reason(errno);
    if (problem.empty() && !direct_) {
        std::error_code ec;
        // Set before the rename, so the new file does not appear under its final name with other
        // permissions first.
        if (keepPermissions_) fs::permissions(temporary_, static_cast<fs::perms>(targetPermissions_), ec);
        fs::rename(temporary_, target_, ec);
        if (ec) problem = ec.message();
    }
    if (!problem.empty()) {
        discard();
        return problem;
    }
    // With the name forgotten, the destructor's discard() has nothing to remove.
    temporary_.clear();
    direct_ = false;
    return "";
}

// Must be asked before discard(), which resets direct_ and with it the choice of message.
std::string WholeFile::leftBehind(const std::string& name) const {
    if (direct_) return " (the rows after the last one written whole are missing)";
    return keepPermissions_ ? " (" + name + " is left as it was)" : " (no file " + name + " is written)";
}

// Harmless to repeat, as each step checks or clears its own state. Rows already written directly
// stay where they went, since temporary_ is empty then.
void WholeFile::discard() {
    if (buffer_.file != nullptr) std::fclose(buffer_.file);
    buffer_.file = nullptr;
    if (!temporary_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
    }
    temporary_.clear();
    direct_ = false;
}

}  // namespace shoalrun

// The platform interface in standard C++ alone, for systems without the
// POSIX calls: each piece is written with its own unbuffered write of a C
// stream opened in binary (so a line end stays one line feed), the count of
// characters that reached the file is what the writes report, a file is cut
// back by its name, no termination signal is held back, a termination signal
// is only noted (the batch writes what it holds and ends the program), and
// the processors are those of the machine. (Two calls outside standard C++ where the
// system needs them: Windows's own call puts standard output into binary,
// and with mingw-w64 the order in which threads' own variables are destroyed
// is mended, see prepareProgram.)
#include "platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace shoalrun::platform {

namespace {
std::FILE* streamOf(void* stream) { return static_cast<std::FILE*>(stream); }
}  // namespace

bool OutputFile::open(const std::string& name) {
    close();
    errno = 0;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) {
        if (errno == 0) errno = EACCES;
        return false;
    }
    // Unbuffered: every write goes to the system at once, so what a write
    // reports is what the file holds.
    std::setvbuf(f, nullptr, _IONBF, 0);
    stream_ = f;
    name_ = name;
    return true;
}

bool OutputFile::isOpen() const { return stream_ != nullptr; }

void OutputFile::close() {
    if (stream_ != nullptr) std::fclose(streamOf(stream_));
    stream_ = nullptr;
    name_.clear();
}

std::size_t OutputFile::write(std::span<const std::string_view> pieces, bool& failed) {
    failed = false;
    std::size_t written = 0;
    for (const std::string_view piece : pieces) {
        if (piece.empty()) continue;
        errno = 0;
        const std::size_t n = std::fwrite(piece.data(), 1, piece.size(), streamOf(stream_));
        written += n;
        if (n < piece.size()) {
            if (errno == 0) errno = EIO;
            failed = true;
            return written;
        }
    }
    return written;
}

std::int64_t OutputFile::position() {
    if (stream_ == nullptr) return -1;
    const long at = std::ftell(streamOf(stream_));
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

bool OutputFile::cutBackTo(std::int64_t size) {
    if (stream_ == nullptr || size < 0 || size > LONG_MAX) return false;
    std::error_code error;
    std::filesystem::resize_file(name_, static_cast<std::uintmax_t>(size), error);
    if (error) return false;
    std::clearerr(streamOf(stream_));
    return std::fseek(streamOf(stream_), static_cast<long>(size), SEEK_SET) == 0;
}

TerminationSignalsHeld::TerminationSignalsHeld() : saved_() {}

TerminationSignalsHeld::~TerminationSignalsHeld() = default;

namespace {

// The termination signals standard C++ names, and the one that came (0: none).
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM};
volatile std::sig_atomic_t noted = 0;
using Handler = void (*)(int);
Handler previousHandlers[2] = {SIG_DFL, SIG_DFL};

extern "C" void noteTermination(int sig) { noted = sig; }

}  // namespace

// (Standard C++ allows a handler nothing but to note the signal: the batch
// writes the runs it holds itself.)
void holdRuns(const HeldRuns&) {}

TerminationWrites::TerminationWrites(const OutputFile&, const OutputFile&) {
    noted = 0;
    for (int k = 0; k < 2; ++k) {
        previousHandlers[k] = std::signal(kTerminationSignals[k], noteTermination);
        // A signal the program was started to ignore stays ignored.
        if (previousHandlers[k] == SIG_IGN) std::signal(kTerminationSignals[k], SIG_IGN);
    }
}

TerminationWrites::~TerminationWrites() {
    for (int k = 0; k < 2; ++k) {
        if (previousHandlers[k] != SIG_ERR) std::signal(kTerminationSignals[k], previousHandlers[k]);
    }
}

bool terminationNoted() { return noted != 0; }

void endAsTerminated() {
    const int sig = noted;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    std::_Exit(128 + sig);  // (where the default handling returns)
}

#if defined(__MINGW32__)
// GCC on Windows keeps a thread's own variables in storage of its own
// (emulated thread-local storage), freed at the end of the thread by a
// destructor of the threads library's per-thread keys; the destructors of
// the variables themselves (the model's strings and vectors) run from
// another such key. The library calls the keys' destructors in the order
// the keys were made, and the storage's key is made at the first touch of
// a thread's own variable, before the first of the variables registers its
// destructor: so the variables would be destroyed after their storage was
// freed, and a thread that ends could crash the program. Registering a
// destructor that does nothing before any thread's own variable is touched
// makes the destructors' key first.
extern "C" int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* dso);
namespace {
void nothingToDestroy(void*) {}
}  // namespace
#endif

void prepareProgram() {
#if defined(__MINGW32__)
    __cxa_thread_atexit(nothingToDestroy, nullptr, nullptr);
#endif
#if defined(_WIN32)
    // Standard output is a text stream there, which turns each line feed
    // into a carriage return and a line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

unsigned usableProcessors() { return std::thread::hardware_concurrency(); }

}  // namespace shoalrun::platform

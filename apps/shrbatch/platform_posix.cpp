// The platform interface on a POSIX system: vectored writes on file
// descriptors, thread signal masks, signal handlers, and CPU affinity where
// the system has it.
#include "platform.h"
#include "shoalrun/compute.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <thread>

namespace shoalrun::platform {

// Closing first lets one object open file after file without leaking a descriptor. A failed ::open
// returns -1, which is also the mark for "not open", so isOpen() stays right without further work.
bool OutputFile::open(const std::string& name) {
    close();
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return descriptor_ >= 0;
}

bool OutputFile::isOpen() const { return descriptor_ >= 0; }

void OutputFile::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

// Returns how many characters the system took, also when failed is set, so the caller knows how
// much got out. A call may take only part: with pieces of 5 and 10 characters and 8 taken, next
// becomes 1 and offset 3, and the following call sends the last 7.
std::size_t OutputFile::write(std::span<const std::string_view> pieces, bool& failed) {
    failed = false;
    std::size_t written = 0;
    std::size_t next = 0;    // first piece not completely written
    std::size_t offset = 0;  // characters of it already written
    constexpr int kAtOnce = IOV_MAX < 256 ? IOV_MAX : 256;  // pieces per call
    iovec iov[kAtOnce];
    while (next < pieces.size()) {
        int count = 0;
        for (std::size_t i = next; i < pieces.size() && count < kAtOnce; ++i) {
            const std::size_t skip = i == next ? offset : 0;
            // Empty pieces take no slot, so count can stay 0 when nothing but empty pieces is
            // left; the loop then ends without a call.
            if (pieces[i].size() > skip)
                iov[count++] = {const_cast<char*>(pieces[i].data() + skip), pieces[i].size() - skip};
        }
        if (count == 0) break;
        const ssize_t n = ::writev(descriptor_, iov, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied for the caller's message.
            if (n == 0) errno = EIO;
            failed = true;
            return written;
        }
        written += static_cast<std::size_t>(n);
        // Move past what the system took.
        std::size_t left = static_cast<std::size_t>(n);
        // The >= also steps over empty pieces, which have nothing left to take.
        while (next < pieces.size() && left >= pieces[next].size() - offset) {
            left -= pieces[next].size() - offset;
            offset = 0;
            ++next;
        }
        // Added, not assigned: one long piece may need several calls, and offset is 0 whenever
        // next has moved.
        offset += left;
    }
    return written;
}

std::int64_t OutputFile::position() {
    if (descriptor_ < 0) return -1;
    const off_t at = ::lseek(descriptor_, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

bool OutputFile::cutBackTo(std::int64_t size) {
    if (descriptor_ < 0 || size < 0) return false;
    const off_t at = static_cast<off_t>(size);
    // Truncating does not move the file position; without the seek the next write would leave a
    // gap of zero bytes.
    return ::ftruncate(descriptor_, at) == 0 && ::lseek(descriptor_, at, SEEK_SET) == at;
}

static_assert(sizeof(sigset_t) <= sizeof(unsigned char[256]) && alignof(sigset_t) <= alignof(std::max_align_t),
              "the saved signal mask fits its room");

// Blocks the signals for the calling thread only; one that arrives meanwhile stays pending. The
// destructor puts the saved mask back instead of unblocking, so holds can nest, and it must run on
// the same thread.
TerminationSignalsHeld::TerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, sig);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &held, &saved);
    std::memcpy(saved_, &saved, sizeof saved);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
    sigset_t saved;
    std::memcpy(&saved, saved_, sizeof saved);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

namespace {

// The child of a fork has none of the library's threads: the library is told
// so at once, and starts its own there when it needs them.
const int forkHandled = pthread_atfork(nullptr, nullptr, [] { forgetThreadsAfterFork(); });

constexpr int kTerminationSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// What the handler writes: the held runs in two places, one named by
// `heldNow`, so that the writing thread names new runs by one store that the
// handler, which interrupts that thread, sees before or after it, never half
// done.
HeldRuns heldPlaces[2];
volatile sig_atomic_t heldNow = 0;
int outdataDescriptor = -1, sedoutDescriptor = -1;
struct sigaction previousActions[4];
bool installed[4] = {false, false, false, false};

// All of `text` to `descriptor`, as far as the system takes it.
bool writeWhole(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(descriptor, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

extern "C" void writeHeldAndEnd(int sig) {
    // (Only calls the system allows in a handler; the other termination
    // signals are held while it runs.)
    const HeldRuns& held = heldPlaces[heldNow];
    writeWhole(STDOUT_FILENO, held.console);
    // A table line only after its whole report section.
    if (writeWhole(outdataDescriptor, held.outdata)) writeWhole(sedoutDescriptor, held.sedout);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);  // (not reached: the signal ends the program)
}

}  // namespace

void holdRuns(const HeldRuns& runs) {
    const sig_atomic_t next = 1 - heldNow;
    heldPlaces[next] = runs;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    heldNow = next;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

TerminationWrites::TerminationWrites(const OutputFile& outdata, const OutputFile& sedout) {
    holdRuns({});
    outdataDescriptor = outdata.descriptor_;
    sedoutDescriptor = sedout.descriptor_;
    struct sigaction action {};
    action.sa_handler = writeHeldAndEnd;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : kTerminationSignals) sigaddset(&action.sa_mask, sig);
    for (int k = 0; k < 4; ++k) {
        const int sig = kTerminationSignals[k];
        installed[k] = false;
        if (sigaction(sig, nullptr, &previousActions[k]) != 0) continue;
        // A signal the program was started to ignore (nohup, a background
        // job) stays ignored.
        if (!(previousActions[k].sa_flags & SA_SIGINFO) && previousActions[k].sa_handler == SIG_IGN)
            continue;
        installed[k] = sigaction(sig, &action, nullptr) == 0;
    }
}

TerminationWrites::~TerminationWrites() {
    for (int k = 0; k < 4; ++k) {
        if (installed[k]) sigaction(kTerminationSignals[k], &previousActions[k], nullptr);
        installed[k] = false;
    }
    holdRuns({});
}

bool terminationNoted() { return false; }

void endAsTerminated() { std::abort(); }  // (never called: the handler ends the program)

void prepareProgram() {}  // standard output takes the characters as written

// Counts the processors this process may run on: bound to 4 of 16, it gives 4. The fallback may
// itself return 0 when the number is unknown.
unsigned usableProcessors() {
    unsigned cpus = 0;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    if (cpus == 0) cpus = std::thread::hardware_concurrency();
    return cpus;
}

}  // namespace shoalrun::platform

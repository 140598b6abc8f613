// Output files written whole or not at all, and the termination signals that
// stop a long batch between two rows instead of in the middle of one.
//
// A file named on the command line is written into a temporary file beside
// it (same folder, so on the same file system) and renamed over the name
// only once every row is in it and on the disk: a batch that is interrupted,
// fails (a full disk) or is refused leaves the earlier file as it was and no
// temporary file. atomic_file_posix.cpp and atomic_file_portable.cpp give
// what differs between systems (creating the temporary file exclusively, its
// permissions, flushing to the disk, the signals caught).
#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

namespace shoalrun {

// While an object of this class lives, an interrupt (Ctrl-C), a terminate
// request (and a hangup where the system has one) no longer end the
// program: the signal's number is noted, and the loop that writes rows
// checks `received()` between rows, removes its temporary file and returns
// 128 + the signal's number. The handler only stores the number. The
// earlier handling is restored when the object goes (only one lives at a
// time).
class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The number of the first termination signal received while watched, or 0.
    static int received();
    // Its name ("SIGINT", "SIGTERM", "SIGHUP", else "signal N").
    static std::string name(int signal);
};

// An output file named by the user, written whole or not at all.
class WholeFile {
public:
    WholeFile();
    ~WholeFile();  // discards the file when it was not committed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Opens a temporary file beside `path` for writing in binary. Where
    // `path` names an existing file that is no regular file (a device such
    // as /dev/null, a FIFO) or a descriptor the program was given
    // (/dev/stdout, /dev/fd/N, /proc/...), nothing is put in its place: it
    // is opened and written directly. A symbolic link is followed: the file it points
    // to is replaced and the link kept. Returns "" or why not, beginning
    // with the name.
    std::string open(const std::string& path);

    // The stream the text goes to; a failed write sets its badbit and
    // `error()` tells why.
    std::ostream& stream() { return stream_; }

    // Flushes the text to the disk and renames the temporary file over the
    // name (the permissions of the file it replaces kept). Returns "" or the
    // system's reason why not (the temporary file is then removed and the
    // earlier file stays).
    std::string commit();

    // Removes the temporary file; the earlier file stays as it was.
    void discard();

    // The system's reason for the first write that failed ("" when none did).
    std::string error() const;

    // What a batch that stops before commit() leaves, for its message:
    // " (NAME is left as it was)" where a file is replaced, " (no file NAME
    // is written)" where there was none, and where the rows go straight to
    // a device or FIFO " (the rows after the last one written whole are
    // missing)".
    std::string leftBehind(const std::string& name) const;

private:
    class Buffer : public std::streambuf {
    public:
        std::FILE* file = nullptr;
        int failedErrno = 0;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;
    };

    Buffer buffer_;
    std::ostream stream_;
    std::string target_;     // the file put in place at the end
    std::string temporary_;  // the file written meanwhile ("" when written directly)
    bool direct_ = false;
    bool keepPermissions_ = false;  // a file is replaced: its permissions are kept
    unsigned targetPermissions_ = 0;
};

// What differs between systems (atomic_file_posix.cpp, atomic_file_portable.cpp).
namespace whole_file_system {
// Creates `path`, which must not exist yet, for writing in binary, with the
// permissions a new file gets; nullptr (errno set) when it cannot.
std::FILE* createNew(const std::string& path);
// Flushes the stream and what the system holds of it to the disk; false
// (errno set) when that fails.
bool flushToDisk(std::FILE* file);
// Catches the termination signals with `handler` (which only stores the
// number), or puts back the handling there was before.
void catchTerminationSignals(void (*handler)(int));
void restoreTerminationSignals();
}  // namespace whole_file_system

}  // namespace shoalrun

// What SHRBATCH needs of the operating system beyond standard C++: output
// files written piece by piece with the characters that reached them known,
// termination signals held back while runs' lines are written, runs held for
// a later write written out by a termination signal before it ends the
// program, and the number of processors the program may use.
// platform_posix.cpp gives them with the system's own calls (vectored writes,
// thread signal masks, signal handlers, CPU affinity); platform_portable.cpp
// with standard C++ alone, wherever the other cannot be built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shoalrun::platform {

// A file in the current folder that the batch writes from its start.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { close(); }

    // Creates the file `name` or empties it, for writing in binary (the
    // characters as given, line ends untouched); false (with errno) when it
    // cannot be opened.
    bool open(const std::string& name);
    bool isOpen() const;
    void close();

    // Writes the pieces one after the other, in as few calls of the system
    // as it takes them; returns the number of characters that reached the
    // file and sets `failed` (errno kept) when a write failed before the end.
    std::size_t write(std::span<const std::string_view> pieces, bool& failed);

    // The position of the next character written, -1 when the file has none
    // (a pipe, a device).
    std::int64_t position();

    // Cuts the file back to its first `size` characters and goes on writing
    // there; false when it cannot.
    bool cutBackTo(std::int64_t size);

private:
    friend class TerminationWrites;
    int descriptor_ = -1;      // the system's calls: the file descriptor
    void* stream_ = nullptr;   // portable: the C stream (std::FILE*), unbuffered
    std::string name_;         // portable: the file's name, to cut it back
};

// Hangup, interrupt, quit and terminate, which end the program, are held
// back in the calling thread while an object of this class lives (and in the
// threads it starts meanwhile, for good): such a signal then ends the
// program between two runs' writes, never between a report section and its
// table line. (The portable build holds nothing back.)
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    // The thread's signal mask before, as the system keeps it.
    alignas(std::max_align_t) unsigned char saved_[256];
};

// The text of whole runs that the batch holds to write later with many
// others: their console lines, report sections and table lines.
struct HeldRuns {
    std::string_view console, outdata, sedout;
};

// Names the runs held now (nothing: all empty). The text must stay where it
// is, unchanged, until the next call; only the thread that writes the batch
// calls it.
void holdRuns(const HeldRuns& runs);

// While an object of this class lives, hangup, interrupt, quit and terminate
// (those the program was not started to ignore) write the runs held
// (holdRuns) to standard output, OUTDATA and SEDOUT, then end the program as
// the signal ends it without a handler: a batch so ended keeps every whole
// run it wrote or held, and no part of another. The signal is taken by the
// thread that writes the batch (any other holds the signals back, see
// TerminationSignalsHeld) at any moment but while that thread writes with the
// signals held. The portable build, whose handler can do nothing but note the
// signal, leaves the rest to the batch: terminationNoted() tells it, and it
// then writes what it holds and calls endAsTerminated().
class TerminationWrites {
public:
    TerminationWrites(const OutputFile& outdata, const OutputFile& sedout);
    ~TerminationWrites();  // the signals' handling as before
    TerminationWrites(const TerminationWrites&) = delete;
    TerminationWrites& operator=(const TerminationWrites&) = delete;
};

// Whether a termination signal came that the batch has to end the program
// for (the portable build; never with the system's calls, whose handler ends
// it itself).
bool terminationNoted();
// Ends the program as the noted signal does without a handler.
[[noreturn]] void endAsTerminated();

// Prepares the process for the batch; the first thing the program does,
// before it starts a thread or touches a thread's own variable. Standard
// output then takes the console text as written, a line end one line feed,
// also where the C library would write it as a carriage return and a line
// feed; and where the threads library needs it, the thread's own variables
// of every thread are destroyed before their storage is freed.
void prepareProgram();

// The processors this program may use (its CPU affinity where the system
// tells it, else the processors of the machine); 0 when unknown.
unsigned usableProcessors();

}  // namespace shoalrun::platform

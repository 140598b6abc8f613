// An input file read once, front to back: a regular file, a pipe, a FIFO or
// standard input alike. Its first line can be looked at before it is read (to
// tell a CSV file from INDATA) without opening the file a second time, which
// a pipe would not survive; the bytes read are counted (for a progress
// estimate) and a line longer than a stated maximum stops the reading with a
// clear message instead of filling the memory (a file with no line end, the
// zero device).
#pragma once

#include <cstdint>
#include <cstdio>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace shoalrun {

class InputBuffer : public std::streambuf {
public:
    // The longest line taken (bytes, without its line end): 16 MiB.
    static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

    // Opens `path` for reading; "-" is standard input. error() says why it
    // could not be opened.
    explicit InputBuffer(const std::string& path, std::size_t maxLineBytes = kMaxLineBytes);
    // An input already open (a file in memory, a stream of the caller's),
    // named `name` in messages; the caller keeps it open while it is read
    // and closes it.
    InputBuffer(std::FILE* file, const std::string& name, std::size_t maxLineBytes = kMaxLineBytes);
    ~InputBuffer() override;
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

    // The name of the input in messages: the path, or "standard input".
    const std::string& name() const { return name_; }
    // Whether the input is standard input ("-").
    bool isStandardInput() const { return standardInput_; }
    // Why the input could not be opened, or why it could not be read to its
    // end (a read error, a line too long); "" while all is well.
    const std::string& error() const { return error_; }
    // Whether reading stopped at a line longer than the maximum.
    bool lineTooLong() const { return tooLong_; }

    // The first line of the input, without its line end, as far as it is
    // held (at most the maximum line length), without reading it: the next
    // read still starts at the first byte.
    std::string_view firstLine();

    // Bytes handed to the reader so far, and the size of the input (0 when
    // it is not a regular file: a pipe or a terminal has none).
    std::int64_t bytesRead() const;
    std::int64_t size() const { return size_; }

protected:
    int_type underflow() override;

private:
    // Reads more bytes onto the end of the held ones; false at the end of
    // the input or on a read error.
    bool fill(std::size_t at_least);
    // Checks the line lengths of the newly held bytes [from, end).
    void checkLines(std::size_t from);

    std::FILE* file_ = nullptr;
    bool owned_ = false;  // file_ is closed here
    bool standardInput_ = false;
    bool ended_ = false;
    bool tooLong_ = false;
    std::string name_;
    std::string error_;
    std::size_t maxLine_;
    std::vector<char> held_;      // bytes read from the input, not all handed out yet
    std::size_t usable_ = 0;      // bytes of held_ that may be handed out (the rest lies past a line too long)
    std::int64_t discarded_ = 0;  // bytes handed out and dropped from held_
    std::int64_t size_ = 0;
    std::int64_t lineEnds_ = 0;   // line ends among the bytes checked
    std::size_t lineBytes_ = 0;   // bytes of the line being checked so far
    bool pendingCr_ = false;      // the last byte checked was a CR
};

}  // namespace shoalrun

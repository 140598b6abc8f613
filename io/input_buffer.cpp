/*
 * Feeds a stream from a file, standard input or an already open FILE, checking line lengths on the
 * way. fill() appends raw chunks to held_, checkLines() moves usable_ over the bytes that pass,
 * and only bytes below usable_ enter the get area. Failures are kept as text in error_, and
 * underflow() throws them once the good bytes before them have been handed out. firstLine() looks
 * at the start of held_ without consuming it, so it must be called before underflow() replaces the
 * first chunk.
 */
#include "input_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace shoalrun {

namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;

}  // namespace

InputBuffer::InputBuffer(const std::string& path, std::size_t maxLineBytes) : maxLine_(maxLineBytes) {
    standardInput_ = path == "-";
    name_ = standardInput_ ? std::string("standard input") : path;
    if (standardInput_) {
        // (A program on a system whose standard input is a text stream puts
        // it in binary mode before it reads it: the bytes are taken as they are.)
        file_ = stdin;
        return;
    }
    std::error_code ec;
    // Tested before fopen because some systems open a folder without complaint and fail only at
    // the first read. A missing path gives false here and is reported from errno after fopen.
    if (std::filesystem::is_directory(path, ec)) {
        error_ = path + ": cannot be opened for reading: it is a folder";
        ended_ = true;
        return;
    }
    file_ = std::fopen(path.c_str(), "rb");
    owned_ = file_ != nullptr;
    if (file_ == nullptr) {
        error_ = path + ": cannot be opened for reading: " + std::strerror(errno);
        ended_ = true;
        return;
    }
    // A size only for a regular file: a pipe, a FIFO or a device has none.
    if (std::filesystem::is_regular_file(path, ec)) {
        const auto n = std::filesystem::file_size(path, ec);
        if (!ec) size_ = static_cast<std::int64_t>(n);
    }
}

InputBuffer::InputBuffer(std::FILE* file, const std::string& name, std::size_t maxLineBytes)
    : file_(file), name_(name), maxLine_(maxLineBytes) {}

InputBuffer::~InputBuffer() {
    if (owned_) std::fclose(file_);
}

// `from` must be the start of the newly appended bytes: the counters carry over between calls, so
// a byte scanned twice would count twice. pendingCr_ makes CR LF one line end even when a chunk
// boundary splits the pair.
void InputBuffer::checkLines(std::size_t from) {
    for (std::size_t i = from; i < held_.size(); ++i) {
        const char c = held_[i];
        if (c == '\n') {
            if (!pendingCr_) ++lineEnds_;
            pendingCr_ = false;
            lineBytes_ = 0;
        } else if (c == '\r') {
            ++lineEnds_;
            pendingCr_ = true;
            lineBytes_ = 0;
        } else {
            pendingCr_ = false;
            if (++lineBytes_ > maxLine_) {
                tooLong_ = true;
                usable_ = i;
                error_ = name_ + ", line " + std::to_string(lineEnds_ + 1) + ": longer than " +
                         std::to_string(maxLine_) +
                         " bytes, the longest line taken (is it a text file with line ends?); "
                         "the file is not read past it";
                return;
            }
        }
    }
    usable_ = held_.size();
}

bool InputBuffer::fill(std::size_t atLeast) {
    if (ended_ || tooLong_ || file_ == nullptr) return false;
    const std::size_t before = usable_;
    // Growing held_ may move its bytes, so the read position is kept as an offset and the get area
    // is rebuilt from it after the loop.
    const std::ptrdiff_t at = gptr() != nullptr ? gptr() - eback() : 0;
    while (!ended_ && !tooLong_ && usable_ - before < atLeast) {
        const std::size_t old = held_.size();
        held_.resize(old + kChunk);
        const std::size_t got = std::fread(held_.data() + old, 1, kChunk, file_);
        held_.resize(old + got);
        if (got < kChunk) {
            if (std::ferror(file_)) {
                error_ = name_ + ": could not be read to its end: " + std::strerror(errno);
                ended_ = true;
            } else if (std::feof(file_)) {
                ended_ = true;
            }
        }
        checkLines(old);
        if (got == 0 && !ended_) break;
    }
    setg(held_.data(), held_.data() + at, held_.data() + usable_);
    return usable_ > before;
}

std::string_view InputBuffer::firstLine() {
    for (;;) {
        const char* begin = held_.data();
        const char* end = begin + usable_;
        const char* stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
        // The view points into held_ and leaves out the line end; a later fill() or underflow()
        // can invalidate it.
        if (stop != end || !fill(kChunk)) return std::string_view(held_.data(), static_cast<std::size_t>(stop - begin));
    }
}

std::streambuf::int_type InputBuffer::underflow() {
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (tooLong_) throw std::runtime_error(error_);
    // Every byte held has been handed out: the next chunk in their place.
    discarded_ += static_cast<std::int64_t>(usable_);
    held_.clear();
    usable_ = 0;
    setg(nullptr, nullptr, nullptr);
    if (!fill(1)) {
        if (!error_.empty()) throw std::runtime_error(error_);
        return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
}

std::int64_t InputBuffer::bytesRead() const {
    // Bytes fetched but not yet consumed are left out: 100 bytes into the second full chunk gives
    // 65536 + 100 = 65636.
    return discarded_ + (gptr() != nullptr ? gptr() - eback() : 0);
}

}  // namespace shoalrun

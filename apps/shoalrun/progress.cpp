#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace shoalrun {

bool stderrIsTerminal() {
#if defined(_WIN32)
    // A console only (the NUL device is a character device too), and one
    // that takes the line's escape sequence that clears to its end.
    if (_isatty(_fileno(stderr)) == 0) return false;
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
    return isatty(2) != 0;
#endif
}

ProgressLine::ProgressLine(std::ostream& err, bool enabled, double delay)
    : err_(err), enabled_(enabled), delay_(delay), start_(std::chrono::steady_clock::now()), last_(start_) {}

namespace {

std::string clock(double seconds) {
    const long long s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

}  // namespace

void ProgressLine::update(std::int64_t done, std::int64_t total, bool exact) {
    // (Nothing to tell before the first runs are done.)
    if (!enabled_ || done <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed < delay_) return;
    // A few times a second is enough for the eye.
    if (shown_ && std::chrono::duration<double>(now - last_).count() < 0.2) return;
    last_ = now;
    if (total < done) total = done;
    const double rate = elapsed > 0 ? done / elapsed : 0;
    std::string line = "\rshoalrun: " + std::to_string(done) + (exact ? "/" : "/~") +
                       std::to_string(total) + " runs, " + std::to_string(static_cast<long long>(rate)) +
                       " runs/s, ";
    line += clock(rate > 0 ? (total - done) / rate : 0) + " left";
    line += "\x1b[K";
    err_ << line << std::flush;
    shown_ = true;
}

std::int64_t estimatedTotal(std::int64_t read, std::int64_t bytesRead, std::int64_t fileSize) {
    if (read <= 0 || bytesRead <= 0 || fileSize <= 0) return read;
    const double e = static_cast<double>(read) * (static_cast<double>(fileSize) / static_cast<double>(bytesRead));
    // (a total beyond 2^62 runs is no estimate worth showing)
    if (!(e < 4.6e18)) return read;
    return std::max(read, static_cast<std::int64_t>(e));
}

void ProgressLine::finish() {
    if (shown_) err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

}  // namespace shoalrun

/*
 * Collects a run's text in strings that belong to the calling thread, with its warnings beside
 * them as records of code and text. Warnings that come with lines pass through note(), which
 * stores the code even when text is off. The three single-line writers append without testing that
 * flag, so toBoth and reportWarning test it first. A fatal stop writes nothing here and leaves by
 * exception.
 */
#include "channels.h"

namespace shoalrun {

Channels& channels() {
    thread_local Channels c;
    return c;
}

bool writingText() { return channels().text; }

void toConsole(const std::string& line) {
    auto& c = channels().console;
    c += line;
    c += '\n';
}

void toOutdata(const std::string& line) {
    auto& c = channels().outdata;
    c += line;
    c += '\n';
}

void toSedout(const std::string& line) {
    auto& c = channels().sedout;
    c += line;
    c += '\n';
}

void toBoth(std::initializer_list<std::string> lines) {
    if (!channels().text) return;
    for (const auto& l : lines) toConsole(l);
    for (const auto& l : lines) toOutdata(l);
}

namespace {

template <class Lines>
void note(std::string_view code, const Lines& lines) {
    Channels& c = channels();
    // Channels that take no text note the code alone (its caller words the
    // warning from the run's values).
    if (!c.text) {
        c.warnings.push_back({code, std::string()});
        return;
    }
    std::string text;
    for (const auto& l : lines) {
        // Blank lines are skipped only until some text has been gathered, so {"", "A", "B"} is
        // stored as "A\nB".
        if (text.empty() && l.find_first_not_of(' ') == std::string::npos) continue;
        if (!text.empty()) text += '\n';
        text += l;
    }
    c.warnings.push_back({code, std::move(text)});
}

}  // namespace

void warning(std::string_view code, std::initializer_list<std::string> lines) {
    toBoth(lines);
    note(code, lines);
}

void reportWarning(std::string_view code, std::initializer_list<std::string> lines) {
    // Channels that take no text drop the report's lines: they are not written.
    if (channels().text)
        for (const auto& l : lines) toOutdata(l);
    note(code, lines);
}

void noteWarning(std::string_view code, const std::vector<std::string>& lines) { note(code, lines); }

void noteWarningCode(std::string_view code) { channels().warnings.push_back({code, std::string()}); }

// Hands out a reference so that callers can set the pointer through it; it is null on each thread
// until set there.
std::istream*& indataStream() {
    thread_local std::istream* in = nullptr;
    return in;
}

void fatalStop(std::initializer_list<std::string> messageLines) {
    std::string message;
    for (const auto& l : messageLines) {
        if (!message.empty()) message += '\n';
        message += l;
    }
    // ProgramStop has no base class, so a handler for std::exception does not catch it.
    throw ProgramStop{std::move(message)};
}

}  // namespace shoalrun

#include "channels.h"

namespace shoalrun {

Channels& channels() {
    thread_local Channels c;
    return c;
}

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
    for (const auto& l : lines) toConsole(l);
    for (const auto& l : lines) toOutdata(l);
}

std::istream*& indataStream() {
    thread_local std::istream* in = nullptr;
    return in;
}

void fatalStop(std::initializer_list<std::string> consoleLines, int status) {
    for (const auto& l : consoleLines) toConsole(l);
    throw ProgramStop{status};
}

}  // namespace shoalrun

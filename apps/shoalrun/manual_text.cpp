// --help prints the manual page docs/shoalrun.1, built into the program, as
// plain text: the small set of requests the page uses (sections, tagged
// paragraphs, verbatim blocks, bold and italic) laid out as its lines stand.
#include <sstream>
#include <string>
#include <string_view>

#include "shoalrun_main.h"

namespace shoalrun {

const char* manualSource();  // the page itself (generated from docs/shoalrun.1)

namespace {

// The text of a line with the font changes and escapes of the page resolved.
std::string plain(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'f' && i + 1 < s.size()) {
            ++i;  // \fB, \fI, \fR, \fP: the font only
        } else if (c == '-') {
            out += '-';
        } else if (c == 'e' || c == '\\') {
            out += '\\';
        } else if (c == '&') {
            // a zero-width mark
        } else if (c == '(' && i + 2 < s.size()) {
            const std::string_view name = s.substr(i + 1, 2);
            i += 2;
            out += name == "aq" ? "'" : name == "em" ? "--" : name == "dq" ? "\"" : "";
        } else {
            out += c;
        }
    }
    return out;
}

// The arguments of a request (".B text" -> "text"), quotes removed.
std::string argumentsOf(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return "";
    std::string a(line.substr(space + 1));
    std::string out;
    for (char c : a)
        if (c != '"') out += c;
    return out;
}

std::string renderPage(const std::string& page) {
    std::istringstream in(page);
    std::string line, out;
    int indent = 7;
    bool tag = false;  // the next text line is the tag of a .TP paragraph
    bool verbatim = false;
    auto emit = [&](const std::string& text, int at) {
        out += std::string(static_cast<std::size_t>(at), ' ') + text + "\n";
    };
    auto blank = [&] {
        if (!out.empty() && out.compare(out.size() - 2, 2, "\n\n") != 0) out += "\n";
    };
    while (std::getline(in, line)) {
        if (line.rfind(".\\\"", 0) == 0 || line.rfind("'\\\"", 0) == 0) continue;
        if (!line.empty() && line[0] == '.') {
            const std::string request = line.substr(1, line.find(' ') - 1);
            if (request == "SH") {
                blank();
                emit(plain(argumentsOf(line)), 0);
                indent = 7;
            } else if (request == "SS") {
                blank();
                emit(plain(argumentsOf(line)), 3);
                indent = 7;
            } else if (request == "PP" || request == "LP" || request == "P") {
                blank();
                indent = 7;
            } else if (request == "TP") {
                blank();
                tag = true;
            } else if (request == "nf") {
                verbatim = true;
            } else if (request == "fi") {
                verbatim = false;
            } else if (request == "B" || request == "I") {
                const std::string text = plain(argumentsOf(line));
                if (tag) {
                    emit(text, 7);
                    tag = false;
                    indent = 14;
                } else {
                    emit(text, indent);
                }
            }
            // .TH, .nh, .ad, .br and the like: no text of their own.
            continue;
        }
        const std::string text = plain(line);
        if (tag) {
            emit(text, 7);
            tag = false;
            indent = 14;
        } else {
            emit(text, verbatim ? indent + 2 : indent);
        }
    }
    return out;
}

}  // namespace

const char* manualText() {
    static const std::string text = renderPage(manualSource());
    return text.c_str();
}

}  // namespace shoalrun

// Checks shared by the fuzz targets on what the model wrote.
#pragma once

#include <string>

namespace fuzzcheck {

// Whether a text holds "NaN", "Inf" or "Infinity" (any case) as a word.
// The INDATA text that a warning on an unreadable value quotes (" INDATA
// LINE n: " and the text between double quotes, escaped) is the user's, not
// a number the model wrote, and is passed over.
inline bool holdsNonFiniteText(const std::string& s) {
    std::string word;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] == '"' && i >= 2 && s.compare(i - 2, 2, ": ") == 0) {
            const std::size_t line = s.rfind('\n', i) == std::string::npos ? 0 : s.rfind('\n', i) + 1;
            if (s.compare(line, 13, " INDATA LINE ") == 0) {
                for (++i; i < s.size() && s[i] != '"'; ++i)
                    if (s[i] == '\\') ++i;  // an escaped character
                word.clear();
                continue;
            }
        }
        const char c = i < s.size() ? s[i] : ' ';
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            word.push_back(static_cast<char>(c | 0x20));
            continue;
        }
        if (word == "nan" || word == "inf" || word == "infinity") return true;
        word.clear();
    }
    return false;
}

}  // namespace fuzzcheck

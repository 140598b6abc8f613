// Checks shared by the fuzz targets on what the model wrote.
#pragma once

#include <string>

namespace fuzzcheck {

// Whether a text holds "NaN", "Inf" or "Infinity" (any case) as a word.
inline bool holdsNonFiniteText(const std::string& s) {
    std::string word;
    for (std::size_t i = 0; i <= s.size(); ++i) {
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

// A strict JSON checker (RFC 8259) for the fuzz targets: one value per text,
// strings of well-formed UTF-8 with only the escapes JSON has, numbers in
// JSON's own form (no leading zeros, no NaN, no Infinity, no plus sign).
#pragma once

#include <cstddef>
#include <string_view>

namespace fuzzcheck {

// Checks a text by recursive descent without building anything: one cursor, i_, moves over the
// text, and each grammar rule returns whether its construct matched, leaving the cursor just past
// it on success. value() picks the rule from the next character alone, and object() and array()
// call back into it with the depth raised by one. After a false the cursor stays where the rule
// gave up, so callers pass the failure straight up instead of trying another rule.
class StrictJson {
public:
    // Whether `text` is exactly one JSON value (blanks around it allowed).
    static bool valid(std::string_view text) {
        StrictJson p(text);
        p.blanks();
        if (!p.value(0)) return false;
        p.blanks();
        // Anything left after the value fails here: "1 2" stops at the 2, short of the end.
        return p.i_ == text.size();
    }

private:
    explicit StrictJson(std::string_view t) : t_(t) {}
    bool more() const { return i_ < t_.size(); }
    // The '\0' returned at the end of the text matches no rule, so callers can test the next
    // character without a bounds check.
    char peek() const { return more() ? t_[i_] : '\0'; }
    void blanks() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++i_;
    }
    bool literal(std::string_view word) {
        if (t_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }
    bool value(int depth) {
        // Bounds the recursion, and so the stack, on deeply nested input. The outermost value has
        // depth 0, so a number inside 64 arrays passes and one inside 65 is refused.
        if (depth > 64) return false;
        switch (peek()) {
            case '{': return object(depth);
            case '[': return array(depth);
            case '"': return string();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number();
        }
    }
    bool object(int depth) {
        ++i_;
        blanks();
        // Only here may the brace follow directly; after a comma the loop demands a key, so
        // {"a":1,} fails.
        if (peek() == '}') return ++i_, true;
        for (;;) {
            blanks();
            if (peek() != '"' || !string()) return false;
            blanks();
            if (peek() != ':') return false;
            ++i_;
            blanks();
            if (!value(depth + 1)) return false;
            blanks();
            if (peek() == ',') { ++i_; continue; }
            if (peek() == '}') return ++i_, true;
            return false;
        }
    }
    bool array(int depth) {
        ++i_;
        blanks();
        if (peek() == ']') return ++i_, true;
        for (;;) {
            blanks();
            if (!value(depth + 1)) return false;
            blanks();
            if (peek() == ',') { ++i_; continue; }
            if (peek() == ']') return ++i_, true;
            return false;
        }
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    bool number() {
        const std::size_t start = i_;
        if (peek() == '-') ++i_;
        // A leading zero ends the integer part: for "01" the cursor stops at the 1, which the
        // caller then refuses.
        if (peek() == '0') {
            ++i_;
        } else if (digit(peek())) {
            while (digit(peek())) ++i_;
        } else {
            return false;
        }
        if (peek() == '.') {
            ++i_;
            if (!digit(peek())) return false;
            while (digit(peek())) ++i_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i_;
            if (peek() == '+' || peek() == '-') ++i_;
            if (!digit(peek())) return false;
            while (digit(peek())) ++i_;
        }
        return i_ > start;
    }
    bool hex4(unsigned& v) {
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = peek();
            // Each digit shifts the earlier ones up by four bits: 00E9 gives 0, 0, 0xE, then 0xE9.
            v <<= 4;
            if (digit(c)) v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else return false;
            ++i_;
        }
        return true;
    }
    bool string() {
        ++i_;  // the opening quote
        while (more()) {
            // Unsigned, because a signed char would make bytes from 0x80 up negative and fail them
            // as control characters.
            const auto c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') return ++i_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                ++i_;
                const char e = peek();
                ++i_;
                if (e == 'u') {
                    unsigned v;
                    if (!hex4(v)) return false;
                    if (v >= 0xD800 && v <= 0xDBFF) {  // a surrogate pair only
                        unsigned w;
                        if (!literal("\\u") || !hex4(w) || w < 0xDC00 || w > 0xDFFF) return false;
                    } else if (v >= 0xDC00 && v <= 0xDFFF) {
                        return false;
                    }
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
                    return false;
                }
                continue;
            }
            if (c < 0x80) { ++i_; continue; }
            // Well-formed UTF-8 (RFC 3629, table 3-7 of Unicode).
            std::size_t n;
            unsigned char lo = 0x80, hi = 0xBF;
            // C0 and C1 could only start overlong forms. The narrowed second byte excludes the
            // other overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4): ED A0
            // 80 would be U+D800 and fails because A0 exceeds 9F.
            if (c >= 0xC2 && c <= 0xDF) n = 2;
            else if (c >= 0xE0 && c <= 0xEF) { n = 3; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
            else if (c >= 0xF0 && c <= 0xF4) { n = 4; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
            else return false;
            // Must precede the direct indexing below, which has no end check of its own.
            if (i_ + n > t_.size()) return false;
            const auto second = static_cast<unsigned char>(t_[i_ + 1]);
            if (second < lo || second > hi) return false;
            for (std::size_t k = 2; k < n; ++k)
                if ((static_cast<unsigned char>(t_[i_ + k]) & 0xC0) != 0x80) return false;
            i_ += n;
        }
        // The text ended before a closing quote.
        return false;
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace fuzzcheck

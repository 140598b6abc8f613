// Record formatter: builds the text lines that the model writes to the
// console, OUTDATA and SEDOUT, in the fixed-column edit notation of the
// model's reports (T, I, F, E, 1PE, G fields and literal texts).
#pragma once

#include <string>
#include <string_view>

namespace shoalrun {

// Single fields, each exactly w characters wide (or w asterisks when the value
// does not fit, and for values that are not finite).
std::string editI(int w, double v);      // integer; a real is truncated toward zero
std::string editF(int w, int d, double v);
std::string editE(int w, int d, double v);   // 0.ddddE+xx
std::string editPE(int w, int d, double v);  // 1PE: d.ddddE+xx
std::string editG(int w, int d, double v);   // F in w-4 columns + 4 blanks, or E

// One output record. Pieces are placed at the current column; T moves the
// column (1-based). The record ends with its last written character.
class Rec {
public:
    Rec() = default;
    explicit Rec(std::string_view text) { A(text); }

    Rec& T(int col);                          // next piece begins in column col
    Rec& A(std::string_view text);            // literal text, unchanged
    Rec& I(int w, double v) { return A(editI(w, v)); }
    Rec& F(int w, int d, double v) { return A(editF(w, d, v)); }
    Rec& E(int w, int d, double v) { return A(editE(w, d, v)); }
    Rec& PE(int w, int d, double v) { return A(editPE(w, d, v)); }
    Rec& G(int w, int d, double v) { return A(editG(w, d, v)); }

    const std::string& str() const { return line_; }
    operator const std::string&() const { return line_; }

private:
    std::string line_;
    std::size_t pos_ = 0;  // 0-based position of the next character
};

}  // namespace shoalrun

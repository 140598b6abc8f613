// Record formatter: builds the text lines that the model writes to the
// console, OUTDATA and SEDOUT, in the fixed-column edit notation of the
// model's reports (T, I, F, E, 1PE, G fields and literal texts).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace shoalrun {

// Single fields, each exactly w characters wide (or w asterisks when the value
// does not fit, and for values that are not finite): written at `out`, which
// has room for fieldRoom(w) characters, each returning the end of the field.
std::size_t fieldRoom(int w);
char* putI(char* out, int w, double v);      // integer; a real is truncated toward zero
char* putF(char* out, int w, int d, double v);
char* putE(char* out, int w, int d, double v);   // 0.ddddE+xx
char* putPE(char* out, int w, int d, double v);  // 1PE: d.ddddE+xx
char* putG(char* out, int w, int d, double v);   // F in w-4 columns + 4 blanks, or E

// The same fields as texts of their own.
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
    Rec& I(int w, double v);
    Rec& F(int w, int d, double v);
    Rec& E(int w, int d, double v);
    Rec& PE(int w, int d, double v);
    Rec& G(int w, int d, double v);

    const std::string& str() const { return line_; }
    operator const std::string&() const { return line_; }

private:
    std::string line_;
    std::size_t pos_ = 0;  // 0-based position of the next character
};

// One output record written straight onto the end of a text (a report held
// for a file): the pieces as in Rec, placed from column 1; the record and its
// line end go onto the end of the text when the object goes (at the end of
// the statement that makes it, for a temporary). The record is formed in room
// of its own on the stack, the fields formatted straight into it.
class RecordInto {
public:
    explicit RecordInto(std::string& to) : to_(to) {}
    RecordInto(const RecordInto&) = delete;
    RecordInto& operator=(const RecordInto&) = delete;
    ~RecordInto() {
        if (long_) {
            endLong();
            return;
        }
        line_[end_] = '\n';
        to_.append(line_, end_ + 1);
    }

    // (T and A are written out here, so that a literal text of a report
    // line is copied as a piece of known length.)
    RecordInto& T(int col) {
        pos_ = col > 1 ? static_cast<std::size_t>(col - 1) : 0;
        return *this;
    }
    RecordInto& A(std::string_view text) {
        if (long_ || pos_ + text.size() > kRoom) return longA(text);
        if (pos_ > end_) std::memset(line_ + end_, ' ', pos_ - end_);
        std::memcpy(line_ + pos_, text.data(), text.size());
        placed(text.size());
        return *this;
    }
    RecordInto& I(int w, double v);
    RecordInto& F(int w, int d, double v);
    RecordInto& E(int w, int d, double v);
    RecordInto& PE(int w, int d, double v);
    RecordInto& G(int w, int d, double v);

private:
    // Where a piece of up to n characters goes at the current column (blanks
    // before it where the record is shorter); nullptr when the record would
    // outgrow its room, and then it goes on in `longer_`.
    char* at(std::size_t n);
    // Moves the current column past the n characters placed there.
    void placed(std::size_t n) {
        pos_ += n;
        if (pos_ > end_) end_ = pos_;
    }
    // The same in `longer_`, and the record's end there.
    RecordInto& longA(std::string_view text);
    void endLong();
    template <class Put>
    RecordInto& field(int w, Put put);

    static constexpr std::size_t kRoom = 255;  // longer than any report line
    std::string& to_;
    char line_[kRoom + 1];     // the record, and room for its line end
    std::size_t pos_ = 0;      // position of its next character
    std::size_t end_ = 0;      // its length
    bool long_ = false;        // it went on in longer_
    std::string longer_;
};

}  // namespace shoalrun

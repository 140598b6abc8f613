// Numeric text of the input boxes and of the INDATA run line.
#pragma once

#include <QString>
#include <optional>

namespace shoalrun {

// A complete number: optional sign, digits with at most one decimal point
// (at least one digit), optional exponent E or e with optional sign and digits.
bool isNumericText(const QString& text);

// What the keystroke filter lets stand: a complete number, or a text that
// becomes one when "0" is appended (empty, "-", ".", "1.", "1E", "1E-").
bool isAcceptableWhileTyping(const QString& text);

// Why a box refuses the text `after` that a keystroke or a paste made of
// its text `before` (a text isAcceptableWhileTyping does not let stand): the
// first character put in that the number cannot take, the reason in words,
// and the character that the user most likely meant instead, if there is one
// (a point for a comma, the digit 0 for the letter O).
struct Refusal {
    QString character;
    QString reason;
    QString meant;
};
Refusal refusalOf(const QString& before, const QString& after);

// The value of a complete, finite number; nothing for partial text.
std::optional<double> numberFromText(const QString& text);

// The value of a box's text where a number is compared with it: partial
// text counts as 0.
double valueOfText(const QString& text);

// The shortest decimal text that reads back as the same number (no leading
// blank): 0.5, 2650, 1E-05.
QString shortestText(double value);

// A value on the INDATA run line: up to 15 significant digits in the general
// form (an exponent for very small or large values), with a leading blank when
// the value is not negative: " 2", " 0.0005", "-1.5", " 1E-05".
QString indataNumberText(double value);

}  // namespace shoalrun

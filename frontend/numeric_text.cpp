#include "numeric_text.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace shoalrun {

namespace {

// Formats with std::to_chars, which does not depend on the user's locale (the
// decimal separator in INDATA must be a point), and writes the exponent
// letter in upper case.
QString fromChars(const char* first, const char* last) {
    return QString::fromLatin1(first, last - first).toUpper();
}

}  // namespace

bool isNumericText(const QString& text) {
    static const QRegularExpression numeric(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return numeric.match(text).hasMatch();
}

bool isAcceptableWhileTyping(const QString& text) {
    return isNumericText(text) || isNumericText(text + QLatin1Char('0'));
}

namespace {

// The reason a character cannot go into the number `text` at `at`.
Refusal reasonFor(const QString& text, qsizetype at) {
    const QChar c = text.at(at);
    const QString head = text.left(at);
    const bool exponentBefore = head.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    Refusal r;
    r.character = c;
    if (c == QLatin1Char(','))
        r = {c, QStringLiteral("use a point for decimals"), QStringLiteral(".")};
    else if (c == QLatin1Char('O') || c == QLatin1Char('o'))
        r = {c, QStringLiteral("that is the letter O; type the digit 0 for zero"), QStringLiteral("0")};
    else if (c == QLatin1Char('.') && exponentBefore)
        r.reason = QStringLiteral("the exponent after E is a whole number");
    else if (c == QLatin1Char('.'))
        r.reason = QStringLiteral("a number has one decimal point");
    else if (c == QLatin1Char('+') || c == QLatin1Char('-'))
        r.reason = QStringLiteral("a sign goes only at the start of the number or just after its E");
    else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && exponentBefore)
        r.reason = QStringLiteral("a number has one exponent E");
    else if (c == QLatin1Char('e') || c == QLatin1Char('E'))
        r.reason = QStringLiteral("the exponent E follows the digits of the number");
    else if (c.isSpace())
        r = {QStringLiteral("space"), QStringLiteral("a number has no spaces"), QString()};
    else if (c.isLetter())
        r.reason = QStringLiteral("a box takes digits, a point, a sign and an exponent E, no other letters");
    else if (c.isDigit())
        r.reason = QStringLiteral("the number cannot take a digit there");
    else
        r.reason = QStringLiteral("a box takes digits, a point for decimals, a sign and an exponent E");
    return r;
}

}  // namespace

Refusal refusalOf(const QString& before, const QString& after) {
    // What was put in: the part of `after` between what it shares with
    // `before` at the start and at the end.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString tail = after.right(suffix);
    // The first character put in after which the text is no longer a number
    // in the making.
    for (qsizetype end = prefix + 1; end <= after.size() - suffix; ++end)
        if (!isAcceptableWhileTyping(after.left(end) + tail)) return reasonFor(after, end - 1);
    // Each character fits, but not the text that follows them ("1" put
    // before "-2"): the first one put in is named.
    if (after.size() - suffix > prefix) return reasonFor(after, prefix);
    return {QString(), QStringLiteral("what would be left is not a number"), QString()};
}

std::optional<double> numberFromText(const QString& text) {
    if (!isNumericText(text)) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

double valueOfText(const QString& text) { return numberFromText(text).value_or(0.0); }

QString shortestText(double value) {
    if (value == 0) value = 0;  // -0 is written as 0
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    return fromChars(buffer, result.ptr);
}

QString indataNumberText(double value) {
    if (value == 0) value = 0;  // -0 is not negative
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    const QString digits = fromChars(buffer, result.ptr);
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

}  // namespace shoalrun

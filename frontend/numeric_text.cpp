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

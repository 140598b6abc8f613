// Sizes and positions of the windows are designed in twips (1440 per inch)
// and converted to pixels at the screen's logical resolution.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <cmath>

namespace shoalrun {

inline double logicalDpiX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

inline double logicalDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

inline int twipsToPixelsX(int twips) {
    return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0));
}

inline int twipsToPixelsY(int twips) {
    return static_cast<int>(std::lround(twips * logicalDpiY() / 1440.0));
}

// A rectangle given as left, top, width and height in twips.
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                 twipsToPixelsY(height));
}

}  // namespace shoalrun

/*
 * Paints the program's picture in code, on a square of 64 by 64 units that is scaled to the size
 * asked for. Later shapes cover earlier ones, so the order is water, wave, bed, arrow. programIcon
 * draws the picture anew for each of its sizes.
 */
#include "icon.h"

#include <QPainter>
#include <QPainterPath>

namespace shoalrun {

QPixmap programPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);

    // Water column.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3a, 0x7c, 0xb8));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);

    // Wave at the surface.
    QPainterPath wave;
    wave.moveTo(2, 18);
    // Three arches of 20 units span x from 2 to 62, the width of the water.
    for (int i = 0; i < 3; ++i) {
        const double x = 2 + i * 20;
        wave.cubicTo(x + 5, 8, x + 15, 8, x + 20, 18);
    }
    painter.setPen(QPen(QColor(0xf2, 0xf8, 0xff), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);

    // Rippled sand bed.
    QPainterPath bed;
    bed.moveTo(2, 48);
    for (int i = 0; i < 4; ++i) {
        const double x = 2 + i * 15;
        // The control point lies past the middle of the 15 units, which makes each ripple lean to
        // the right, the way the arrow points.
        bed.quadTo(x + 10, 40, x + 15, 48);
    }
    bed.lineTo(62, 54);
    bed.quadTo(62, 62, 54, 62);
    bed.lineTo(10, 62);
    bed.quadTo(2, 62, 2, 54);
    bed.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe0, 0xbc, 0x70));
    painter.drawPath(bed);

    // Direction of net transport.
    painter.setPen(QPen(QColor(0xff, 0xe0, 0x40), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(14, 31), QPointF(46, 31));
    painter.setBrush(QColor(0xff, 0xe0, 0x40));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(50, 31), QPointF(41, 25), QPointF(41, 37)}));
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(programPixmap(size));
    return icon;
}

}  // namespace shoalrun

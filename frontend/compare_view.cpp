/*
 * Runs one sea through the transport methods 1 to 6 and shows the results beside each other.
 * compareMethods fills a MethodComparison with the computed rates and, for the other methods, the
 * reasons they are left out. Compare_view::showComparison keeps a copy, passes it to the chart and
 * fills the table. The chart works out its axis when it is given the numbers and reads that axis
 * when it paints. The CSV export writes the copy kept by the view, so the file holds the
 * comparison on display.
 */
#include "compare_view.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "messages.h"
#include "numeric_text.h"
#include "output_form.h"
#include "run_rows.h"
#include "shoalrun/compute.h"
#include "summary.h"

namespace shoalrun {

namespace {

const QColor kBar(70, 110, 160);
const QColor kBarOutside(200, 140, 60);
const QColor kYardstick(180, 30, 30);

// Empty when there is no yardstick to divide by; this form of the test catches NaN as well as 0. A
// rate of 0.03 against a yardstick of 0.02 gives 1.5.
QString ratioText(const MethodComparison& c, const MethodRate& m) {
    if (!c.yardstickPresent || !(c.yardstick > 0)) return QString();
    return threeDigits(m.result.mass_rate / c.yardstick);
}

}  // namespace

// Runs the methods on copies of the input, so c.input keeps the method as entered. A method that
// fails does not stop the ones after it.
MethodComparison compareMethods(const RunInput& input) {
    MethodComparison c;
    c.input = input;
    for (int method = 1; method <= 6; ++method) {
        RunInput sea = input;
        sea.method = method;
        MethodRate m;
        m.method = method;
        m.result = compute(sea);
        if (m.result.status != RunStatus::Computed) {
            // simplified() folds line breaks in the message into spaces, as the reasons are later
            // joined in one label. The continue keeps the method out of rates, so the rows there
            // all have the status Computed.
            c.skipped.append(QStringLiteral("%1: %2").arg(methodName(method),
                                                          QString::fromStdString(m.result.message).simplified()));
            continue;
        }
        m.outsideGrainRange = m.result.hasWarning("grain_size_outside_range");
        const Yardstick y = yardstickOf(m.result);
        // The first computed method that has a yardstick sets it for the whole comparison; later
        // ones do not replace it.
        if (y.present && !c.yardstickPresent) {
            c.yardstickPresent = true;
            c.yardstick = y.rate;
        }
        c.rates.append(m);
    }
    c.skipped.append(QStringLiteral("%1: it needs the parameters of the file COHESIVE").arg(methodName(7)));
    return c;
}

QByteArray comparisonCsv(const MethodComparison& c) {
    QByteArray text = "method,method_name,status,mass_rate,direction,tonnes_per_metre_day,"
                      "outside_grain_range,rate_to_reference\n";
    // A value a method does not give (the direction of a rate of 0): an empty cell.
    const auto cell = [](double v) { return std::isnan(v) ? QString() : fullPrecisionText(v); };
    for (const MethodRate& m : c.rates) {
        const QString ratio = c.yardstickPresent && c.yardstick > 0
                                  ? cell(m.result.mass_rate / c.yardstick)
                                  : QString();
        // The first arg fills %1; the second call fills %2 to %8 in one pass, so a percent sign
        // inside a value is not taken for a place marker. section() keeps what follows the first
        // space of the method name.
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8\n")
                    .arg(m.method)
                    .arg(methodName(m.method).section(QLatin1Char(' '), 1),
                         QString::fromLatin1(statusName(m.result.status)), cell(m.result.mass_rate),
                         cell(m.result.direction), cell(tonnesPerMetreDay(m.result.mass_rate)),
                         m.outsideGrainRange ? QStringLiteral("true") : QStringLiteral("false"), ratio)
                    .toUtf8();
    }
    return text;
}

Compare_chart::Compare_chart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(300, 180);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void Compare_chart::setComparison(const MethodComparison& comparison) {
    comparison_ = comparison;
    // Whole decades round every positive rate and the yardstick.
    double lo = HUGE_VAL, hi = 0;
    // A log axis has no place for 0, negative, NaN or infinite values, so they do not widen it.
    const auto take = [&](double v) {
        if (v > 0 && std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    for (const MethodRate& m : comparison_.rates) take(m.result.mass_rate);
    if (comparison_.yardstickPresent) take(comparison_.yardstick);
    // hi is still 0 when no value was positive; lo is then infinite and of no use, so a fixed axis
    // stands in.
    if (hi <= 0) {
        low_ = 1e-6;
        high_ = 1;
    } else {
        // Rates of 0.0003 and 0.02 have logarithms of about -3.5 and -1.7, which round outwards to
        // -4 and -1: an axis from 0.0001 to 0.1.
        low_ = std::pow(10.0, std::floor(std::log10(lo)));
        high_ = std::pow(10.0, std::ceil(std::log10(hi)));
        // When the values are all one exact power of ten, both ends fall on it. The axis must span
        // at least one decade, because paintEvent divides by the number of decades.
        if (high_ <= low_) high_ = low_ * 10;
    }
    update();
}

void Compare_chart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = fontMetrics();
    const int left = fm.horizontalAdvance(QStringLiteral("1e-10 ")) + 8;
    // Room for the title above and for method names of up to three lines below.
    const QRect plot(left, fm.height() + 6, width() - left - 10, height() - 4 * fm.height() - 16);
    if (plot.width() < 20 || plot.height() < 20) return;
    painter.drawText(QRect(0, 0, width(), fm.height() + 4), Qt::AlignCenter,
                     QStringLiteral("Net mass rate by method (kg/s/m, log scale)"));
    const double decades = std::log10(high_ / low_);
    // Maps a positive rate to a height, with low_ on the bottom edge. On an axis from 0.0001 to
    // 0.1, three decades, a rate of 0.01 lies two thirds of the way up.
    const auto yOf = [&](double v) {
        return plot.bottom() - plot.height() * std::log10(v / low_) / decades;
    };
    painter.setPen(QColor(200, 200, 200));
    // Repeated multiplication by 10 gathers rounding error, so the limit has a small margin;
    // without it the line of the highest decade could be left out.
    for (double v = low_; v <= high_ * 1.0001; v *= 10) {
        const int y = static_cast<int>(std::lround(yOf(v)));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, y - fm.height() / 2, left - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(v, 'g', 1));
        painter.setPen(QColor(200, 200, 200));
    }
    painter.setPen(Qt::black);
    painter.drawRect(plot);
    const int n = static_cast<int>(comparison_.rates.size());
    // Must come before the division by n below.
    if (n == 0) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No method computes this sea."));
        return;
    }
    const double slot = static_cast<double>(plot.width()) / n;
    for (int i = 0; i < n; ++i) {
        const MethodRate& m = comparison_.rates[i];
        const QRectF labelRect(plot.left() + i * slot, plot.bottom() + 2, slot, 3 * fm.height() + 4);
        QString label = methodName(m.method);
        if (m.outsideGrainRange) label += QStringLiteral(" *");
        painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
        const double v = m.result.mass_rate;
        // A rate without a logarithm gets the text 0 at the foot of its slot instead of a bar.
        // Written this way round, the test takes in NaN too.
        if (!(v > 0)) {
            painter.drawText(QRectF(plot.left() + i * slot, plot.bottom() - fm.height() - 2, slot, fm.height()),
                             Qt::AlignCenter, QStringLiteral("0"));
            continue;
        }
        // QRect::bottom() is one pixel less than top plus height, so a rate equal to high_ maps to
        // one pixel above the plot; the maximum holds the bar inside the frame.
        const double top = std::max<double>(plot.top(), yOf(v));
        const QRectF bar(plot.left() + i * slot + slot * 0.2, top, slot * 0.6, plot.bottom() - top);
        painter.fillRect(bar, m.outsideGrainRange ? kBarOutside : kBar);
        if (m.outsideGrainRange) {
            // The dashed pen would otherwise carry over to the labels of the next methods.
            painter.save();
            painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
            painter.drawRect(bar);
            painter.restore();
        }
    }
    // Drawn last so that the line crosses over the bars. The test for a positive value keeps 0
    // away from the logarithm in yOf.
    if (comparison_.yardstickPresent && comparison_.yardstick > 0) {
        const double y = yOf(comparison_.yardstick);
        painter.setPen(QPen(kYardstick, 2, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.drawText(QPointF(plot.left() + 4, y - 3), QStringLiteral("yardstick"));
    }
}

Compare_view::Compare_view(QWidget* parent) : QWidget(parent) {
    l_heading = new QLabel(QStringLiteral("Press \"Compare methods\" to compute the inputs of the form with "
                                          "every method."),
                           this);
    l_heading->setWordWrap(true);
    chart = new Compare_chart(this);
    t_methods = new QTableWidget(0, 6, this);
    t_methods->setHorizontalHeaderLabels({QStringLiteral("Method"), QStringLiteral("Net rate (kg/s/m)"),
                                          QStringLiteral("Towards (\u00b0 true)"), QStringLiteral("t/m/day"),
                                          QStringLiteral("\u00d7 yardstick"), QStringLiteral("Grain size")});
    t_methods->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t_methods->verticalHeader()->hide();
    t_methods->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    b_exportCsv = new QPushButton(QStringLiteral("&Export comparison CSV\u2026"), this);
    b_exportCsv->setEnabled(false);
    connect(b_exportCsv, &QPushButton::clicked, this, &Compare_view::b_exportCsv_Click);
    l_skipped = new QLabel(this);
    l_skipped->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(l_heading);
    layout->addWidget(chart, 3);
    layout->addWidget(t_methods, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(l_skipped, 1);
    row->addWidget(b_exportCsv);
    layout->addLayout(row);
}

void Compare_view::showComparison(const MethodComparison& c) {
    comparison_ = c;
    // The grain size is held in metres and shown in millimetres, 0.0002 as 0.2; 15 digits hide the
    // binary rounding that the product can bring in.
    l_heading->setText(QStringLiteral("Depth %1 m, current %2 m/s at %3 m towards %4\u00b0, waves Hs %5 m, "
                                      "Tp %6 s towards %7\u00b0, grain size %8 mm. * marks a method outside "
                                      "the grain sizes it was made for.")
                           .arg(shortestText(c.input.depth), shortestText(c.input.current_speed),
                                shortestText(c.input.current_height), shortestText(c.input.current_direction),
                                shortestText(c.input.wave_height), shortestText(c.input.wave_period),
                                shortestText(c.input.wave_direction),
                                QString::number(c.input.grain_size * 1000, 'g', 15)));
    chart->setComparison(c);
    t_methods->setRowCount(static_cast<int>(c.rates.size()));
    for (int i = 0; i < c.rates.size(); ++i) {
        const MethodRate& m = c.rates[i];
        // The order of the cells must match the header labels set in the constructor. The
        // direction is tested for NaN before lround, whose result for NaN is unspecified.
        const QStringList cells = {methodName(m.method), threeDigits(m.result.mass_rate),
                                   std::isnan(m.result.direction) ? QStringLiteral("\u2013")
                                                                  : QString::number(std::lround(m.result.direction)),
                                   threeDigits(tonnesPerMetreDay(m.result.mass_rate)), ratioText(c, m),
                                   m.outsideGrainRange ? QStringLiteral("outside its range") : QStringLiteral("in range")};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column >= 1 && column <= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            t_methods->setItem(i, column, item);
        }
    }
    l_skipped->setText(c.skipped.isEmpty() ? QString()
                                           : QStringLiteral("Not compared: ") + c.skipped.join(QStringLiteral("; ")));
    b_exportCsv->setEnabled(!c.rates.isEmpty());
}

void Compare_view::b_exportCsv_Click() {
    const QString path = choosePath(this, PathKind::SaveFile, QStringLiteral("Export comparison"),
                                    QDir::homePath() + QStringLiteral("/methods.csv"),
                                    QStringLiteral("CSV table (*.csv)"));
    if (path.isEmpty()) return;
    const QByteArray bytes = comparisonCsv(comparison_);
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(), so a
    // failed export leaves an earlier file as it was.
    QSaveFile file(path);
    // Flushed before the commit: a full disk may show only then.
    if (!(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
          file.commit())) {
        showError(this, QStringLiteral("The comparison could not be written to %1: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        file.cancelWriting();
    }
}

}  // namespace shoalrun

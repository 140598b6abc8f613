/*
 * Draws the shear velocity over one wave period against two thresholds, with the phases of
 * sediment motion shaded behind, or a message where there is no cycle. showCycle and showProblem
 * both begin with clear(), so the series are built anew and the two axes are reused. The order in
 * which series are added sets what lies on top: shading, thresholds, then the velocity. image()
 * and save() work from the picture that was last built.
 */
#include "cycle_chart.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace shoalrun {

namespace {

const QColor kBedloadShade(232, 160, 40, 80);
const QColor kSuspensionShade(40, 110, 220, 70);
const QColor kBedloadLine(190, 110, 0);
const QColor kSuspensionLine(20, 70, 190);

}  // namespace

Cycle_chart::Cycle_chart(QWidget* parent) : QWidget(parent) {
    // Made without a parent: the view takes ownership of the chart below, and the chart takes
    // ownership of the axes and series added to it.
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = chart_->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
    chart_->legend()->setFont(legendFont);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    QFont titleFont = chart_->titleFont();
    titleFont.setBold(true);
    chart_->setTitleFont(titleFont);
    timeAxis_ = new QValueAxis;
    timeAxis_->setTitleText(QStringLiteral("time after the wave crest (s)"));
    timeAxis_->setLabelFormat(QStringLiteral("%.3g"));
    shearAxis_ = new QValueAxis;
    shearAxis_->setTitleText(QStringLiteral("shear velocity u* (m/s)"));
    shearAxis_->setLabelFormat(QStringLiteral("%.3g"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(shearAxis_, Qt::AlignLeft);

    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(240, 160);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    note_->setObjectName(QStringLiteral("chartNote"));
    // A child of the view and not part of the layout, so that it floats over the chart;
    // placeProblem() has to position it by hand.
    problem_ = new QLabel(view_);
    problem_->setWordWrap(true);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setAlignment(Qt::AlignCenter);
    problem_->setObjectName(QStringLiteral("chartProblem"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(view_, 1);
    layout->addWidget(note_);
    // Uses the view, both labels and the axes, so it must come after they are made.
    showProblem(QStringLiteral("Wave cycle"), QStringLiteral("No calculation yet."));
}

void Cycle_chart::clear() {
    // removeAllSeries() deletes the series, so the pointers to them must be dropped with it.
    // Pointers handed out earlier by the accessors are dead after this as well.
    chart_->removeAllSeries();
    combined_ = bedloadThreshold_ = suspensionThreshold_ = nullptr;
    phaseAreas_.clear();
    spans_.clear();
    hasCycle_ = false;
}

void Cycle_chart::showProblem(const QString& title, const QString& reason) {
    clear();
    chart_->setTitle(title);
    timeAxis_->setRange(0, 1);
    shearAxis_->setRange(0, 1);
    timeAxis_->setVisible(false);
    shearAxis_->setVisible(false);
    // The reason stands in the empty chart; the line under it is not needed.
    note_->setText(reason);
    // Hidden but still filled, so noteText() gives the reason.
    note_->hide();
    problem_->setText(reason);
    problem_->show();
    placeProblem();
}

void Cycle_chart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeProblem();
}

void Cycle_chart::placeProblem() {
    const QRect area = view_->rect();
    const int width = area.width() * 4 / 5;
    const int height = problem_->heightForWidth(width);
    problem_->setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                          width, height);
}

// timeMax is only written. shearMax is read first: a positive value fixes the top of the axis, and
// 0 or less asks for one that fits. Either way it then receives the top drawn, so passing the same
// variable again repeats the axis.
void Cycle_chart::showCycle(const CycleRun& run, const QString& title, double* timeMax,
                            double* shearMax) {
    clear();
    problem_->hide();
    note_->show();
    chart_->setTitle(title);
    // Without a period there is no time scale; the lines then run over a nominal width of 1, the
    // same as phaseSpans uses, and the time axis is hidden.
    const bool steady = run.period <= 0;
    const double end = steady ? 1.0 : run.period;

    // The thresholds count too, so both lines fit even when the velocity stays below them. A
    // highest value of 0.04 gives 0.046 with the headroom of 15 percent; if all are 0, the small
    // constant keeps the axis from having no height.
    double top = std::max(run.thresholdBedload, run.thresholdSuspension);
    for (const CycleSampleRow& s : run.samples) top = std::max(top, s.ustarCombined);
    top = top > 0 ? top * 1.15 : 1e-3;
    const bool fixed = shearMax && *shearMax > 0;
    if (fixed) top = *shearMax;

    // The phases first, so that the lines are drawn over them.
    spans_ = phaseSpans(run);
    bool bedloadNamed = false, suspensionNamed = false;
    for (const PhaseSpan& span : spans_) {
        // Rest is left unshaded, and a span of no length, which phaseSpans can return, would add
        // nothing but a legend entry.
        if (span.phase == CyclePhaseKind::None || span.end <= span.start) continue;
        const bool bedload = span.phase == CyclePhaseKind::Bedload;
        auto* upper = new QLineSeries;
        upper->append(span.start, top);
        upper->append(span.end, top);
        auto* lower = new QLineSeries;
        lower->append(span.start, 0);
        lower->append(span.end, 0);
        auto* area = new QAreaSeries(upper, lower);
        area->setName(bedload ? QStringLiteral("bedload only") : QStringLiteral("suspension"));
        area->setColor(bedload ? kBedloadShade : kSuspensionShade);
        area->setBorderColor(Qt::transparent);
        chart_->addSeries(area);
        // A series can be attached to an axis only once it is in the chart, so addSeries() comes
        // first here and for the lines below.
        area->attachAxis(timeAxis_);
        area->attachAxis(shearAxis_);
        bool& named = bedload ? bedloadNamed : suspensionNamed;
        // A phase can occur several times in a period but is named once in the legend: the marker
        // of its first area stays and those of later ones are hidden. The markers exist only after
        // addSeries().
        for (QLegendMarker* marker : chart_->legend()->markers(area)) marker->setVisible(!named);
        named = true;
        phaseAreas_.append(area);
    }

    const auto threshold = [&](double value, const QString& name, const QColor& color) {
        auto* line = new QLineSeries;
        line->setName(name);
        line->append(0, value);
        line->append(end, value);
        QPen pen(color);
        pen.setWidthF(1.5);
        pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        chart_->addSeries(line);
        line->attachAxis(timeAxis_);
        line->attachAxis(shearAxis_);
        return line;
    };
    bedloadThreshold_ = threshold(run.thresholdBedload, QStringLiteral("USTCR (bedload)"),
                                  kBedloadLine);
    suspensionThreshold_ = threshold(run.thresholdSuspension,
                                     QStringLiteral("USTCRS (suspension)"), kSuspensionLine);

    combined_ = new QLineSeries;
    combined_->setName(QStringLiteral("u* combined"));
    if (steady) {
        // A current alone: the same shear velocity at every instant.
        const double value = run.samples.isEmpty() ? 0.0 : run.samples.first().ustarCombined;
        combined_->append(0, value);
        combined_->append(end, value);
    } else {
        for (const CycleSampleRow& s : run.samples) combined_->append(s.time, s.ustarCombined);
    }
    QPen pen(Qt::black);
    pen.setWidthF(2);
    combined_->setPen(pen);
    chart_->addSeries(combined_);
    combined_->attachAxis(timeAxis_);
    combined_->attachAxis(shearAxis_);

    timeAxis_->setRange(0, end);
    shearAxis_->setRange(0, top);
    // A given maximum is not rounded, so it comes back unchanged. A fitted one is rounded first
    // and read back after, so the caller gets the value really drawn.
    if (!fixed) shearAxis_->applyNiceNumbers();
    if (shearMax) *shearMax = shearAxis_->max();
    if (timeMax) *timeMax = timeAxis_->max();
    // The shading reaches the top of the axis as rounded.
    for (QAreaSeries* area : phaseAreas_) {
        // The upper line has the two points appended above, the start and end of the span. Their x
        // stays and their y moves from the unrounded top to the final one.
        const QList<QPointF> points = area->upperSeries()->points();
        area->upperSeries()->replace(
            {QPointF(points[0].x(), shearAxis_->max()), QPointF(points[1].x(), shearAxis_->max())});
    }
    // A current alone has no time scale to show.
    timeAxis_->setVisible(!steady);
    shearAxis_->setVisible(true);
    hasCycle_ = true;
    note_->setText(steady ? QStringLiteral("No wave motion at the bed (a current alone, or waves that do "
                                           "not reach it): the shear velocity does not change in time, so "
                                           "the line is flat (no wave cycle).")
                          : QStringLiteral("One wave period of %1 s from the wave crest; shaded where "
                                           "only bedload moves and where sediment is suspended.")
                                .arg(run.period));
}

QString Cycle_chart::noteText() const { return note_->text(); }
QString Cycle_chart::titleText() const { return chart_->title(); }

QImage Cycle_chart::image(const QSize& size, const QString& caption) const {
    const QSize chartSize = size.isValid() ? size : view_->size();
    if (caption.isEmpty() && chartSize == view_->size()) return view_->grab().toImage();
    QFont captionFont = font();
    // The caption keeps its size relative to the picture.
    const double scale = static_cast<double>(chartSize.width()) / std::max(1, view_->width());
    // A picture twice as wide as the view gets a caption font 1.8 times as large; a picture
    // narrower than the view keeps the normal font.
    captionFont.setPointSizeF(captionFont.pointSizeF() * std::max(1.0, scale * 0.9));
    const QFontMetrics metrics(captionFont);
    const int margin = metrics.height() / 2;
    const QRect captionRect =
        caption.isEmpty() ? QRect()
                          : metrics.boundingRect(QRect(margin, 0, chartSize.width() - 2 * margin, 10000),
                                                 Qt::TextWordWrap, caption);
    const int captionHeight = caption.isEmpty() ? 0 : captionRect.height() + 2 * margin;
    // The caption adds to the height asked for, so the chart itself keeps the whole of its size.
    QImage picture(chartSize.width(), chartSize.height() + captionHeight, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // render() keeps the proportions of the scene, so a size of another shape leaves white margins
    // rather than a stretched chart.
    view_->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(chartSize)), view_->sceneRect());
    if (!caption.isEmpty()) {
        painter.setFont(captionFont);
        painter.setPen(Qt::black);
        painter.drawText(QRect(margin, chartSize.height() + margin, chartSize.width() - 2 * margin,
                               captionRect.height()),
                         Qt::TextWordWrap, caption);
    }
    painter.end();
    return picture;
}

bool Cycle_chart::save(const QString& path, QString* error, const QSize& size, const QString& caption) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        const QSize chartSize = size.isValid() ? size : view_->size();
        const QFontMetrics metrics(font());
        const int captionHeight = caption.isEmpty() ? 0 : 4 * metrics.height();
        const QSize whole(chartSize.width(), chartSize.height() + captionHeight);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(whole);
        generator.setViewBox(QRect(QPoint(0, 0), whole));
        generator.setTitle(chart_->title());
        generator.setDescription(caption.isEmpty() ? note_->text() : caption);
        QPainter painter(&generator);
        view_->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(chartSize)), view_->sceneRect());
        if (!caption.isEmpty())
            painter.drawText(QRect(metrics.height() / 2, chartSize.height(), chartSize.width() - metrics.height(),
                                   captionHeight),
                             Qt::TextWordWrap | Qt::AlignVCenter, caption);
        // The generator writes its document when painting ends, so bytes is incomplete until then.
        painter.end();
    } else {
        image(size, caption).save(&buffer, "PNG");
    }
    // Written beside the target and then put in its place, so that a write
    // that fails leaves an existing file as it was.
    QSaveFile file(path);
    // The chain stops at the first failure, so commit() is reached only after the whole picture
    // was written and flushed. Empty bytes mean that the drawing itself produced nothing.
    const bool written = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!written) {
        if (error)
            *error = QStringLiteral("The chart could not be written to %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              bytes.isEmpty() ? QStringLiteral("no picture") : file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace shoalrun

// Cycle_chart: the wave cycle of one run as a picture. Over one wave period it
// draws the instantaneous combined skin-friction shear velocity, the bedload
// and suspension thresholds as horizontal lines, and shades the bedload-only
// and suspension phases; a line of text under it says what the picture shows
// or why there is none.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "cycle_data.h"

class QLabel;
class QAreaSeries;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace shoalrun {

class Cycle_chart : public QWidget {
    Q_OBJECT

public:
    explicit Cycle_chart(QWidget* parent = nullptr);

    // Draws the cycle of a run; `title` names the run, its method and its
    // friction method. With `axes` given, its ranges are used where they are
    // fixed, and set to the ranges drawn where they are not, so that a run
    // keeps its axes each time it is shown.
    void showCycle(const CycleRun& run, const QString& title, double* timeMax = nullptr,
                   double* shearMax = nullptr);
    // No picture: the title and the reason instead.
    void showProblem(const QString& title, const QString& reason);

    bool hasCycle() const { return hasCycle_; }
    QString noteText() const;
    QString titleText() const;

    // The drawn parts, for whoever needs the numbers behind the picture.
    QLineSeries* combinedSeries() const { return combined_; }
    QLineSeries* bedloadThresholdSeries() const { return bedloadThreshold_; }
    QLineSeries* suspensionThresholdSeries() const { return suspensionThreshold_; }
    const QList<QAreaSeries*>& phaseAreas() const { return phaseAreas_; }
    const QList<PhaseSpan>& spans() const { return spans_; }
    QValueAxis* timeAxis() const { return timeAxis_; }
    QValueAxis* shearAxis() const { return shearAxis_; }
    QChartView* view() const { return view_; }

    // The chart as it is drawn, with its title and legend, at `size` (the
    // size on screen where none is given), with `caption` written under it.
    QImage image(const QSize& size = QSize(), const QString& caption = QString()) const;
    // Writes the chart to `path`: SVG for a name ending in .svg, PNG
    // otherwise, at `size` (the size on screen where none is given) with the
    // caption under the chart. False, with the reason in *error, when it
    // cannot be written.
    bool save(const QString& path, QString* error, const QSize& size = QSize(),
              const QString& caption = QString()) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clear();
    void placeProblem();

    QChart* chart_;
    QChartView* view_;
    QLabel* note_;
    QLabel* problem_;  // the reason, in the middle of an empty chart
    QValueAxis* timeAxis_;
    QValueAxis* shearAxis_;
    QLineSeries* combined_ = nullptr;
    QLineSeries* bedloadThreshold_ = nullptr;
    QLineSeries* suspensionThreshold_ = nullptr;
    QList<QAreaSeries*> phaseAreas_;
    QList<PhaseSpan> spans_;
    bool hasCycle_ = false;
};

}  // namespace shoalrun

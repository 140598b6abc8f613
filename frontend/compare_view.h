// Compare_view: one sea computed with every transport method that applies,
// side by side: a bar chart of the net rates on a log scale with the
// yardstick as a line and the methods outside their grain-size range
// marked, and the same numbers as a small table that can be saved as CSV.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "shoalrun/run.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace shoalrun {

// One method's run of the compared sea.
struct MethodRate {
    int method = 1;
    RunResult result;
    bool outsideGrainRange = false;  // the model's grain-size warning was given
};

struct MethodComparison {
    RunInput input;                // the sea (method as entered; each row sets its own)
    QList<MethodRate> rates;       // methods 1 to 6 that the model computes for this sea
    QStringList skipped;           // methods left out, each with the reason
    bool yardstickPresent = false;
    double yardstick = 0;          // the reference rate (kg/s/m when present)
};

// Computes the sea with each of the methods 1 to 6 (the cohesive method 7
// takes parameters of its own and is left out) through the library.
MethodComparison compareMethods(const RunInput& input);

// The comparison as CSV: method number and name, status, mass rate (kg/s/m),
// direction (degrees true), tonnes per metre per day, outside grain range,
// ratio to the yardstick.
QByteArray comparisonCsv(const MethodComparison& comparison);

// The bar chart (drawn here, from the numbers only).
class Compare_chart : public QWidget {
    Q_OBJECT
public:
    explicit Compare_chart(QWidget* parent = nullptr);
    void setComparison(const MethodComparison& comparison);
    // The decades of the log axis drawn, lowest and highest (kg/s/m).
    double axisLow() const { return low_; }
    double axisHigh() const { return high_; }
    QSize sizeHint() const override { return {480, 280}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MethodComparison comparison_;
    double low_ = 1e-6, high_ = 1;
};

class Compare_view : public QWidget {
    Q_OBJECT
public:
    explicit Compare_view(QWidget* parent = nullptr);
    void showComparison(const MethodComparison& comparison);
    const MethodComparison& comparison() const { return comparison_; }
    void b_exportCsv_Click();

    QLabel* l_heading;
    Compare_chart* chart;
    QTableWidget* t_methods;
    QPushButton* b_exportCsv;
    QLabel* l_skipped;

private:
    MethodComparison comparison_;
};

}  // namespace shoalrun

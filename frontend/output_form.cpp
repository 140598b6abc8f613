/*
 * Builds the output side of the front end: a summary in words, tabs for wave cycle, report, table
 * and method comparison, and a table of runs. Runs sit in runs_ oldest first while the runs table
 * has the newest on top, so index and row convert by size - 1 - row. addRun() and a click both
 * lead to showRun(), which fills reportText_, slots_ and shownRun_ before showResults() and
 * showChartOf() draw from the run. selecting_ is raised while the code itself changes the runs
 * table, so that onRunSelected() ignores those changes. The free functions supply the display
 * texts and touch no widget.
 */
#include "output_form.h"

#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>

#include "compare_view.h"
#include "cycle_chart.h"
#include "messages.h"
#include "numeric_text.h"
#include "run_rows.h"
#include "summary.h"

namespace shoalrun {

namespace {

// Stands for a value that a run does not have. It must not be an empty text: runTableCells() takes
// an empty rate to mean that there are no results at all.
const QString kDash = QStringLiteral("\u2013");

// The picture sizes "Save chart…" offers; the first is the chart's size on
// screen, the last an SVG drawing.
const QSize kPictureSizes[] = {QSize(), QSize(1600, 1000), QSize(3200, 2000)};

}  // namespace

// Takes off the margin of a report line. The seven blanks must be tested first, because such a
// line also starts with three. A line with four blanks loses three and keeps one; a line with
// fewer than three stays whole.
QString reduceReportLine(const QString& line) {
    if (line.startsWith(QStringLiteral("       "))) return line.mid(7);
    if (line.startsWith(QStringLiteral("   "))) return line.mid(3);
    return line;
}

// Turns an upper-case name into the mixed-case form that tableNameInfo() and zeroReason() compare
// with: "USTCWS" becomes "U*cws" and "Z0C" becomes "Zoc". The first two rules go by the start of
// the name, the others need the whole name, and a name that fits none is returned as it is.
QString displayName(const QString& name) {
    if (name.startsWith(QStringLiteral("UST"))) return QStringLiteral("U*") + name.mid(3).toLower();
    if (name.startsWith(QLatin1Char('Q'))) return QStringLiteral("Q") + name.mid(1).toLower();
    if (name == QStringLiteral("UB")) return QStringLiteral("Ub");
    if (name == QStringLiteral("AB")) return QStringLiteral("Ab");
    if (name == QStringLiteral("FCWS")) return QStringLiteral("Fcws");
    if (name == QStringLiteral("Z0")) return QStringLiteral("Zo");
    if (name == QStringLiteral("Z0C")) return QStringLiteral("Zoc");
    return name;
}

// Joins the entries as lines of a name padded to six characters and its value. Entry 0 is no
// entry, so count is one more than the number of lines: a count of 3 gives two lines, and a count
// of 0 or 1 gives an empty text.
QString tableBoxText(const TableSlot& slot) {
    QStringList lines;
    for (int j = 1; j < slot.count; ++j)
        lines.append(slot.names[j].leftJustified(6, QLatin1Char(' ')) + slot.values[j]);
    return lines.join(QStringLiteral("\r\n"));
}


// Looks up the meaning and unit by the display form of the name, so "USTCWS" finds nothing while
// "U*cws" does. The whole name must match, which keeps "U*cs" and "U*cs1" apart.
TableName tableNameInfo(const QString& name) {
    static const struct {
        const char* name;
        const char* meaning;
        const char* unit;
    } rows[] = {
        {"Fcws", "combined wave-current friction factor", "-"},
        {"U*cs1", "Sternberg current shear velocity, \u221a0.003\u00b7U100", "m/s"},
        {"U*cs", "skin-friction current shear velocity", "m/s"},
        {"U*ws", "skin-friction wave shear velocity", "m/s"},
        {"U*cws", "skin-friction combined wave-current shear velocity", "m/s"},
        {"U*cwsm", "skin-friction combined shear velocity by Grant and Madsen", "m/s"},
        {"U*cw", "total-roughness combined wave-current shear velocity", "m/s"},
        {"SEDM", "net sediment transport rate by mass", "kg/s/m"},
        {"SEDIR", "direction the net transport goes towards", "\u00b0 true"},
    };
    // The names are plain ASCII and can be compared as Latin-1, but meanings and units hold
    // characters such as the root and degree signs and so are read as UTF-8.
    for (const auto& row : rows)
        if (name == QLatin1String(row.name))
            return {QString::fromUtf8(row.meaning), QString::fromUtf8(row.unit)};
    // An unknown name gives empty texts, and its row in the table then has blank Unit and Meaning
    // cells.
    return {};
}

// Explains why a table value is 0, from what was entered and what the model found. The tests run
// from the general to the particular and the first that fits wins; an empty answer means that
// there is no special reason and the 0 is shown as a number.
QString zeroReason(const QString& name, const RunInput& input, const RunResult& r) {
    if (r.status != RunStatus::Computed) return QStringLiteral("The run was not computed.");
    // Waves count as present by their motion at the bed, not by the height entered: a height of 1
    // m with an orbital velocity of 0 gives "No wave reaches the bed", and a height of 0 gives "No
    // waves were entered".
    const bool waves = r.orbital_velocity > 0;
    const bool current = input.current_speed > 0;
    const bool wavePart = name == QStringLiteral("U*ws") || name == QStringLiteral("U*cwsm");
    const bool combined = name == QStringLiteral("U*cws") || name == QStringLiteral("U*cw") ||
                          name == QStringLiteral("U*cwsm");
    const bool currentPart = name == QStringLiteral("U*cs") || name == QStringLiteral("U*cs1");
    if (!waves && (wavePart || combined))
        return input.wave_height > 0 ? QStringLiteral("No wave reaches the bed at this depth and period.")
                                     : QStringLiteral("No waves were entered.");
    if (!current && currentPart) return QStringLiteral("No current was entered.");
    // Reached only with a current, since the line above has already answered for a run without
    // one.
    if (!waves && name == QStringLiteral("U*cs"))
        return QStringLiteral("With a current alone the model gives the current's shear velocity as U*cs1 "
                              "(Sternberg) only.");
    if (name == QStringLiteral("U*cw")) {
        // The total roughness (grains and ripples) enters only the Grant and
        // Madsen friction of a rippled bed.
        if (input.friction == 2)
            return QStringLiteral("The Smith friction does not compute the total-roughness combined shear "
                                  "velocity.");
        // Written as a negated comparison so that a NaN roughness is also treated as a flat bed.
        if (!(input.roughness_height > 0))
            return QStringLiteral("The total-roughness combined shear velocity is computed for a rippled bed "
                                  "only (a ripple height above 0); on a flat bed the skin-friction one, "
                                  "U*cws, is the whole.");
    }
    return QString();
}

// Names a transport method with its number in front, as in "4 Yalin". The empty entry 0 makes the
// method number the index, so a new method needs both its name in place and a wider range test
// below.
QString methodName(int method) {
    static const char* const names[8] = {"",           "Engelund-Hansen", "Einstein-Brown",
                                         "Bagnold",    "Yalin",           "Ackers-White",
                                         "Smith suspended load", "cohesive"};
    // Keeps the index inside the array: a number outside 1 to 7 is shown as, for example, "method
    // 9".
    if (method < 1 || method > 7) return QStringLiteral("method %1").arg(method);
    return QStringLiteral("%1 %2").arg(method).arg(QLatin1String(names[method]));
}

QString frictionName(int frictionMethod) {
    if (frictionMethod == 1) return QStringLiteral("1 Grant and Madsen");
    if (frictionMethod == 2) return QStringLiteral("2 Smith");
    return QStringLiteral("friction method %1").arg(frictionMethod);
}

// The order here is shared with runTableCells(), which must return its texts in the same sequence,
// and with insertRow(), which relies on Warnings being column 12, on Method and Friction being 1
// and 2, and on Session and Note being the last two.
QStringList runTableColumns() {
    // The results come before the directions and the fraction, so that they
    // can be compared without scrolling.
    return {QStringLiteral("Run"),           QStringLiteral("Method"),
            QStringLiteral("Friction"),      QStringLiteral("d (m)"),
            QStringLiteral("U (m/s)"),       QStringLiteral("Hs (m)"),
            QStringLiteral("Tp (s)"),        QStringLiteral("D50 (mm)"),
            QStringLiteral("SEDM (kg/s/m)"), QStringLiteral("SEDIR (\u00b0)"),
            QStringLiteral("bedload only %"), QStringLiteral("suspension %"),
            QStringLiteral("Warnings"),      QStringLiteral("DIR (\u00b0)"),
            QStringLiteral("WDIR (\u00b0)"),  QStringLiteral("F"),
            QStringLiteral("Session"),       QStringLiteral("Note")};
}

QStringList runTableCells(const RunRecord& run) {
    const auto value = [&run](int box) { return shortestText(boxValue(run.input, box)); };
    QString sedm, sedir, bedload, suspension;
    QStringList warnings;
    if (run.library.computed) {
        const RunResult& r = run.library.cycle.result;
        // The warnings are collected before the status is tested, so a run that was rejected still
        // lists its codes, with blanks in place of underscores.
        for (const Warning& w : r.warnings) warnings.append(QString::fromStdString(w.code).replace(QLatin1Char('_'), QLatin1Char(' ')));
        if (r.status == RunStatus::Computed) {
            // A value the run does not have (no direction of a rate of 0, no
            // phases of the cohesive method): a dash.
            const auto shown = [](double v, const QString& text) { return std::isnan(v) ? kDash : text; };
            sedm = shown(r.mass_rate, QString::number(r.mass_rate, 'g', 4));
            // NaN is tested before rounding because lround has no defined result for it. A
            // direction of 44.6 is shown as 45.
            sedir = std::isnan(r.direction) ? kDash : QString::number(std::lround(r.direction));
            bedload = shown(r.percent_bedload, QString::number(r.percent_bedload, 'f', 2));
            suspension = shown(r.percent_suspension, QString::number(r.percent_suspension, 'f', 2));
        }
    }
    QString note = run.outcomeNote;
    // An outcome note already set takes precedence. Otherwise a note is made only when OUTDATA was
    // read and no rate was found; a dash counts as a rate here, so a computed run without one gets
    // no such note.
    if (note.isEmpty() && run.outdataRead && sedm.isEmpty())
        note = run.library.problem.isEmpty() ? QStringLiteral("no results: see the report") : run.library.problem;
    // An empty session marks a run of the present session, which is shown as "this one".
    return {QString::number(run.runNumber),
            methodName(run.method),
            frictionName(run.frictionMethod),
            value(1),
            value(2),
            value(5),
            value(6),
            value(8),
            sedm,
            sedir,
            bedload,
            suspension,
            warnings.join(QStringLiteral(", ")),
            value(4),
            value(7),
            value(12),
            run.session.isEmpty() ? QStringLiteral("this one") : run.session,
            note};
}

// Writes the inputs and the net rate as the text that goes under a saved chart. Most values are
// taken from the input the library read, so the caption describes the run that the curve was
// computed from.
QString chartCaption(const RunRecord& run) {
    const RunInput& in = run.library.input;
    // The arguments are filled in three steps: the run number takes %1, the eight texts of the
    // second call take %2 to %9 in one pass, and the last call takes %10. A value added in the
    // middle shifts all the numbers after it.
    QString caption = QStringLiteral("Run %1, %2, friction %3: depth %4 m; current %5 m/s at %6 m above the "
                                     "bed towards %7\u00b0 true; waves Hs %8 m, Tp %9 s towards %10\u00b0 true; ")
                          .arg(run.runNumber)
                          .arg(methodName(run.method), frictionName(run.frictionMethod), shortestText(in.depth),
                               shortestText(in.current_speed), shortestText(in.current_height),
                               shortestText(in.current_direction), shortestText(in.wave_height),
                               shortestText(in.wave_period))
                          .arg(shortestText(in.wave_direction));
    caption += QStringLiteral("grain size %1 mm, roughness %2 m, fraction %3, densities %4 and %5 kg/m\u00b3.")
                   .arg(shortestText(boxValue(run.input, 8)), shortestText(in.roughness_height), shortestText(in.fraction),
                        shortestText(in.sediment_density), shortestText(in.water_density));
    if (run.library.computed && run.library.cycle.result.status == RunStatus::Computed) {
        const RunResult& r = run.library.cycle.result;
        // A net rate of 0 has no direction, so the part with "towards" is left out when the
        // direction is not finite, which also keeps lround away from NaN.
        if (std::isfinite(r.direction))
            caption += QStringLiteral(" Net rate %1 kg/s/m towards %2\u00b0 true.")
                           .arg(threeDigits(r.mass_rate))
                           .arg(std::lround(r.direction));
        else
            caption += QStringLiteral(" Net rate %1 kg/s/m.").arg(threeDigits(r.mass_rate));
    }
    return caption;
}

// Creates all the widgets, connects them and lays them out in one vertical splitter of summary,
// tabs and runs. The widgets have Qt parents, which delete them, so the class needs no clean-up of
// its own for them.
Output_form::Output_form(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Shoalrun Output"));

    t_summary = new QTextBrowser(this);
    t_summary->setObjectName(QStringLiteral("t_summary"));
    t_summary->setOpenExternalLinks(true);
    t_summary->setHtml(QStringLiteral("<p>Fill in the form and press <b>Start calculation</b>: the answer "
                                      "for the site appears here in words, with the report, the table "
                                      "and the wave cycle below.</p>"));

    // Pages are numbered in the order they are added: wave cycle 0, report 1, table 2, comparison
    // 3. showComparison() opens its page by kCompareTab, so a page added or moved here affects
    // that constant.
    tabs = new QTabWidget(this);
    // The wave cycle.
    auto* cyclePage = new QWidget;
    chart = new Cycle_chart(cyclePage);
    b_saveChart = new QPushButton(QStringLiteral("Sa&ve chart\u2026"), cyclePage);
    b_exportChart = new QPushButton(QStringLiteral("&Export chart data\u2026"), cyclePage);
    b_saveChart->setToolTip(QStringLiteral("Saves the chart as a picture (screen size, 1600\u00d71000, "
                                           "3200\u00d72000) or an SVG drawing, with the run's inputs "
                                           "under it"));
    b_exportChart->setToolTip(QStringLiteral("Writes the samples of the wave cycle as a CSV table"));
    // There is nothing to save until a cycle is drawn; showChartOf() enables both buttons for a
    // run that has one.
    b_saveChart->setEnabled(false);
    b_exportChart->setEnabled(false);
    connect(b_saveChart, &QPushButton::clicked, this, &Output_form::b_saveChart_Click);
    connect(b_exportChart, &QPushButton::clicked, this, &Output_form::b_exportChart_Click);
    auto* chartButtons = new QHBoxLayout;
    chartButtons->addWidget(b_saveChart);
    chartButtons->addWidget(b_exportChart);
    chartButtons->addStretch(1);
    auto* cycleLayout = new QVBoxLayout(cyclePage);
    cycleLayout->addWidget(chart, 1);
    cycleLayout->addLayout(chartButtons);
    tabs->addTab(cyclePage, QStringLiteral("Wave c&ycle"));

    // The report as SHRBATCH wrote it: its columns line up only in a
    // fixed-pitch font, and its lines are kept whole.
    t_report = new QPlainTextEdit(this);
    t_report->setReadOnly(true);
    t_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    t_report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Courier"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    // A font set in pixels reports a point size of -1, so the lower bound also covers that case.
    fixed.setPointSizeF(std::max(9.0, font().pointSizeF()));
    t_report->setFont(fixed);
    tabs->addTab(t_report, QStringLiteral("Report (&OUTDATA)"));

    // The four columns match the order of the cells that fillTable() writes.
    t_table = new QTableWidget(0, 4, this);
    t_table->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Unit"), QStringLiteral("Meaning")});
    t_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t_table->verticalHeader()->hide();
    t_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t_table->horizontalHeader()->setStretchLastSection(true);
    tabs->addTab(t_table, QStringLiteral("&Table (SEDOUT)"));

    compare = new Compare_view(this);
    tabs->addTab(compare, QStringLiteral("&Compare methods"));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(t_summary);
    split->addWidget(tabs);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // The runs panel.
    runsPanel = new QWidget(this);
    runsPanel->setObjectName(QStringLiteral("runsPanel"));
    l_runs = new QLabel(QStringLiteral("Runs (newest first; click one to show it and put its inputs bac&k "
                                       "into the form):"),
                        runsPanel);
    l_runs->setWordWrap(false);
    t_runs = new QTableWidget(0, static_cast<int>(runTableColumns().size()), runsPanel);
    // The label's Alt+K shortcut works only through its buddy: it moves the focus to the runs
    // table.
    l_runs->setBuddy(t_runs);
    t_runs->setHorizontalHeaderLabels(runTableColumns());
    t_runs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t_runs->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets several runs be chosen with Ctrl or Shift for saving; onRunSelected() shows a run only
    // when exactly one is chosen.
    t_runs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t_runs->verticalHeader()->hide();
    t_runs->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t_runs->setWordWrap(false);
    connect(t_runs, &QTableWidget::itemSelectionChanged, this, &Output_form::onRunSelected);
    b_saveResults = new QPushButton(QStringLiteral("Save resu&lts\u2026"), runsPanel);
    b_saveResults->setEnabled(false);
    auto* saveMenu = new QMenu(b_saveResults);
    saveMenu->addAction(QStringLiteral("&All runs\u2026"), this, [this] { saveResults(false); });
    saveMenu->addAction(QStringLiteral("&Selected runs\u2026"), this, [this] { saveResults(true); });
    // With a menu set, a press of the button opens the menu, and saving starts from one of its two
    // actions.
    b_saveResults->setMenu(saveMenu);
    l_folder = new QLabel(runsPanel);
    l_folder->setWordWrap(false);
    l_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l_folder->setObjectName(QStringLiteral("l_folder"));
    auto* runsLayout = new QVBoxLayout(runsPanel);
    runsLayout->setContentsMargins(0, 0, 0, 0);
    runsLayout->addWidget(l_runs);
    runsLayout->addWidget(t_runs, 1);
    auto* runsBottom = new QHBoxLayout;
    runsBottom->addWidget(l_folder, 1);
    runsBottom->addWidget(b_saveResults);
    runsLayout->addLayout(runsBottom);
    // The runs table below the results, unless the main window places it
    // elsewhere.
    split->addWidget(runsPanel);
    // The index follows the order in which the widgets were added: 0 summary, 1 tabs, 2 runs. If
    // the panel is moved elsewhere, the first two keep their factors.
    split->setStretchFactor(2, 2);
    split->setSizes({300, 400, 200});
    // Without a parent the form is a window of its own and needs a starting size; inside another
    // widget its layout decides.
    if (!parent) resize(1000, 800);
}

// Reads OUTDATA into reportText_ without drawing it; showResults() does that. On failure the text
// is emptied, so that the report of an earlier run is not shown as this one's.
bool Output_form::readReport(const QString& folder) {
    if (readReportFile(folder + QStringLiteral("/OUTDATA"), &reportText_)) return true;
    reportText_.clear();
    showError(this, QStringLiteral("Error during reading the file OUTDATA"));
    return false;
}

// The slot is counted from 1, so slot 1 fills slots_[0], the one that fillTable() and
// shownTableText() use; 0 would index before the array. With quiet set the error box is left out,
// but the result is still false.
bool Output_form::readTable(const QString& folder, int slot, bool quiet) {
    if (readTableFile(folder + QStringLiteral("/SEDOUT"), &slots_[slot - 1])) return true;
    if (!quiet) showError(this, QStringLiteral("Error during reading the file ") + QStringLiteral("SEDOUT"));
    return false;
}

QString Output_form::shownTableText() const {
    return tableBoxText(slots_[0]).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString Output_form::summaryText() const { return t_summary->toPlainText(); }

// Draws from reportText_, slots_[0] and shownRun_, so these must be set before the call, as
// showRun() does.
void Output_form::showResults() {
    QString report = reportText_;
    // Done before any search as well as for display: the box counts a line end as one character,
    // so a position found in this text is the same position in the box only without the carriage
    // returns.
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QPlainTextEdit* box = t_report;
    box->setPlainText(report);
    if (!parentWidget()) show();

    // The report opens at the start of the run's results, or at its first
    // warning when it has one.
    QTextCursor cursor = box->textCursor();
    // ensureCursorVisible() scrolls no further than it must. Going to the end first makes the
    // second call scroll upwards, which leaves the wanted line at the top of the view instead of
    // at the bottom.
    const auto placeAtTop = [&](qsizetype position) {
        cursor.movePosition(QTextCursor::End);
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
        cursor.setPosition(static_cast<int>(position));
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
    };
    const QString results = QStringLiteral("RESULTS:\n\n");
    const qsizetype resultsAt = report.indexOf(results);
    // Adding the length of the searched text, 10 characters, puts the cursor on the first line
    // after the heading and its blank line.
    if (resultsAt >= 0) placeAtTop(resultsAt + results.size());
    const qsizetype warningAt = report.indexOf(QStringLiteral("***WARNING***"));
    // Runs second so that a warning wins over the results. The marker has 13 characters, so an
    // offset of 12 is still on the warning's own line.
    if (warningAt >= 0) placeAtTop(warningAt + 12);
    // With no valid run shown the pointer is null, and the table then shows its values without
    // reasons.
    fillTable(shownRun_ >= 0 && shownRun_ < runs_.size() ? &runs_[shownRun_] : nullptr);
}

// Fills one row for each entry of slots_[0], entry j going to row j - 1 because entry 0 is unused:
// a count of 10 gives nine rows. run may be null.
void Output_form::fillTable(const RunRecord* run) {
    const TableSlot& slot = slots_[0];
    const int rows = std::max(0, slot.count - 1);
    t_table->setRowCount(rows);
    const bool computed = run && run->library.computed;
    for (int j = 1; j < slot.count; ++j) {
        const QString& name = slot.names[j];
        const TableName info = tableNameInfo(name);
        QString value = slot.values[j];
        QString reason;
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A reason is sought only for a text that reads as a number equal to 0, such as "0.000",
        // in a run the library computed. Text that is no number is shown as it stands.
        if (computed && ok && number == 0)
            reason = zeroReason(name, run->library.input, run->library.cycle.result);
        // A zero with a known reason is shown as a dash, and the reason becomes the tooltip of all
        // four cells of the row.
        if (!reason.isEmpty()) value = kDash;
        const QStringList cells = {name, value, info.unit, info.meaning};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!reason.isEmpty()) item->setToolTip(reason);
            // The table takes ownership of the item and deletes the one it replaces, so refilling
            // does not leak.
            t_table->setItem(j - 1, column, item);
        }
    }
}

// The folder is also where the save dialogs start; while it is empty they start in the home
// folder.
void Output_form::setWorkingFolder(const QString& folder) {
    workingFolder_ = folder;
    l_folder->setText(QStringLiteral("Working folder: ") + QDir::toNativeSeparators(folder));
    l_folder->setToolTip(QStringLiteral("INDATA, OUTDATA and SEDOUT are written here; every run is "
                                        "kept in its folder runs."));
}

// Puts the run in row 0 and moves the earlier ones down. Callers must append the run to runs_ as
// well and hold selecting_ raised; sorting the table by a column would break the link between row
// and index.
void Output_form::insertRow(const RunRecord& run) {
    t_runs->insertRow(0);
    const QStringList cells = runTableCells(run);
    const int warningsColumn = 12;
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        // Numbers are aligned right. The text columns Method, Friction, Warnings, Session and Note
        // keep the default; with 18 cells the last two are columns 16 and 17.
        if (column != 1 && column != 2 && column != warningsColumn && column < cells.size() - 2)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (column == warningsColumn && run.library.computed) {
            QStringList plain;
            for (const Warning& w : run.library.cycle.result.warnings) plain.append(plainWarning(w));
            item->setToolTip(plain.join(QStringLiteral("\n\n")));
        }
        t_runs->setItem(0, column, item);
    }
}

// Adds a new run, marks the results as unsaved and shows it. The argument must not refer to an
// element of runs_, because append can move the elements and the reference is read again
// afterwards.
void Output_form::addRun(const RunRecord& run) {
    runs_.append(run);
    selecting_ = true;
    insertRow(run);
    selecting_ = false;
    unsaved_ = true;
    b_saveResults->setEnabled(true);
    showRun(static_cast<int>(runs_.size()) - 1);
}

// Adds runs kept from before, which have to come oldest first so that the last one ends on top.
// They do not count as unsaved, and none of them is shown or selected.
void Output_form::addKeptRuns(const QList<RunRecord>& runs) {
    selecting_ = true;
    for (const RunRecord& run : runs) {
        runs_.append(run);
        insertRow(run);
    }
    selecting_ = false;
    b_saveResults->setEnabled(!runs_.isEmpty());
}

// Gives the chosen runs as indexes into runs_, oldest first whatever the order of the clicks. With
// five runs, rows 0 and 2 become 4 and 2, returned as 2, 4.
QList<int> Output_form::selectedRuns() const {
    QList<int> chosen;
    for (const QModelIndex& index : t_runs->selectionModel()->selectedRows())
        chosen.append(static_cast<int>(runs_.size()) - 1 - index.row());
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// Makes one run the shown one; an index out of range is ignored. The state is set first because
// showResults() reads it. The record is not const, since showChartOf() passes on pointers to its
// axis limits.
void Output_form::showRun(int index) {
    if (index < 0 || index >= runs_.size()) return;
    RunRecord& run = runs_[index];
    shownRun_ = index;
    reportText_ = run.reportText;
    slots_[0] = run.table;
    slots_[1] = run.table;
    // Without a computed run the summary gives the library's problem or, if that is empty, the
    // outcome note. That text is escaped because the box reads HTML, where a "<" would start a
    // tag.
    if (run.library.computed)
        t_summary->setHtml(
            summaryHtml(summarize(run.library.input, run.library.cycle.result, &run.library.cycle)));
    else
        t_summary->setHtml(QStringLiteral("<p><b>Run %1</b></p><p>%2</p>")
                               .arg(run.runNumber)
                               .arg((run.library.problem.isEmpty() ? run.outcomeNote : run.library.problem)
                                        .toHtmlEscaped()));
    showResults();
    showChartOf(run);
    // Brings the table into line when the run was not chosen there, or when several rows are
    // selected. selecting_ is raised because selectRow() signals a change, which would otherwise
    // come back through onRunSelected().
    if (t_runs->currentRow() != tableRowOf(index) || t_runs->selectionModel()->selectedRows().size() != 1) {
        selecting_ = true;
        t_runs->selectRow(tableRowOf(index));
        selecting_ = false;
    }
}

void Output_form::onRunSelected() {
    if (selecting_) return;
    const QList<QModelIndex> rows = t_runs->selectionModel()->selectedRows();
    if (rows.size() != 1) return;  // several chosen for saving
    const int index = static_cast<int>(runs_.size()) - 1 - rows.first().row();
    // A run already on show is not drawn again, but runChosen is still emitted, so that choosing
    // its row reports the choice as for other runs.
    if (index != shownRun_) showRun(index);
    emit runChosen(index);
}

// Draws the run's wave cycle, or the reason why there is none, under the same title.
void Output_form::showChartOf(RunRecord& run) {
    const QString title = QStringLiteral("Run %1 \u00b7 method %2 \u00b7 friction %3")
                              .arg(run.runNumber)
                              .arg(methodName(run.method), frictionName(run.frictionMethod));
    // Switched off first so that both early returns leave the buttons off; they come on only after
    // a cycle is drawn.
    b_saveChart->setEnabled(false);
    b_exportChart->setEnabled(false);
    if (!run.library.computed) {
        chart->showProblem(title, run.library.problem.isEmpty() ? QStringLiteral("No wave cycle for this run.")
                                                                : run.library.problem);
        return;
    }
    const WaveCycle& cycle = run.library.cycle;
    if (cycle.status != RunStatus::Computed || cycle.samples.empty()) {
        QString why = QStringLiteral("No wave cycle for this run: %1")
                          .arg(QString::fromStdString(cycle.message).simplified());
        chart->showProblem(title, why);
        return;
    }
    // The axis limits belong to the run's record and are passed by address, so each run has its
    // own pair.
    chart->showCycle(cycleRunOf(cycle, run.runNumber), title, &run.axes.timeMax, &run.axes.shearMax);
    b_saveChart->setEnabled(true);
    b_exportChart->setEnabled(true);
}

// Asks for the kind of picture, then for the path, and saves; cancelling either question ends it
// without a message.
void Output_form::b_saveChart_Click() {
    if (shownRun_ < 0 || !chart->hasCycle()) return;
    const RunRecord& run = runs_[shownRun_];
    const QStringList kinds = {QStringLiteral("PNG at the size on screen (%1\u00d7%2)")
                                   .arg(chart->view()->width())
                                   .arg(chart->view()->height()),
                               QStringLiteral("PNG 1600\u00d71000"), QStringLiteral("PNG 3200\u00d72000"),
                               QStringLiteral("SVG drawing")};
    const int kind = chooseItem(this, QStringLiteral("Save chart"), QStringLiteral("Picture:"), kinds);
    if (kind < 0) return;
    const bool svg = kind == 3;
    const QString start = QStringLiteral("%1/run-%2-cycle.%3")
                              .arg(workingFolder_.isEmpty() ? QDir::homePath() : workingFolder_)
                              .arg(run.runNumber)
                              .arg(svg ? QStringLiteral("svg") : QStringLiteral("png"));
    QString path = choosePath(this, PathKind::SaveFile, QStringLiteral("Save chart"), start,
                              svg ? QStringLiteral("SVG drawing (*.svg)") : QStringLiteral("PNG image (*.png)"));
    if (path.isEmpty()) return;
    const QString suffix = svg ? QStringLiteral("svg") : QStringLiteral("png");
    // Adds the ending when the chosen name lacks it, ignoring case: "plot.PNG" stays, "plot.v2"
    // becomes "plot.v2.png".
    if (QFileInfo(path).suffix().toLower() != suffix) path += QLatin1Char('.') + suffix;
    QString error;
    // The position in the list of kinds is the index of the size, so choice 1 gives 1600 by 1000.
    // SVG is choice 3, beyond the three sizes, and is handled before the array is read.
    const QSize size = svg ? QSize() : kPictureSizes[kind];
    if (!chart->save(path, &error, size, chartCaption(run))) showError(this, error);
}

// Writes the samples of the shown cycle through QSaveFile, which replaces an existing file only at
// the commit, so a failed write leaves the old file as it was.
void Output_form::b_exportChart_Click() {
    if (shownRun_ < 0 || !chart->hasCycle()) return;
    const RunRecord& run = runs_[shownRun_];
    const QString start = QStringLiteral("%1/run-%2-cycle.csv")
                              .arg(workingFolder_.isEmpty() ? QDir::homePath() : workingFolder_)
                              .arg(run.runNumber);
    const QString path = choosePath(this, PathKind::SaveFile, QStringLiteral("Export chart data"), start,
                                    QStringLiteral("CSV table (*.csv)"));
    if (path.isEmpty()) return;
    const QByteArray bytes = cycleCsv(run.library.cycle, run.runNumber);
    QSaveFile file(path);
    // Flushed before the commit: a full disk may show only then.
    if (!(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
          file.commit())) {
        showError(this, QStringLiteral("The chart data could not be written to %1: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        file.cancelWriting();
    }
}

// Shows the methods side by side for the given input. The runs and the shown run are left as they
// are.
void Output_form::showComparison(const RunInput& input) {
    compare->showComparison(compareMethods(input));
    tabs->setCurrentIndex(kCompareTab);
}

// Combines the chosen runs, or all of them, and writes the result files into one folder. Each
// refusal, cancel or failure returns early and leaves unsaved_ as it was.
void Output_form::saveResults(bool selectedOnly) {
    if (runs_.isEmpty()) return;
    QList<RunRecord> chosen;
    if (selectedOnly) {
        for (int index : selectedRuns()) chosen.append(runs_[index]);
        if (chosen.isEmpty()) {
            showError(this, QStringLiteral("No run is chosen in the runs table: click one, or several with "
                                           "Ctrl or Shift held, then save the selected runs."));
            return;
        }
    } else {
        chosen = runs_;
    }
    const QString folder = choosePath(this, PathKind::Folder, QStringLiteral("Save results into folder"),
                                      workingFolder_.isEmpty() ? QDir::homePath() : workingFolder_);
    if (folder.isEmpty()) return;
    const CombinedResults results = combineResults(chosen);
    // The question is asked only if at least one of the three files is there, and it names those
    // found; an answer other than Yes writes nothing.
    QStringList present;
    for (const QString& name : {QStringLiteral("OUTDATA"), QStringLiteral("SEDOUT"),
                                QString::fromLatin1(kSavedCsvName)})
        if (QFileInfo::exists(folder + QLatin1Char('/') + name)) present.append(name);
    if (!present.isEmpty() &&
        showMessage(this, MessageKind::Question, kAppTitle,
                    QStringLiteral("The folder %1 already holds %2. Replace them?")
                        .arg(QDir::toNativeSeparators(folder), present.join(QStringLiteral(", ")))) !=
            QMessageBox::Yes)
        return;
    QString error;
    if (!writeResults(folder, results, &error)) {
        showError(this, QStringLiteral("The results were not saved: ") + error +
                            QStringLiteral("\n\nThe runs are still kept in the working folder."));
        return;
    }
    // Saving a selection does not clear the mark, even if the selection happens to hold all the
    // runs.
    if (!selectedOnly) unsaved_ = false;
    // The files have been written at this point; the message names the runs that have no row in
    // the CSV because the library did not compute them.
    if (!results.withoutCsv.isEmpty()) {
        QStringList numbers;
        for (int number : results.withoutCsv) numbers.append(QString::number(number));
        showError(this, QStringLiteral("OUTDATA and SEDOUT were saved in %1, but %2 has no line of "
                                       "run %3: the model library did not compute %4.")
                            .arg(QDir::toNativeSeparators(folder), QLatin1String(kSavedCsvName),
                                 numbers.join(QStringLiteral(", ")),
                                 numbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    }
}

}  // namespace shoalrun

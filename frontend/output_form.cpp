/*
 * Shows the results of the model runs in one window: the report, the SEDOUT table, the chart of
 * the wave cycle and a list of the runs so far. addRun stores a finished run and passes it to
 * showRun, which copies its report and table into the shared reportText_ and slots_ and then has
 * showResults and showChartOf draw them; a click in the list reaches showRun by way of
 * onRunSelected. readReport and readTable fill the same two members from the files OUTDATA and
 * SEDOUT, so showResults has to be called after them. Size changes meet in applySizeRules, which
 * places the widgets from measures in twips and the current frame size.
 */
#include "output_form.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "cycle_chart.h"
#include "icon.h"
#include "messages.h"
#include "numeric_text.h"
#include "twips.h"

namespace shoalrun {

namespace {

// These measures depend on one another: the tables start at 6840 and are 2520 wide, so they end at
// 9360, and the panel starts 60 twips further on at 9420. Changing one column means moving those
// to its right.
constexpr int kWidthTwips = 9570;          // the window's width
constexpr int kMinimumHeightTwips = 7000;  // the window's least height
constexpr int kReportMarginTwips = 1035;   // window height less the report box's height
constexpr int kReportTopTwips = 330;
constexpr int kReportWidthTwips = 6600;
constexpr int kTableLeftTwips = 6840;
constexpr int kPanelLeftTwips = 9420;      // the added panel, right of the designed window
constexpr int kDefaultHeightTwips = 10500;

// Reads a text file line by line, without the line ends (LF or CR LF).
bool readLines(const QString& path, QStringList& lines) {
    // Lines are added to what the caller passes in, so the list should come in empty. An empty
    // file counts as read and adds nothing, and after a read error the lines read so far stay in
    // the list although the result is false.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // The order matters: the CR of a CR LF pair becomes the last character only after the LF
        // is gone. The last line of a file may have neither.
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        // Latin-1 turns one byte into one character, so the report's columns keep their places
        // whatever bytes the file holds.
        lines.append(QString::fromLatin1(line));
    }
    return file.error() == QFile::NoError;
}

// Falls back to the primary screen so that the callers can use the result without a check for a
// widget that has no screen.
QScreen* screenOf(const QWidget* widget) {
    QScreen* screen = widget->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

// Takes off one indent at most. The test for seven blanks has to come first, because such a line
// also starts with three: ten blanks become three, five become two, and a line with two stays as
// it is.
QString reduceReportLine(const QString& line) {
    if (line.startsWith(QStringLiteral("       "))) return line.mid(7);
    if (line.startsWith(QStringLiteral("   "))) return line.mid(3);
    return line;
}

// Works on the names as SEDOUT spells them: USTCW becomes U*cw, since the first three letters are
// replaced and the rest put in lower case. Names without a rule come back unchanged, among them
// SEDM and SEDIR, which runTableCells looks up by exactly that spelling.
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

// Starts at 1, so the first column of SEDOUT is left out; a table with a count of 0 or 1 gives an
// empty text. Names are filled up to six characters, so SEDM gets two blanks before its value and
// SEDIR one. A longer name would not be cut.
QString tableBoxText(const TableSlot& slot) {
    QStringList lines;
    for (int j = 1; j < slot.count; ++j)
        lines.append(slot.names[j].leftJustified(6, QLatin1Char(' ')) + slot.values[j]);
    return lines.join(QStringLiteral("\r\n"));
}

// One abbreviation to a line, with a tab between the name and its meaning. The names are spelled
// as displayName gives them, so a new rule there may need a change here.
QString abbreviationsText() {
    static const char* const rows[9][2] = {
        {"Fcws", "combined wave-current friction factor"},
        {"U*cs1", "Sternberg current shear velocity"},
        {"U*cs", "skin-friction current shear velocity"},
        {"U*ws", "skin-friction wave shear velocity"},
        {"U*cws", "skin-friction combined wave-current shear velocity"},
        {"U*cwsm", "skin-friction combined wave-current shear velocity of GM"},
        {"U*cw", "total combined wave-current shear velocity"},
        {"SEDM", "mass rate of net sediment transport"},
        {"SEDIR", "direction of net sediment transport"},
    };
    QStringList lines;
    for (const auto& row : rows)
        lines.append(QString::fromLatin1(row[0]) + QLatin1Char('\t') + QString::fromLatin1(row[1]));
    return lines.join(QLatin1Char('\n'));
}

QString methodName(int method) {
    static const char* const names[8] = {"",           "Engelund-Hansen", "Einstein-Brown",
                                         "Bagnold",    "Yalin",           "Ackers-White",
                                         "Smith suspended load", "cohesive"};
    // The range check comes before the array is read; the empty entry at index 0 only lets the
    // method number serve as the index. Method 4 gives "4 Yalin", while 8 gives "method 8".
    if (method < 1 || method > 7) return QStringLiteral("method %1").arg(method);
    return QStringLiteral("%1 %2").arg(method).arg(QLatin1String(names[method]));
}

QString frictionName(int frictionMethod) {
    if (frictionMethod == 1) return QStringLiteral("1 Grant and Madsen");
    if (frictionMethod == 2) return QStringLiteral("2 Smith");
    return QStringLiteral("friction method %1").arg(frictionMethod);
}

// The order is shared with runTableCells, which must return its sixteen cells in the same
// sequence. addRun also counts on it: columns 1 and 2 and the last one hold text, the others
// numbers.
QStringList runTableColumns() {
    // The results come before the directions and the fraction, so that they
    // can be compared without scrolling.
    return {QStringLiteral("Run"),           QStringLiteral("Method"),
            QStringLiteral("Friction"),      QStringLiteral("d (m)"),
            QStringLiteral("U (m/s)"),       QStringLiteral("Hs (m)"),
            QStringLiteral("Ts (s)"),        QStringLiteral("D50 (mm)"),
            QStringLiteral("SEDM (kg/s/m)"), QStringLiteral("SEDIR (\u00b0)"),
            QStringLiteral("bedload only %"), QStringLiteral("suspension %"),
            QStringLiteral("DIR (\u00b0)"),   QStringLiteral("WDIR (\u00b0)"),
            QStringLiteral("F"),             QStringLiteral("Note")};
}

QStringList runTableCells(const RunRecord& run) {
    const auto value = [&run](int index) { return shortestText(run.inputs[index]); };
    // SEDM and SEDIR as the run's line of SEDOUT gives them.
    QString sedm, sedir;
    // The values are found by name and not by position. A name that does not occur leaves its cell
    // empty, and an empty SEDM also decides about the note below.
    for (int j = 1; j < run.table.count; ++j) {
        if (run.table.names[j] == QStringLiteral("SEDM")) sedm = run.table.values[j];
        if (run.table.names[j] == QStringLiteral("SEDIR")) sedir = run.table.values[j];
    }
    QString note = run.outcomeNote;
    // A note the run already carries takes precedence. The general hint is put in only when
    // OUTDATA was read and SEDOUT still gave no SEDM for the run.
    if (note.isEmpty() && run.outdataRead && sedm.isEmpty())
        note = QStringLiteral("no results: see the report");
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
            bedloadPercent(run.reportText),
            suspensionPercent(run.reportText),
            value(4),
            value(7),
            value(12),
            note};
}

// Builds the widgets before the window gets its size, because applySizeRules uses the boxes, the
// labels, the button and the panel without checking that they exist.
Output_form::Output_form(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Shoalrun Output"));
    setWindowIcon(programIcon());

    // The second label gets its lasting text in load(), which also hides the third label together
    // with the third box.
    const QString designedLabels[3] = {QStringLiteral("File OUTDATA"), QStringLiteral("Label1"),
                                       QStringLiteral("Label1")};
    const QRect labelPlaces[3] = {twipsRect(120, 60, 3000, 255), twipsRect(6840, 60, 2520, 255),
                                  twipsRect(6840, 3700, 2520, 255)};
    const QRect boxPlaces[3] = {twipsRect(120, kReportTopTwips, 6600, 6000),
                                twipsRect(6840, kReportTopTwips, 2520, 2700),
                                twipsRect(6840, 3960, 2520, 2700)};
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(designedLabels[i], this);
        Label1[i]->setGeometry(labelPlaces[i]);
        t_output[i] = new QPlainTextEdit(this);
        t_output[i]->setReadOnly(true);
        t_output[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        t_output[i]->setGeometry(boxPlaces[i]);
    }
    // The table's names and values line up only in a fixed-pitch font.
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSizeF(9.75);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    // Both table boxes get the font, the hidden one too, so they would look alike if it were
    // shown.
    for (int i = 1; i < 3; ++i) {
        t_output[i]->setFont(courier);
        t_output[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        t_output[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // The report's columns line up only in a fixed-pitch font, and its lines
    // are kept whole; the size lets a results line be read without scrolling.
    QFont reportFont = courier;
    reportFont.setPointSizeF(8);
    t_output[0]->setFont(reportFont);
    t_output[0]->setLineWrapMode(QPlainTextEdit::NoWrap);
    b_abbreviations = new QPushButton(QStringLiteral("Abbreviations"), this);
    b_abbreviations->setGeometry(twipsRect(6840, 3150, 2520, 375));
    connect(b_abbreviations, &QPushButton::clicked, this, &Output_form::b_abbreviations_Click);

    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    chart = new Cycle_chart(panel);
    b_saveChart = new QPushButton(QStringLiteral("Save chart\u2026"), panel);
    b_saveResults = new QPushButton(QStringLiteral("Save results\u2026"), panel);
    // Nothing can be saved yet. addRun enables the results button with the first run; showChartOf
    // switches the chart button for the run on show.
    b_saveChart->setEnabled(false);
    b_saveResults->setEnabled(false);
    connect(b_saveChart, &QPushButton::clicked, this, &Output_form::b_saveChart_Click);
    connect(b_saveResults, &QPushButton::clicked, this, &Output_form::b_saveResults_Click);
    l_runs = new QLabel(QStringLiteral("Runs since the program was started (newest first; click one "
                                       "to show it again):"),
                        panel);
    l_runs->setWordWrap(true);
    t_runs = new QTableWidget(0, static_cast<int>(runTableColumns().size()), panel);
    t_runs->setHorizontalHeaderLabels(runTableColumns());
    t_runs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t_runs->setSelectionBehavior(QAbstractItemView::SelectRows);
    t_runs->setSelectionMode(QAbstractItemView::SingleSelection);
    t_runs->verticalHeader()->hide();
    t_runs->verticalHeader()->setDefaultSectionSize(t_runs->fontMetrics().height() + 6);
    t_runs->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t_runs->setWordWrap(false);
    QFont tableFont = t_runs->font();
    tableFont.setPointSizeF(tableFont.pointSizeF() * 0.9);
    t_runs->setFont(tableFont);
    // This signal also comes when the code itself changes the selection. addRun and showRun
    // therefore set selecting_ around their changes, and onRunSelected returns while it is set.
    connect(t_runs, &QTableWidget::itemSelectionChanged, this, &Output_form::onRunSelected);
    l_folder = new QLabel(panel);
    l_folder->setWordWrap(true);
    l_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l_folder->setObjectName(QStringLiteral("l_folder"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(b_saveChart);
    buttons->addWidget(b_saveResults);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 5 and 2 share the spare height between the chart and the list of runs;
    // the button row and the two labels have none.
    layout->addWidget(chart, 5);
    layout->addLayout(buttons);
    layout->addWidget(l_runs);
    layout->addWidget(t_runs, 2);
    layout->addWidget(l_folder);

    // The height is the default one, cut to the screen's usable height less 40 pixels, but not
    // below the least height. If 15 twips make a pixel, the default is 700 pixels; on a screen
    // with 600 usable pixels the window gets 560.
    const int available = screenOf(this)->availableGeometry().height();
    resize(twipsToPixelsX(kWidthTwips + kPanelWidthTwips),
           std::max(twipsToPixelsY(kMinimumHeightTwips),
                    std::min(twipsToPixelsY(kDefaultHeightTwips), available - 40)));
    load();
}

void Output_form::load() {
    Label1[1]->setText(QStringLiteral("File SEDOUT"));
    Label1[2]->hide();
    t_output[2]->hide();
    setMinimumHeight(twipsToPixelsY(kMinimumHeightTwips));
    // The right edge is taken from the whole screen but the top from the usable area, so that a
    // bar along the top does not cover the window. The frame is not yet counted here; fitFrame
    // corrects the place later.
    const QRect screen = screenOf(this)->geometry();
    move(screen.x() + screen.width() - twipsToPixelsX(kWidthTwips + kPanelWidthTwips),
         screenOf(this)->availableGeometry().y());
}

bool Output_form::readReport(const QString& folder) {
    // Cleared before the file is opened, so a failed read leaves an empty report and not that of
    // an earlier run.
    reportText_.clear();
    QStringList lines;
    if (!readLines(folder + QStringLiteral("/OUTDATA"), lines)) {
        showError(this, QStringLiteral("Error during reading the file OUTDATA"));
        return false;
    }
    for (const QString& line : lines) reportText_ += reduceReportLine(line) + QStringLiteral("\r\n");
    return true;
}

// The slot is 1 or 2 and is not checked. The slot is emptied first, so after a failure it holds no
// old values. With quiet set the error box is left out, but the result is still false.
bool Output_form::readTable(const QString& folder, int slot, bool quiet) {
    TableSlot& cells = slots_[slot - 1];
    cells = TableSlot{};
    QStringList lines;
    if (!readLines(folder + QStringLiteral("/SEDOUT"), lines)) {
        if (!quiet)
            showError(this, QStringLiteral("Error during reading the file ") + QStringLiteral("SEDOUT"));
        return false;
    }
    // The first line holds the names and the second the values; further lines are ignored and at
    // most fifteen entries are taken from either.
    for (int row = 0; row < 2 && row < lines.size(); ++row) {
        const QStringList tokens =
            lines[row].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 15);
        auto& target = row == 0 ? cells.names : cells.values;
        for (int j = 0; j < tokens.size(); ++j) target[j] = tokens[j];
        // The second line overwrites the count of the first: with 15 names and 12 values, count
        // ends as 12 and the last three names are not shown. If the second line is missing, the
        // count of the names stays and the values are empty.
        cells.count = static_cast<int>(tokens.size());
    }
    for (int j = 1; j < cells.count; ++j) cells.names[j] = displayName(cells.names[j]);
    return true;
}

void Output_form::showResults() {
    // The report is kept with CR LF, but the box counts a line end as one character. The searches
    // below run on this converted copy so that the positions found fit the text cursor.
    QString report = reportText_;
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QPlainTextEdit* box = t_output[0];
    box->setPlainText(report);
    // Shown before the scrolling below, because the first showing brings the resize event that
    // gives the report box its real height.
    show();
    raise();

    QTextCursor cursor = box->textCursor();
    const QString results = QStringLiteral("RESULTS:\n\n");
    const qsizetype resultsAt = report.indexOf(results);
    if (resultsAt >= 0) {
        // Via the end of the text, so that the results line comes to the top.
        cursor.movePosition(QTextCursor::End);
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
        cursor.setPosition(static_cast<int>(resultsAt + results.size()));
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
    }
    // Comes after the results step, so a report with both texts ends at its first warning. The
    // marker has 13 characters; adding 12 puts the cursor before its last asterisk, still on the
    // same line.
    const qsizetype warningAt = report.indexOf(QStringLiteral("***WARNING***"));
    if (warningAt >= 0) {
        cursor.movePosition(QTextCursor::End);
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
        cursor.setPosition(static_cast<int>(warningAt + 12));
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
    }

    // Fills the hidden second table box as well, so both boxes follow slots_.
    for (int slot = 1; slot <= 2; ++slot)
        t_output[slot]->setPlainText(
            tableBoxText(slots_[slot - 1]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void Output_form::b_abbreviations_Click() {
    showMessage(this, MessageKind::Plain, QStringLiteral("Abbreviations in SEDOUT"),
                abbreviationsText());
}

void Output_form::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySizeRules();
}

void Output_form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showResults calls show() again for later runs. The flag keeps a window that was closed and
    // reopened from being set back to its first width.
    if (!frameFitted_) {
        // The first size was given before the window had a frame; once the
        // window system has put one round it, the frame is part of the width.
        frameFitted_ = true;
        QTimer::singleShot(0, this, &Output_form::fitFrame);
    }
}

void Output_form::fitFrame() {
    // This runs after the event that asked for it, so the window may have been minimized or
    // maximized meanwhile; its size is then left to the window system.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    const int frameWidth = frameGeometry().width() - geometry().width();
    // The designed width counts the frame, while resize() does not. For a designed width of 1000
    // pixels and a frame of 16 the inner width is to be 984.
    const int leastWidth = twipsToPixelsX(kWidthTwips + kPanelWidthTwips) - frameWidth;
    if (width() <= leastWidth) return;
    resize(leastWidth, height());
    // Still at the right edge of the screen, once the window system has
    // carried out the new size.
    QTimer::singleShot(0, this, [this] {
        const QRect screen = screenOf(this)->geometry();
        const int right = frameGeometry().x() + frameGeometry().width();
        // Moves by the remaining gap and not to a fixed place: a right edge 16 pixels short of the
        // screen's edge moves the window 16 to the right, and one beyond it moves it to the left.
        move(pos() + QPoint(screen.x() + screen.width() - right, 0));
    });
}

// Maximizing is turned into a window of full height and normal width. The state is tested because
// the same event also comes when the window is minimized or restored.
void Output_form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        // Leave the maximized state once the window system has settled it.
        QTimer::singleShot(0, this, &Output_form::makeFullHeight);
}

void Output_form::makeFullHeight() {
    // Tested again because the state can change between the event and this delayed call.
    if (!(windowState() & Qt::WindowMaximized)) return;
    const QRect area = screenOf(this)->availableGeometry();
    // The outer left edge, taking the side borders as equally wide. It has to be worked out before
    // the state changes, since the geometry may change with it.
    const int left = geometry().x() - (frameGeometry().width() - geometry().width()) / 2;
    setWindowState(windowState() & ~Qt::WindowMaximized);
    const int frameHeight = frameGeometry().height() - geometry().height();
    // normalWidth_ is the last width from the normal state, as applySizeRules returns early while
    // the window is maximized. It is 0 or less only if no such width was recorded, and then the
    // current width is kept.
    resize(normalWidth_ > 0 ? normalWidth_ : width(), area.height() - frameHeight);
    // Keeps the window inside the usable area: with an area 1920 wide from 0 and a window of 1200,
    // a left edge of 900 becomes 720. For a window wider than the area the left edge wins.
    move(std::max(area.x(), std::min(left, area.x() + area.width() - frameGeometry().width())), area.y());
}

void Output_form::applySizeRules() {
    // Setting the least sizes below can itself resize the window and so call this method again;
    // adjusting_ ends that inner call.
    if (adjusting_ || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
    adjusting_ = true;
    const int frameWidth = frameGeometry().width() - geometry().width();
    const int frameHeight = frameGeometry().height() - geometry().height();
    // The designed window with the panel beside it is the least width; a
    // wider window gives half of the extra width to the report and half to
    // the panel.
    const int leastWidth = twipsToPixelsX(kWidthTwips + kPanelWidthTwips) - frameWidth;
    setMinimumWidth(leastWidth);
    setMinimumHeight(twipsToPixelsY(kMinimumHeightTwips) - frameHeight);
    normalWidth_ = std::max(width(), leastWidth);
    // With a least width of 1000 and a width of 1200, extra is 100: the report grows by 100, the
    // tables and the panel move right by 100, and the panel keeps the other 100 as added width.
    const int extra = std::max(0, width() - leastWidth) / 2;
    const int windowHeight = height() + frameHeight;
    t_output[0]->setGeometry(twipsToPixelsX(120), twipsToPixelsY(kReportTopTwips),
                             twipsToPixelsX(kReportWidthTwips) + extra,
                             windowHeight - twipsToPixelsY(kReportMarginTwips));
    // The place is worked out from the designed left edge and not from the present one, so
    // repeated resizing does not add up. The height on the page stays as it was set.
    const auto shift = [extra](QWidget* widget, int leftTwips) {
        widget->move(twipsToPixelsX(leftTwips) + extra, widget->y());
    };
    for (int i = 1; i < 3; ++i) {
        shift(t_output[i], kTableLeftTwips);
        shift(Label1[i], kTableLeftTwips);
    }
    shift(b_abbreviations, kTableLeftTwips);
    const int panelLeft = twipsToPixelsX(kPanelLeftTwips) + extra;
    const int panelTop = twipsToPixelsY(60);
    // The lower bound of 0 keeps the panel from getting a negative size in a very small window.
    panel->setGeometry(panelLeft, panelTop, std::max(0, width() - panelLeft - twipsToPixelsX(120)),
                       std::max(0, height() - panelTop - twipsToPixelsY(120)));
    adjusting_ = false;
}

void Output_form::setWorkingFolder(const QString& folder) {
    // Both save dialogs also start in this folder; while it is empty they start in the user's home
    // folder.
    workingFolder_ = folder;
    l_folder->setText(QStringLiteral("Working folder: ") + QDir::toNativeSeparators(folder));
    l_folder->setToolTip(QStringLiteral("INDATA, OUTDATA and SEDOUT are written here; every run is "
                                        "kept in its folder runs."));
}

void Output_form::addRun(const RunRecord& run) {
    // runs_ keeps the oldest run first while the table shows the newest on top. The run is
    // appended before the row goes in, so that the reckoning between row and index already holds.
    runs_.append(run);
    selecting_ = true;
    t_runs->insertRow(0);
    const QStringList cells = runTableCells(run);
    for (int column = 0; column < cells.size(); ++column) {
        // The table takes over the item and deletes it.
        auto* item = new QTableWidgetItem(cells[column]);
        if (column != 1 && column != 2 && column != cells.size() - 1)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t_runs->setItem(0, column, item);
    }
    selecting_ = false;
    b_saveResults->setEnabled(true);
    showRun(static_cast<int>(runs_.size()) - 1);
}

void Output_form::showRun(int index) {
    // An index outside the list is ignored, and the run on show stays.
    if (index < 0 || index >= runs_.size()) return;
    const RunRecord& run = runs_[index];
    shownRun_ = index;
    reportText_ = run.reportText;
    // Both slots get the same table, since a record holds one.
    slots_[0] = run.table;
    slots_[1] = run.table;
    showResults();
    showChartOf(run);
    // Selects the row when the run was not chosen by a click, as after addRun. selecting_ keeps
    // this from coming back through onRunSelected.
    if (t_runs->currentRow() != tableRowOf(index)) {
        selecting_ = true;
        t_runs->selectRow(tableRowOf(index));
        selecting_ = false;
    }
}

void Output_form::onRunSelected() {
    if (selecting_) return;
    const QList<QTableWidgetItem*> items = t_runs->selectedItems();
    if (items.isEmpty()) return;
    // Turns the row back into an index: with five runs, row 0 is index 4 and row 1 is index 3.
    const int index = static_cast<int>(runs_.size()) - 1 - items.first()->row();
    // The run already on show is not drawn again, which would throw away the place the user has
    // scrolled to.
    if (index != shownRun_) showRun(index);
}

void Output_form::showChartOf(const RunRecord& run) {
    const QString title = QStringLiteral("Run %1 \u00b7 method %2 \u00b7 friction %3")
                              .arg(run.runNumber)
                              .arg(methodName(run.method), frictionName(run.frictionMethod));
    // Switched off first and on again only at the end, so each early return below leaves no chart
    // to save. The tests run from the earliest cause to the latest: no file, an unreadable file,
    // no such run, no computed cycle.
    b_saveChart->setEnabled(false);
    if (!run.cycleProblem.isEmpty()) {
        chart->showProblem(title, run.cycleProblem);
        return;
    }
    if (!run.cycle.error.isEmpty()) {
        chart->showProblem(title, QStringLiteral("The wave cycle could not be read: ") + run.cycle.error);
        return;
    }
    const CycleRun* found = nullptr;
    // The search does not stop at the first match, so if a run number occurs twice the later entry
    // is used.
    for (const CycleRun& candidate : run.cycle.runs)
        if (candidate.runNumber == run.runNumber) found = &candidate;
    if (!found) {
        chart->showProblem(title, QStringLiteral("%1 holds no wave cycle of run %2.")
                                      .arg(QLatin1String(kCycleFileName))
                                      .arg(run.runNumber));
        return;
    }
    if (found->status != QStringLiteral("computed") || found->samples.isEmpty()) {
        QString why = QStringLiteral("No wave cycle for this run: its status is \"%1\".").arg(found->status);
        if (run.method == 7)
            why += QStringLiteral(" The cohesive method has no thresholds of motion and no transport phases.");
        chart->showProblem(title, why);
        return;
    }
    chart->showCycle(*found, title);
    b_saveChart->setEnabled(true);
}

void Output_form::b_saveChart_Click() {
    // Repeats the button's condition, so a call without a drawn cycle does nothing.
    if (shownRun_ < 0 || !chart->hasCycle()) return;
    const QString start = QStringLiteral("%1/run-%2-cycle.png")
                              .arg(workingFolder_.isEmpty() ? QDir::homePath() : workingFolder_)
                              .arg(runs_[shownRun_].runNumber);
    QString path = choosePath(this, PathKind::SaveFile, QStringLiteral("Save chart"), start,
                              QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    if (path.isEmpty()) return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The comparison ignores case, so "a.SVG" stays as it is. Any other ending is kept and added
    // to: "a" becomes "a.png" and "a.jpg" becomes "a.jpg.png".
    if (suffix != QStringLiteral("png") && suffix != QStringLiteral("svg")) path += QStringLiteral(".png");
    QString error;
    if (!chart->save(path, &error)) showError(this, error);
}

void Output_form::b_saveResults_Click() {
    if (runs_.isEmpty()) return;
    const QString folder = choosePath(this, PathKind::Folder, QStringLiteral("Save results into folder"),
                                      workingFolder_.isEmpty() ? QDir::homePath() : workingFolder_);
    if (folder.isEmpty()) return;
    const CombinedResults results = combineResults(runs_);
    // Collects the names that would be replaced, so that one question covers them together. Any
    // answer but Yes, closing the box included, ends here before anything is written.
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
    // The save has succeeded at this point; the box only tells which runs the table of results
    // lacks. The texts are filled in by a single arg call, so a percent sign and digit in the
    // folder's name is not taken for a place to fill.
    if (!results.withoutCsv.isEmpty()) {
        QStringList numbers;
        for (int number : results.withoutCsv) numbers.append(QString::number(number));
        showError(this, QStringLiteral("OUTDATA and SEDOUT were saved in %1, but %2 has no line of "
                                       "run %3: %4 gave no table of %5.")
                            .arg(QDir::toNativeSeparators(folder), QLatin1String(kSavedCsvName),
                                 numbers.join(QStringLiteral(", ")), commandLineFileName(),
                                 numbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    }
}

}  // namespace shoalrun

#include "output_form.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>

#include "icon.h"
#include "messages.h"
#include "twips.h"

namespace shoalrun {

namespace {

constexpr int kWidthTwips = 9570;          // the window's width
constexpr int kMinimumHeightTwips = 7000;  // the window's least height
constexpr int kReportMarginTwips = 1035;   // window height less the report box's height
constexpr int kReportTopTwips = 330;

// Reads a text file line by line, without the line ends (LF or CR LF).
bool readLines(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        lines.append(QString::fromLatin1(line));
    }
    return file.error() == QFile::NoError;
}

QScreen* screenOf(const QWidget* widget) {
    QScreen* screen = widget->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QString reduceReportLine(const QString& line) {
    if (line.startsWith(QStringLiteral("       "))) return line.mid(7);
    if (line.startsWith(QStringLiteral("   "))) return line.mid(3);
    return line;
}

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

QString tableBoxText(const TableSlot& slot) {
    QStringList lines;
    for (int j = 1; j < slot.count; ++j)
        lines.append(slot.names[j].leftJustified(6, QLatin1Char(' ')) + slot.values[j]);
    return lines.join(QStringLiteral("\r\n"));
}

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

Output_form::Output_form(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Shoalrun Output"));
    setWindowIcon(programIcon());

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
    for (int i = 1; i < 3; ++i) {
        t_output[i]->setFont(courier);
        t_output[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        t_output[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    b_abbreviations = new QPushButton(QStringLiteral("Abbreviations"), this);
    b_abbreviations->setGeometry(twipsRect(6840, 3150, 2520, 375));
    connect(b_abbreviations, &QPushButton::clicked, this, &Output_form::b_abbreviations_Click);

    resize(twipsToPixelsX(kWidthTwips), twipsToPixelsY(7500));
    load();
}

void Output_form::load() {
    Label1[1]->setText(QStringLiteral("File SEDOUT"));
    Label1[2]->hide();
    t_output[2]->hide();
    setMinimumHeight(twipsToPixelsY(kMinimumHeightTwips));
    const QRect screen = screenOf(this)->geometry();
    move(screen.x() + screen.width() - twipsToPixelsX(kWidthTwips),
         screenOf(this)->availableGeometry().y());
}

bool Output_form::readReport(const QString& folder) {
    reportText_.clear();
    QStringList lines;
    if (!readLines(folder + QStringLiteral("/OUTDATA"), lines)) {
        showError(this, QStringLiteral("Error during reading the file OUTDATA"));
        return false;
    }
    for (const QString& line : lines) reportText_ += reduceReportLine(line) + QStringLiteral("\r\n");
    return true;
}

bool Output_form::readTable(const QString& folder, int slot, bool quiet) {
    TableSlot& cells = slots_[slot - 1];
    cells = TableSlot{};
    QStringList lines;
    if (!readLines(folder + QStringLiteral("/SEDOUT"), lines)) {
        if (!quiet)
            showError(this, QStringLiteral("Error during reading the file ") + QStringLiteral("SEDOUT"));
        return false;
    }
    for (int row = 0; row < 2 && row < lines.size(); ++row) {
        const QStringList tokens =
            lines[row].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 15);
        auto& target = row == 0 ? cells.names : cells.values;
        for (int j = 0; j < tokens.size(); ++j) target[j] = tokens[j];
        cells.count = static_cast<int>(tokens.size());
    }
    for (int j = 1; j < cells.count; ++j) cells.names[j] = displayName(cells.names[j]);
    return true;
}

void Output_form::showResults() {
    QString report = reportText_;
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QPlainTextEdit* box = t_output[0];
    box->setPlainText(report);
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
    const qsizetype warningAt = report.indexOf(QStringLiteral("***WARNING***"));
    if (warningAt >= 0) {
        cursor.movePosition(QTextCursor::End);
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
        cursor.setPosition(static_cast<int>(warningAt + 12));
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
    }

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

void Output_form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        // Leave the maximized state once the window system has settled it.
        QTimer::singleShot(0, this, &Output_form::makeFullHeight);
}

void Output_form::makeFullHeight() {
    if (!(windowState() & Qt::WindowMaximized)) return;
    const QRect area = screenOf(this)->availableGeometry();
    const int left = geometry().x() - (frameGeometry().width() - geometry().width()) / 2;
    setWindowState(windowState() & ~Qt::WindowMaximized);
    const int frameHeight = frameGeometry().height() - geometry().height();
    resize(width(), area.height() - frameHeight);
    move(qBound(area.x(), left, area.x() + area.width() - frameGeometry().width()), area.y());
}

void Output_form::applySizeRules() {
    if (adjusting_ || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
    adjusting_ = true;
    const int frameWidth = frameGeometry().width() - geometry().width();
    const int frameHeight = frameGeometry().height() - geometry().height();
    setFixedWidth(twipsToPixelsX(kWidthTwips) - frameWidth);
    setMinimumHeight(twipsToPixelsY(kMinimumHeightTwips) - frameHeight);
    const int windowHeight = height() + frameHeight;
    QRect report = t_output[0]->geometry();
    report.setHeight(windowHeight - twipsToPixelsY(kReportMarginTwips));
    t_output[0]->setGeometry(report);
    adjusting_ = false;
}

}  // namespace shoalrun

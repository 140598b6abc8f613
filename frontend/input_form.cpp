/*
 * Builds the input window, checks each box as the user leaves it, and runs the model on the
 * values. The constructor lays out the designed form and load() then alters and shows it, so
 * load() must follow once. Keys and mouse presses pass through eventFilter to leaveBox, which
 * stores an accepted value in module1_. b_start_Click writes INDATA and starts the model; its
 * finished signal brings the outcome to showModelResults, which reads the files, keeps a copy of
 * the run and only then reports problems.
 */
#include "input_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include "about_form.h"
#include "icon.h"
#include "messages.h"
#include "numeric_text.h"
#include "output_form.h"
#include "twips.h"

namespace shoalrun {

namespace {

// The designed form, in twips. Boxes are right of their labels; the frames
// "Current" and "Waves" stack on the left, "Sediment bed" and "Calculation
// method" on the right, the densities and the buttons are at the bottom.
constexpr int kDesignedWidth = 8955;
// The lowest control, the friction frame, ends at 4770 + 780 = 5550 twips, just inside this
// height.
constexpr int kHeight = 5640;
constexpr int kBoxWidth = 1080;
constexpr int kBoxHeight = 315;
// A label starts at 120 and so ends at 2640, short of the boxes, which start at 2700 in a frame
// and at 2820 on the form itself.
constexpr int kLabelWidth = 2520;
// Leaves a gap of 75 twips between two boxes of 315.
constexpr int kRowStep = 390;

// One line of the layout table. The index is the position in inputval, l_input and the input
// values alike, so it must not be changed on its own.
struct BoxDesign {
    int index;
    const char* label;
    const char* defaultText;
    int frame;  // 0 none, 1 Current, 2 Waves, 3 Sediment bed
    int row;    // row within its frame (or the form's own row)
};

// The box of the fraction of the bed material, shown at start-up in the row
// of the hidden ripple length.
constexpr int kFractionRow = 2;

// Label texts are UTF-8 (degree sign).
constexpr BoxDesign kBoxes[] = {
    {1, "Water depth (m)", "2", 0, 0},
    {2, "Current speed  (Uz, m/s)", "0", 1, 0},
    {3, "Height above bed (z, m)", "1", 1, 1},
    {4, "Current direction (\xc2\xb0 from N)", "0", 1, 2},
    {5, "Wave height (Hs, m)", "0", 2, 0},
    {6, "Wave period  (Ts, s)", "0", 2, 1},
    {7, "Wave direction (\xc2\xb0 from N)", "0", 2, 2},
    {8, "Grain-size (mm)", "0.5", 3, 0},
    {9, "Ripple height (m)", "0", 3, 1},
    {10, "Ripple length (m)", "0", 3, 2},
    {11, "Bed slope (\xc2\xb0)", "0", 3, 3},
    {13, "Density sediment (kg/m3)", "2650", 0, 1},
    {14, "Density water (kg/m3)", "1025", 0, 2},
};

// Entry 0 is empty so that the index equals the method number. load() replaces the texts of 5, 6
// and 7.
const char* const kDesignedMethods[8] = {
    nullptr,
    "1 - Engelund-Hansen (1967) Total Load Equation",
    "2 - Einstein-Brown (1950) Bedload Equation",
    "3 - Bagnold (1963) Total Load Equation",
    "4 - Yalin (1963) Bedload Equation",
    "5 - Cohesive Sediment Transport Method",
    "6 - for old version",
    "7 - for old version",
};

// How the model's run ended, as the runs table notes it; empty when normally.
QString outcomeNote(const ModelOutcome& outcome, const TableSlot& table) {
    // The exit status for warnings counts as a failure only when the first value of the table is
    // empty; with a value there the note stays empty, as for a normal end.
    const QString name = modelFileName();
    switch (outcome.kind) {
    case ModelOutcome::Kind::Normal:
        return QString();
    case ModelOutcome::Kind::ExitStatus:
        if (outcome.exitCode == kModelStatusWithWarnings)
            return table.values[0].isEmpty() ? QStringLiteral("not computed: the report says why")
                                             : QString();
        return QStringLiteral("%1 stopped early (exit status %2)").arg(name).arg(outcome.exitCode);
    case ModelOutcome::Kind::Crashed:
        return QStringLiteral("%1 crashed").arg(name);
    case ModelOutcome::Kind::TimedOut:
        return QStringLiteral("%1 was stopped: it took too long").arg(name);
    }
    return QString();
}

// Trimming first keeps a final line break from counting as a line: the last 2 lines of "a, b, c"
// on three lines are b and c. An empty text gives an empty result, which the caller tests for.
QString lastLines(const QString& text, int count) {
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// The window is built but stays hidden until load() shows it. The session name is the start time
// to the second; keepAndShowRun may add a number to it before the first run is kept.
Input_form::Input_form(const QString& applicationFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      module1_(applicationFolder),
      session_(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))) {
    buildDesignedForm();
    connect(&module1_, &Module1::finished, this, &Input_form::showModelResults);
}

Input_form::~Input_form() = default;

// Creates every control at its designed place. Group boxes come before their contents because they
// are the parents, and radio buttons exclude each other only within one parent, which keeps the
// calculation and friction choices independent.
void Input_form::buildDesignedForm() {
    setWindowTitle(QStringLiteral("Shoalrun96"));
    setWindowIcon(programIcon());
    // The form is designed for a narrow 8 point font; a condensed face is
    // used where the system has one.
    QFont designed = font();
    designed.setPointSize(8);
    designed.setStretch(QFont::SemiCondensed);
    setFont(designed);

    // Created in the order of the focus chain.
    inputval[1] = new QLineEdit(this);
    f_current = new QGroupBox(QStringLiteral("Current"), this);
    f_current->setGeometry(twipsRect(120, 600, 4215, 1575));
    for (int i = 2; i <= 4; ++i) inputval[i] = new QLineEdit(f_current);
    f_waves = new QGroupBox(QStringLiteral("Waves"), this);
    f_waves->setGeometry(twipsRect(120, 2295, 4215, 1575));
    for (int i = 5; i <= 7; ++i) inputval[i] = new QLineEdit(f_waves);
    f_sediment = new QGroupBox(QStringLiteral("Sediment bed"), this);
    f_sediment->setGeometry(twipsRect(4500, 120, 4335, 1965));
    for (int i = 8; i <= 11; ++i) inputval[i] = new QLineEdit(f_sediment);
    for (int i = 13; i <= 14; ++i) inputval[i] = new QLineEdit(this);
    f_method = new QGroupBox(QStringLiteral("Calculation method"), this);
    f_method->setGeometry(twipsRect(4500, 2595, 4215, 2535));
    for (int i = 1; i <= 7; ++i) {
        Calmethod[i] = new QRadioButton(QString::fromUtf8(kDesignedMethods[i]), f_method);
        // Buttons follow at steps of 375 twips: number 1 stands at 300 and number 5 at 1800.
        Calmethod[i]->setGeometry(twipsRect(90, 300 + (i - 1) * 375, 4215, 330));
        Calmethod[i]->setObjectName(QStringLiteral("Calmethod_%1").arg(i));
        // Lets eventFilter turn Enter on a radio button into a move to the next control.
        Calmethod[i]->installEventFilter(this);
    }
    Calmethod[5]->setEnabled(false);
    Calmethod[6]->hide();
    Calmethod[7]->hide();
    Calmethod[7]->setEnabled(false);

    b_start = new QPushButton(QStringLiteral("Start calculation"), this);
    b_start->setGeometry(twipsRect(4500, 5040, 1785, 435));
    b_about = new QPushButton(QStringLiteral("About Shoalrun"), this);
    b_about->setGeometry(twipsRect(6405, 5040, 1455, 435));
    b_exit = new QPushButton(QStringLiteral("Exit"), this);
    b_exit->setGeometry(twipsRect(7980, 5040, 855, 435));
    // Enter on a focused button presses it.
    for (QPushButton* button : {b_start, b_about, b_exit}) button->setAutoDefault(true);
    connect(b_start, &QPushButton::clicked, this, &Input_form::b_start_Click);
    connect(b_about, &QPushButton::clicked, this, &Input_form::b_about_Click);
    connect(b_exit, &QPushButton::clicked, this, &Input_form::b_exit_Click);

    // The friction method for waves with a current, below the densities.
    f_friction = new QGroupBox(QStringLiteral("Friction method (waves with a current)"), this);
    f_friction->setGeometry(twipsRect(120, 4770, 4215, 780));
    Frictionmethod[1] = new QRadioButton(QStringLiteral("1 - Grant and Madsen"), f_friction);
    Frictionmethod[1]->setGeometry(twipsRect(90, 330, 2520, 330));
    Frictionmethod[1]->setToolTip(QStringLiteral("Grant and Madsen (1979), for wave-dominated flows"));
    Frictionmethod[2] = new QRadioButton(QStringLiteral("2 - Smith"), f_friction);
    Frictionmethod[2]->setGeometry(twipsRect(2700, 330, 1440, 330));
    Frictionmethod[2]->setToolTip(QStringLiteral("Smith (1977), for current-dominated flows; it needs waves"));
    for (int i = 1; i <= 2; ++i) {
        Frictionmethod[i]->setObjectName(QStringLiteral("Frictionmethod_%1").arg(i));
        Frictionmethod[i]->installEventFilter(this);
    }
    Frictionmethod[1]->setChecked(true);
    f_friction->hide();

    // Box 0 stands for the run number and is never shown; box 12, the
    // fraction of the bed of this grain size, is shown at start-up.
    inputval[0] = new QLineEdit(QStringLiteral("0"), this);
    inputval[12] = new QLineEdit(QStringLiteral("1"), f_sediment);
    inputval[0]->hide();
    inputval[12]->hide();
    inputval[12]->setGeometry(twipsRect(2700, 300 + kFractionRow * kRowStep, kBoxWidth, kBoxHeight));
    l_input[12] = new QLabel(QStringLiteral("Fraction of bed (0 to 1)"), f_sediment);
    l_input[12]->setGeometry(twipsRect(120, 300 + kFractionRow * kRowStep + 30, kLabelWidth, 255));
    l_input[12]->hide();

    for (const BoxDesign& box : kBoxes) {
        QWidget* frame = box.frame == 1   ? static_cast<QWidget*>(f_current)
                         : box.frame == 2 ? static_cast<QWidget*>(f_waves)
                         : box.frame == 3 ? static_cast<QWidget*>(f_sediment)
                                          : static_cast<QWidget*>(this);
        QLineEdit* edit = inputval[box.index];
        // The table's frame and the parent chosen at creation must agree, as the geometry is
        // relative to the parent.
        Q_ASSERT(edit->parentWidget() == frame);
        // In a frame, row 1 stands at 300 + 390 = 690. On the form itself row 0 is at the top, at
        // 150, while rows 1 and 2 are at 4005 and 4395, below the frames on the left.
        const int top = box.frame != 0 ? 300 + box.row * kRowStep
                        : box.row == 0 ? 150
                                       : 4005 + (box.row - 1) * kRowStep;
        const int boxLeft = box.frame != 0 ? 2700 : 2820;
        edit->setText(QString::fromUtf8(box.defaultText));
        edit->setGeometry(twipsRect(boxLeft, top, kBoxWidth, kBoxHeight));
        l_input[box.index] = new QLabel(QString::fromUtf8(box.label), frame);
        l_input[box.index]->setGeometry(twipsRect(120, top + 30, kLabelWidth, 255));
    }
    l_mm = new QLabel(QStringLiteral("(mm)"), f_sediment);
    QFont bold = l_mm->font();
    bold.setBold(true);
    l_mm->setFont(bold);
    l_mm->setGeometry(twipsRect(2700 + kBoxWidth + 30, 330, 480, 255));

    for (int i = 0; i <= 14; ++i) {
        QLineEdit* edit = inputval[i];
        edit->setAlignment(Qt::AlignRight);
        edit->setObjectName(QStringLiteral("inputval_%1").arg(i));
        edit->installEventFilter(this);
        // Taken before the signal is connected, so the filter has the default text to fall back on
        // from the first keystroke.
        lastGoodText_[i] = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this, i] { keystrokeFilter(i); });
    }

    setFixedSize(twipsToPixelsX(kDesignedWidth), twipsToPixelsY(kHeight));
    // Mouse presses are seen on the way into the window, before they move the
    // focus, so that leaving a box can be checked first.
    winId();
    windowHandle()->installEventFilter(this);
}

// Fills the input values from the boxes, shows the form and then changes the designed layout into
// the one in use. It must run only once, because some sizes and positions are changed relative to
// the present ones: a second call would move the method frame up and widen the window again.
void Input_form::load() {
    InputValues& values = module1_.inputValues();
    values[15] = 1;
    Calmethod[1]->setChecked(true);
    for (int i = 1; i <= 14; ++i) values[i] = valueOfText(inputval[i]->text());
    module1_.setRunCounter(1);

    show();
    // The answer is not used here; the form stays usable and b_start_Click asks again before a
    // start.
    module1_.checkModelPresent(this);

    l_input[9]->setText(QStringLiteral("Bottom roughness height (m)"));
    // The hidden boxes keep their text, so values 10 and 11 stay at the 0 read above.
    for (int i : {10, 11}) {
        inputval[i]->hide();
        l_input[i]->hide();
    }
    QRect sediment = f_sediment->geometry();
    // Three rows end at 300 + 2 * 390 + 315 = 1395, so 1575 is enough. The frame now ends at 120 +
    // 1575 = 1695, which makes room for the method frame to move up to 2595 - 720 = 1875.
    sediment.setHeight(twipsToPixelsY(1575));
    f_sediment->setGeometry(sediment);
    const QRect method = f_method->geometry();
    f_method->setGeometry(method.x(), method.y() - twipsToPixelsY(720), twipsToPixelsX(4335),
                          twipsToPixelsY(3000));
    setFixedSize(width() + twipsToPixelsX(100), height());

    setWindowTitle(windowTitle().replace(QStringLiteral("96"), QStringLiteral("92")));

    // Must come before the next line: button 7 takes over the text of button 5 without its digit,
    // which gives "7 - Cohesive Sediment Transport Method". Button 7 is shown below but stays
    // disabled.
    Calmethod[7]->setText(QStringLiteral("7") + Calmethod[5]->text().mid(1));
    Calmethod[5]->setText(QStringLiteral("5 - Ackers-White Total Load Equation"));
    Calmethod[6]->setText(QStringLiteral("6 - Smith (1977) Suspended Load (waves+currents)"));
    Calmethod[5]->setEnabled(true);
    Calmethod[6]->show();
    Calmethod[7]->show();

    // The choices of the model that the designed form lacks: the fraction of
    // the bed material and the friction method for waves with a current.
    inputval[12]->show();
    l_input[12]->show();
    f_friction->show();
    // Puts box 12 between 9 and 13 and the friction buttons after 14; by order of creation they
    // would come later or elsewhere in the chain.
    setTabOrder(inputval[9], inputval[12]);
    setTabOrder(inputval[12], inputval[13]);
    setTabOrder(inputval[14], Frictionmethod[1]);
    setTabOrder(Frictionmethod[1], Frictionmethod[2]);
    values[12] = valueOfText(inputval[12]->text());
}

// Undoes an edit that isAcceptableWhileTyping refuses by putting back the last accepted text and
// caret. It runs on each change of the text and also on key release, because an arrow key moves
// the caret without changing the text.
void Input_form::keystrokeFilter(int index) {
    if (restoring_) return;
    QLineEdit* edit = inputval[index];
    if (isAcceptableWhileTyping(edit->text())) {
        lastGoodText_[index] = edit->text();
        // With a selection the caret counts from the selection's start.
        lastGoodCaret_[index] = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        return;
    }
    // setText emits textChanged, which calls this method again; the flag makes that inner call
    // return at once. The caret is set afterwards because setText moves it to the end.
    restoring_ = true;
    edit->setText(lastGoodText_[index]);
    edit->setCursorPosition(lastGoodCaret_[index]);
    restoring_ = false;
}

// Returns the message for a bad value, or an empty string when the box may be left. *value is
// written as soon as the text is a number, even if a later test refuses it, so callers use it only
// with an empty message.
QString Input_form::checkBox(int index, double* value) const {
    const std::optional<double> number = numberFromText(inputval[index]->text());
    if (!number) return QStringLiteral("The value must be a number");
    const double v = *number;
    *value = v;
    // Box 11, the bed slope, is the only one that may be negative.
    if (v < 0 && index != 11) return QStringLiteral("The value must not be lower than zero");
    if (v == 0 && (index == 1 || index == 3 || index == 8 || index == 12))
        return QStringLiteral("The value must not be zero");
    // Tests between boxes read the texts as they stand now, not the stored values, since the box
    // being left has not been stored yet.
    const auto boxValue = [this](int i) { return valueOfText(inputval[i]->text()); };
    const auto densityTest = [&]() -> QString {
        if (boxValue(13) < boxValue(14))
            return QStringLiteral("The water density must be lower than the sediment density");
        return QString();
    };
    switch (index) {
    case 1:
    case 3:
    case 9:
        // The same tests serve all three boxes because a change in one can break the relation: a
        // depth of 0.5 with a height above bed of 1 is refused in whichever box it arises.
        if (boxValue(1) < boxValue(3))
            return QStringLiteral("The current height must be smaller than the water depth");
        if (boxValue(1) < boxValue(9))
            return QStringLiteral("The ripple height must be smaller than the water depth");
        break;
    case 4:
    case 7:
        if (v > 360) return QStringLiteral("The value must be between 0 and 360");
        break;
    case 8:
        if (v > 256 || v < 0.01) return QStringLiteral("the value must be between 0.01 and 256 mm");
        break;
    case 12:
        // A fraction of the bed material.
        if (v > 1) return QStringLiteral("The value must be between 0 and 1");
        break;
    case 14:
        // The range is tested before the comparison with the sediment density, so a value outside
        // it gets the range message.
        if (v < 900 || v > 1100) return QStringLiteral("The value must be between 900 and 1100");
        return densityTest();
    case 13:
        return densityTest();
    default:
        break;
    }
    return QString();
}

// Decides what happens when the user wants to leave a box. A good value is stored; otherwise Retry
// keeps the focus in the box, and the other answer restores the stored value. If box 1 holds a
// stored 2 and the user types 0, Cancel brings the 2 back.
Input_form::Leave Input_form::leaveBox(int index) {
    double value = 0;
    const QString message = checkBox(index, &value);
    if (message.isEmpty()) {
        module1_.inputValues()[index] = value;
        return Leave::Move;
    }
    if (showMessage(this, MessageKind::RetryCancel, kAppTitle, message) == QMessageBox::Retry) {
        inputval[index]->setFocus(Qt::OtherFocusReason);
        return Leave::Stay;
    }
    inputval[index]->setText(shortestText(module1_.inputValues()[index]));
    // Differs from Move because the message box came between: a mouse press must then be completed
    // by hand.
    return Leave::MoveAfterCancel;
}

// Gives -1 for an object that is not a box, a null pointer included, which is how focusedBox()
// reports that no box has the focus.
int Input_form::boxIndexOf(const QObject* object) const {
    for (int i = 0; i <= 14; ++i)
        if (inputval[i] == object) return i;
    return -1;
}

int Input_form::focusedBox() const { return boxIndexOf(QApplication::focusWidget()); }

// Checks the focused box when a mouse press would take the focus away. Returns true when the press
// has been dealt with and must not reach the control.
bool Input_form::mouseDownOnWindow(QObject* watched, QEvent* event) {
    if (watched != windowHandle()) return false;
    // The second press of a double click arrives as its own event type and needs the same check.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const int box = focusedBox();
    if (box < 0) return false;
    // The form is a top-level window, so a position in the window is also one in this widget.
    QWidget* target = childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Only a control that takes the focus makes the user leave the box; Exit
    // leaves without a check.
    if (!target || target == inputval[box] || target == b_exit || !target->isEnabled() ||
        !(target->focusPolicy() & Qt::ClickFocus))
        return false;
    switch (leaveBox(box)) {
    case Leave::Move:
        return false;
    case Leave::Stay:
        // The press is swallowed, so the target neither takes the focus nor reacts.
        return true;
    case Leave::MoveAfterCancel:
        // The press was answered by the message box; carry out the click here.
        target->setFocus(Qt::MouseFocusReason);
        // A text box only needs the focus; a push button or radio button must also be clicked.
        if (auto* button = qobject_cast<QAbstractButton*>(target)) button->click();
        return true;
    }
    return false;
}

// Sees the events of the window, the boxes and the radio buttons before they do. True means the
// event ends here, false lets it go on to its receiver.
bool Input_form::eventFilter(QObject* watched, QEvent* event) {
    if (mouseDownOnWindow(watched, event)) return true;

    const int index = boxIndexOf(watched);
    if (index >= 0) {
        QLineEdit* edit = inputval[index];
        switch (event->type()) {
        case QEvent::FocusIn:
            // The text on entry is the fallback for the first keystroke.
            lastGoodText_[index] = edit->text();
            lastGoodCaret_[index] = 0;
            edit->selectAll();
            // A click would place the caret after this; select again after it.
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus()) edit->selectAll();
            });
            break;
        case QEvent::KeyRelease:
            keystrokeFilter(index);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // After Cancel the focus moves on as well, since the box holds its stored value
                // again; only Retry stays.
                if (leaveBox(index) != Leave::Stay) focusNextChild();
                return true;
            }
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                if (leaveBox(index) == Leave::Stay) return true;
                // Moves forward for a plain Tab and backward for Backtab or for Tab with Shift.
                // The event is consumed so that the focus does not move twice.
                focusNextPrevChild(key == Qt::Key_Tab &&
                                   !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier));
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            qobject_cast<QRadioButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Starts one calculation with the chosen methods. The model runs on while the form stays usable,
// so a second start is refused until the first has finished.
void Input_form::b_start_Click() {
    if (module1_.isModelRunning()) {
        showError(this, QStringLiteral("The model is still running. Its results are shown when it "
                                       "has finished."));
        return;
    }
    if (!module1_.checkModelPresent(this)) return;
    // Method 1 also stands in if no button is checked.
    int method = 1;
    for (int i = 1; i <= 7; ++i) {
        if (Calmethod[i]->isChecked()) {
            method = i;
            break;
        }
    }
    const int frictionMethod = Frictionmethod[2]->isChecked() ? 2 : 1;
    // Box 8 is passed as typed rather than as a number. If INDATA cannot be written the model is
    // not started.
    if (!module1_.writeIndata(this, inputval[8]->text(), method, frictionMethod)) return;
    module1_.startModel(this);
}

// Runs when the model has ended in whatever way. The files are read before the outcome is looked
// at, so results written before a crash or a timeout are shown too.
void Input_form::showModelResults(const ModelOutcome& outcome) {
    // The output window is made for the first outcome and used again for later ones.
    if (!output_) output_ = new Output_form(this);
    const QString folder = module1_.runFolder();
    const bool reportRead = output_->readReport(folder);
    const bool tableRead = output_->readTable(folder, 1);
    output_->readTable(folder, 2, !tableRead);
    module1_.restorePointer();
    // Comes before the messages below, so the run is already in the output window when one
    // appears.
    keepAndShowRun(outcome, folder, reportRead, tableRead);

    const QString name = modelFileName();
    QString problem;
    switch (outcome.kind) {
    case ModelOutcome::Kind::Normal:
        break;
    case ModelOutcome::Kind::ExitStatus:
        if (outcome.exitCode == kModelStatusWithWarnings) {
            // A completed calculation with warnings: the model read all of
            // INDATA but rejected a run or could not compute it. The results
            // are shown; the report says why the run has none.
            if (output_->tableSlot(1).values[0].isEmpty()) {
                showError(output_, QStringLiteral("The model %1 did not compute the run: it "
                                                  "rejected it or could not compute it. The "
                                                  "report shows why.")
                                       .arg(name));
            }
            break;
        }
        problem = QStringLiteral("The model %1 stopped early (exit status %2).")
                      .arg(name)
                      .arg(outcome.exitCode);
        break;
    case ModelOutcome::Kind::Crashed:
        problem = QStringLiteral("The model %1 stopped early: it crashed.").arg(name);
        break;
    case ModelOutcome::Kind::TimedOut:
        problem = QStringLiteral("The model %1 had not finished after %2 s and was stopped.")
                      .arg(name)
                      .arg(module1_.timeLimit() / 1000.0);
        // The limit is in milliseconds; dividing by 1000.0 keeps the fraction, so 2500 is reported
        // as 2.5 s.
        break;
    }
    if (!problem.isEmpty()) {
        const QString console = lastLines(outcome.consoleOutput, 12);
        if (!console.isEmpty()) problem += QStringLiteral("\n\nIts last console lines:\n") + console;
        showError(output_, problem);
    }
    emit resultsShown();
}

// Gathers the inputs, result files and notes of the finished run into one record, keeps it on disk
// and adds it to the output window. The output window must have read the report and table before,
// because both are taken from it.
void Input_form::keepAndShowRun(const ModelOutcome& outcome, const QString& folder, bool reportRead,
                                bool tableRead) {
    // The calculation as the runs table keeps it, with copies of its files.
    const auto fileBytes = [&folder](const QString& name) {
        QFile file(folder + QLatin1Char('/') + name);
        // A file that cannot be opened gives the same empty bytes as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    RunRecord run;
    run.inputs = module1_.inputValues();
    // Position 0 of the input values holds the run number and position 15 the method.
    run.runNumber = static_cast<int>(run.inputs[0]);
    run.method = static_cast<int>(run.inputs[15]);
    run.frictionMethod = module1_.frictionMethod();
    run.indata = fileBytes(QStringLiteral("INDATA"));
    run.outdataRead = reportRead;
    run.sedoutRead = tableRead;
    // The raw files are kept only if they were read, so the record's flags and its bytes agree.
    if (reportRead) run.outdata = fileBytes(QStringLiteral("OUTDATA"));
    if (tableRead) run.sedout = fileBytes(QStringLiteral("SEDOUT"));
    run.reportText = output_->reportText();
    run.table = output_->tableSlot(1);
    run.cycleProblem = outcome.cycleProblem;
    // The cycle is read only if the model's outcome reports no problem with it. It is kept twice,
    // parsed for the chart and as the bytes of the file.
    if (run.cycleProblem.isEmpty()) {
        run.cycle = readCycleFile(folder + QLatin1Char('/') + QLatin1String(kCycleFileName));
        run.cycleCsv = fileBytes(QLatin1String(kCycleFileName));
    }
    run.runTableProblem = outcome.runTableProblem;
    if (run.runTableProblem.isEmpty()) run.runCsv = fileBytes(QLatin1String(kRunTableFileName));
    run.outcomeNote = outcomeNote(outcome, run.table);

    // Done only for the first run: later on the session's own folder would be taken for another's
    // and each run would get a new name. If the base name and -2 exist, -3 is used.
    if (!sessionChecked_) {
        // Two front ends started within the same second keep their runs apart.
        const QString base = session_;
        for (int n = 2; QFileInfo::exists(folder + QStringLiteral("/runs/") + session_); ++n)
            session_ = base + QStringLiteral("-%1").arg(n);
        sessionChecked_ = true;
    }
    QString keepError;
    // A failure here does not stop the run from being shown; it is reported after addRun.
    const bool kept = keepRun(run, folder, session_, &keepError);
    output_->setWorkingFolder(folder);
    output_->addRun(run);
    if (!kept)
        showError(output_, QStringLiteral("Run %1 could not be kept in the working folder: %2. Its "
                                          "results are shown, but a later calculation replaces its files.")
                               .arg(run.runNumber)
                               .arg(keepError));

}

void Input_form::b_about_Click() {
    About_form about(this);
    about.exec();
}

void Input_form::b_exit_Click() { close(); }

// Ends the whole program, also when Exit was pressed, since that calls close(). The focused box is
// not checked, and the output window exists only once a run has finished.
void Input_form::closeEvent(QCloseEvent* event) {
    event->accept();
    if (output_) output_->close();
    QCoreApplication::quit();
}

}  // namespace shoalrun

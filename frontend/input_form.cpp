/*
 * Builds the input form, checks what is typed into it and runs the model on it. The designed form
 * is built first, and load() then fills the stored input from the box texts and adds the later
 * choices. A keystroke goes through the event filter and keystrokeFilter(). Leaving a box goes
 * through leaveBox(), which copies the value into module1_'s input if it passes checkBox().
 * Warnings come from a trial computation on the texts in the boxes, so they can differ from the
 * stored input. Start writes INDATA and launches the model, whose finished signal brings the
 * results back to showModelResults().
 */
#include "input_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "about_form.h"
#include "run_rows.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"
#include "summary.h"
#include "icon.h"
#include "messages.h"
#include "numeric_text.h"
#include "output_form.h"
#include "twips.h"

namespace shoalrun {

namespace {

// One row of the layout table. The index is the position in inputval, l_input and l_refused, and
// frame selects both the parent group box and the grid, so the two must agree with the parent
// given when the box was created. Boxes 0 and 12 have no row here because buildDesignedForm()
// makes them separately.
struct BoxDesign {
    int index;
    const char* label;        // the quantity, its unit and its convention
    const char* defaultText;
    int frame;                // 0 the form's own rows, 1 Current, 2 Waves, 3 Sediment bed
    const char* tooltip;      // what to enter
    const char* section;      // the section of docs/conventions.md that explains it
};

// Label and tooltip texts are UTF-8 (degree sign, superscripts).
constexpr BoxDesign kBoxes[] = {
    {1, "Water &depth d (m)", "2", 0,
     "The depth of water at the site, from the still water surface to the bed, in metres (above 0).",
     "Waves: height and period"},
    {2, "Current speed &U (m/s)", "0", 1,
     "The current speed measured (or modelled) at the height z below, in m/s; 0 for waves alone.",
     "The current: speed U at height Z"},
    {3, "Height z of U above the bed (m)", "1", 1,
     "The height above the bed at which the current speed applies, in metres (above 0, at most the "
     "depth); the model carries the speed down to the bed with a logarithmic profile.",
     "The current: speed U at height Z"},
    {4, "Current direction, towards (\xc2\xb0 true)", "0", 1,
     "The compass bearing the current flows towards (not from), 0 to 360 degrees clockwise from true "
     "north.",
     "Directions"},
    {5, "&Wave height Hs (m)", "0", 2,
     "The significant wave height of the sea, in metres; the model takes it as the height of one "
     "regular wave. 0 for a current alone.",
     "Waves: height and period"},
    {6, "Wave &period Tp (s)", "0", 2,
     "The peak period of the waves, in seconds (above 0 when there are waves); 0 for a current alone.",
     "Waves: height and period"},
    {7, "Wave direction, towards (\xc2\xb0 true)", "0", 2,
     "The compass bearing the waves travel towards (not the one they come from), 0 to 360 degrees "
     "clockwise from true north.",
     "Directions"},
    {8, "&Grain size D50", "0.5", 3,
     "The median grain size of the bed sediment, in millimetres (0.01 to 256 mm).", "Glossary"},
    {9, "Ripple height (m)", "0", 3,
     "The height of the ripples on the bed, in metres; 0 for a flat bed (the model then uses the grain "
     "size as the roughness).",
     "Glossary"},
    {10, "Ripple length (m)", "0", 3, "", "Glossary"},
    {11, "Bed slope (\xc2\xb0)", "0", 3, "", "Glossary"},
    {13, "Density of sediment (kg/m\xc2\xb3)", "2650", 0,
     "The density of the grains, in kg/m\xc2\xb3 (quartz sand 2650); above the water's.", "Glossary"},
    {14, "Density of water (kg/m\xc2\xb3)", "1025", 0,
     "The density of the sea water, in kg/m\xc2\xb3 (900 to 1100; sea water about 1025).", "Glossary"},
};

const char* const kFractionLabel = "Fraction of bed (0 to 1), method 6 only";
const char* const kFractionTooltip =
    "The part (0 to 1) of the bed material that has the grain size given. Only the Smith "
    "suspended-load method (6) uses it: its suspended load is for that part of the bed. The other "
    "methods' rates do not change with it.";

// Entry 0 is empty so that the index equals the method number. The texts of 5, 6 and 7 are those
// of the designed form; load() replaces them before the user can choose those methods.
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

// The line under a box that says what the box refused.
QLabel* newRefusalLine(QWidget* parent, int index) {
    // The line quotes what the user typed, so it is plain text: a typed "<b>" must appear as typed
    // and not be taken as markup. It starts hidden and takes up no room until showRefusal() fills
    // it.
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("l_refused_%1").arg(index));
    line->setWordWrap(true);
    line->setTextFormat(Qt::PlainText);
    line->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    line->hide();
    return line;
}

// The box of each value that the model's run record names (the fields a
// rejected run names).
int boxOfRecordName(const std::string& name) {
    // These are the short names found in a result's rejected_fields, which differ from the field
    // names used in fieldOfBox(). A name missing here gives -1, and checks() then looks for
    // another place to show the refusal.
    static const struct {
        const char* name;
        int box;
    } boxes[] = {{"D", 1},    {"U", 2},    {"Z", 3},   {"DIR", 4},  {"WHT", 5},   {"PER", 6},  {"WDIR", 7},
                 {"D50", 8},  {"RH", 9},   {"F", 12},  {"RHOS", 13}, {"RHOW", 14}};
    for (const auto& b : boxes)
        if (name == b.name) return b.box;
    return -1;
}

// The field of the run that box `index` holds (the grain size in mm in its
// box, in metres in the run); nullptr for 10 and 11, which are no values of
// the model.
const FieldInfo* fieldOfBox(int index) {
    // The position in this array is the box number, so "grain_size" at position 8 belongs to
    // inputval[8]. Adding or moving a box means changing this array, kBoxes and boxOfRecordName()
    // together.
    static const char* const names[15] = {nullptr,          "depth",           "current_speed",
                                          "current_height", "current_direction", "wave_height",
                                          "wave_period",    "wave_direction",  "grain_size",
                                          "roughness_height", nullptr,         nullptr,
                                          "fraction",       "sediment_density", "water_density"};
    if (index < 0 || index > 14 || !names[index]) return nullptr;
    return findField(names[index]);
}

// The box of an input field, kMethodBox or kFrictionBox for the method
// codes; -1 for a field the form has no box for.
int boxOfField(const FieldInfo* field) {
    // A fault may carry no field, and -1 then makes boxLabel() return an empty text instead of a
    // wrong label.
    if (!field) return -1;
    const std::string_view name = field->name;
    if (name == "method") return kMethodBox;
    if (name == "friction") return kFrictionBox;
    // Fields are matched by address, not by name, so the pointer must be the table's own entry as
    // findField() returns it. A copy of a FieldInfo would match no box and give -1.
    for (int i = 1; i <= 14; ++i)
        if (fieldOfBox(i) == field) return i;
    return -1;
}

// A field's value as its box shows it: the grain size in mm.
double asBoxShows(const FieldInfo* field, double value) {
    // A stored grain size of 0.0005 m is shown as 0.5, the number the user typed. Other fields,
    // and a null field, pass through unchanged.
    return field && std::string_view(field->name) == "grain_size" ? value * 1000.0 : value;
}

// The words of a leaving box's check for a value that breaks a rule of its
// field in the table: the form's own texts for a value below zero and for a
// zero that the quantity cannot be (the depth, the current's height, the grain
// size); empty where another of the box's checks names the value first.
QString leavingFaultText(double value, int index) {
    // The value is in the unit of the box. A negative number is answered first, whatever the box;
    // a zero in box 5, for instance, returns nothing here and checkBox() goes on to its later
    // tests.
    if (value < 0) return QStringLiteral("The value must not be lower than zero");
    if (value == 0 && (index == 1 || index == 3 || index == 8))
        return QStringLiteral("The value must not be zero");
    return QString();
}

// How the model's run ended, as the runs table notes it; empty when normally.
QString outcomeNote(const ModelOutcome& outcome, const TableSlot& table) {
    const QString name = modelFileName();
    switch (outcome.kind) {
    case ModelOutcome::Kind::Normal:
        return QString();
    case ModelOutcome::Kind::ExitStatus:
        // This exit status means the calculation completed with warnings. Whether the run itself
        // has results is told by the first value of the table: if it is empty the run was not
        // computed and gets a note, otherwise the run counts as normal.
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

QString lastLines(const QString& text, int count) {
    // Trimming first keeps a trailing line break from counting as a line. With 20 lines and a
    // count of 12, mid(8) keeps the last 12. An empty text comes back empty, which
    // showModelResults() relies on to leave out the console heading.
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Without a parent the form is a window of its own, with no maximise button; with one it is an
// ordinary child widget. The same test on the parent later decides whether load() shows the form
// and whether closing it ends the program. The session name is exact only to the second, so it is
// made unique later.
Input_form::Input_form(const QString& applicationFolder, QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget
                             : Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      module1_(applicationFolder),
      session_(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))) {
    buildDesignedForm();
    connect(&module1_, &Module1::finished, this, &Input_form::showModelResults);
}

// Defined here, where Output_form is a complete type, because destroying ownedOutput_ deletes one.
Input_form::~Input_form() = default;

// Creates the widgets first, then fills the grids from kBoxes, then arranges the columns. The
// order of creation sets the default tab order, so moving a "new QLineEdit" also moves its tab
// stop. Several choices are hidden or disabled here and opened up by load().
void Input_form::buildDesignedForm() {
    setWindowTitle(QStringLiteral("Shoalrun96"));
    setWindowIcon(programIcon());

    // Created in the order of the focus chain.
    inputval[1] = new QLineEdit(this);
    f_current = new QGroupBox(QStringLiteral("Current"), this);
    for (int i = 2; i <= 4; ++i) inputval[i] = new QLineEdit(f_current);
    f_waves = new QGroupBox(QStringLiteral("Waves"), this);
    for (int i = 5; i <= 7; ++i) inputval[i] = new QLineEdit(f_waves);
    f_sediment = new QGroupBox(QStringLiteral("Sediment bed"), this);
    for (int i = 8; i <= 11; ++i) inputval[i] = new QLineEdit(f_sediment);
    for (int i = 13; i <= 14; ++i) inputval[i] = new QLineEdit(this);
    f_method = new QGroupBox(QStringLiteral("Calculation method"), this);
    auto* methodLayout = new QVBoxLayout(f_method);
    methodLayout->setSpacing(2);
    for (int i = 1; i <= 7; ++i) {
        Calmethod[i] = new QRadioButton(QString::fromUtf8(kDesignedMethods[i]), f_method);
        Calmethod[i]->setObjectName(QStringLiteral("Calmethod_%1").arg(i));
        Calmethod[i]->installEventFilter(this);
        methodLayout->addWidget(Calmethod[i]);
        // Choosing another button emits toggled twice, once for the button that goes off and once
        // for the one that goes on. Testing "on" runs the trial computation once per change.
        connect(Calmethod[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) updateChecks();
        });
    }
    Calmethod[5]->setEnabled(false);
    Calmethod[6]->hide();
    Calmethod[7]->hide();
    Calmethod[7]->setEnabled(false);

    b_start = new QPushButton(QStringLiteral("&Start calculation"), this);
    b_compare = new QPushButton(QStringLiteral("Compare &methods"), this);
    b_compare->setToolTip(QStringLiteral("Computes these inputs with every transport method and shows "
                                         "their rates side by side"));
    b_about = new QPushButton(QStringLiteral("&About Shoalrun"), this);
    b_exit = new QPushButton(QStringLiteral("E&xit"), this);
    // Enter on a focused button presses it.
    for (QPushButton* button : {b_start, b_compare, b_about, b_exit}) button->setAutoDefault(true);
    connect(b_start, &QPushButton::clicked, this, &Input_form::b_start_Click);
    connect(b_compare, &QPushButton::clicked, this, &Input_form::b_compare_Click);
    connect(b_about, &QPushButton::clicked, this, &Input_form::b_about_Click);
    connect(b_exit, &QPushButton::clicked, this, &Input_form::b_exit_Click);

    // The friction method for waves with a current, below the densities.
    f_friction = new QGroupBox(QStringLiteral("Friction method (waves with a current)"), this);
    auto* frictionLayout = new QHBoxLayout(f_friction);
    Frictionmethod[1] = new QRadioButton(QStringLiteral("1 - Grant and Madsen"), f_friction);
    Frictionmethod[1]->setToolTip(QStringLiteral("Grant and Madsen (1979), for wave-dominated flows"));
    Frictionmethod[2] = new QRadioButton(QStringLiteral("2 - Smith"), f_friction);
    Frictionmethod[2]->setToolTip(QStringLiteral("Smith (1977), for current-dominated flows; it needs waves"));
    for (int i = 1; i <= 2; ++i) {
        Frictionmethod[i]->setObjectName(QStringLiteral("Frictionmethod_%1").arg(i));
        Frictionmethod[i]->installEventFilter(this);
        frictionLayout->addWidget(Frictionmethod[i]);
        connect(Frictionmethod[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) updateChecks();
        });
    }
    frictionLayout->addStretch(1);
    Frictionmethod[1]->setChecked(true);
    f_friction->hide();

    // Box 0 stands for the run number and is never shown; box 12, the
    // fraction of the bed of this grain size, is shown at start-up.
    inputval[0] = new QLineEdit(QStringLiteral("0"), this);
    inputval[12] = new QLineEdit(QStringLiteral("1"), f_sediment);
    inputval[0]->hide();
    inputval[12]->hide();
    l_input[12] = new QLabel(QString::fromUtf8(kFractionLabel), f_sediment);
    l_input[12]->hide();
    inputval[12]->setToolTip(QString::fromUtf8(kFractionTooltip) +
                             QStringLiteral("\n\nF1 or Help \u203a Conventions: the glossary."));

    // Each frame is a grid of label, box and (for the grain size) unit.
    const auto gridOf = [](QGroupBox* frame) {
        auto* grid = new QGridLayout(frame);
        grid->setVerticalSpacing(3);
        grid->setColumnStretch(0, 1);
        return grid;
    };
    // The index is the frame number of kBoxes. Entry 0 is null because those rows go into the
    // separate grid "own", so code must test for frame 0 before using this array.
    QGridLayout* grids[4] = {nullptr, gridOf(f_current), gridOf(f_waves), gridOf(f_sediment)};
    auto* own = new QGridLayout;  // the form's own rows: the depth, the densities
    own->setColumnStretch(0, 1);
    int rows[4] = {0, 0, 0, 0};
    for (const BoxDesign& box : kBoxes) {
        QWidget* frame = box.frame == 1   ? static_cast<QWidget*>(f_current)
                         : box.frame == 2 ? static_cast<QWidget*>(f_waves)
                         : box.frame == 3 ? static_cast<QWidget*>(f_sediment)
                                          : static_cast<QWidget*>(this);
        QLineEdit* edit = inputval[box.index];
        // The label and the refusal line are created in this frame and share a grid with the box.
        // A frame number in kBoxes that disagrees with the parent chosen above would split the row
        // between two parents; a debug build stops here.
        Q_ASSERT(edit->parentWidget() == frame);
        edit->setText(QString::fromUtf8(box.defaultText));
        edit->setFixedWidth(twipsToPixelsX(1080));
        l_input[box.index] = new QLabel(QString::fromUtf8(box.label), frame);
        // The buddy makes the letter marked with & in the label move the focus to this box.
        l_input[box.index]->setBuddy(edit);
        if (*box.tooltip)
            edit->setToolTip(QString::fromUtf8(box.tooltip) +
                             QStringLiteral("\n\nF1 or Help \u203a Conventions: \"%1\".")
                                 .arg(QString::fromUtf8(box.section)));
        l_input[box.index]->setToolTip(edit->toolTip());
        QGridLayout* grid = box.frame == 0 ? own : grids[box.frame];
        // A reference, so that addRow() advances the counter of this frame. A box uses two rows,
        // the second for its refusal line: in the sediment frame box 8 takes rows 0 and 1, box 9
        // rows 2 and 3, and box 12 rows 4 and 5, ahead of box 10.
        int& row = rows[box.frame];
        const auto addRow = [&](int index) {
            grid->addWidget(l_input[index], row, 0);
            grid->addWidget(inputval[index], row, 1);
            // What the box refused, on the line under it, across the row.
            l_refused[index] = newRefusalLine(inputval[index]->parentWidget(), index);
            grid->addWidget(l_refused[index], row + 1, 0, 1, -1);
            row += 2;
        };
        addRow(box.index);
        if (box.index == 9) {
            // The fraction of the bed follows the roughness.
            addRow(12);
            inputval[12]->setFixedWidth(twipsToPixelsX(1080));
        }
    }
    l_input[12]->setToolTip(inputval[12]->toolTip());
    l_mm = new QLabel(QStringLiteral("(mm)"), f_sediment);
    QFont bold = l_mm->font();
    bold.setBold(true);
    l_mm->setFont(bold);
    // Row 0 is right because box 8 is the first sediment box in kBoxes. If the table is reordered,
    // the unit would stand beside another quantity.
    grids[3]->addWidget(l_mm, 0, 2);

    // Box 0 is included, though it has neither a label nor a refusal line. The last good text is
    // recorded before the signal is connected, so the first refused keystroke already has a text
    // to go back to.
    for (int i = 0; i <= 14; ++i) {
        QLineEdit* edit = inputval[i];
        edit->setAlignment(Qt::AlignRight);
        edit->setObjectName(QStringLiteral("inputval_%1").arg(i));
        edit->installEventFilter(this);
        lastGoodText_[i] = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this, i] { keystrokeFilter(i); });
    }

    l_checks = new QLabel(this);
    l_checks->setObjectName(QStringLiteral("l_checks"));
    l_checks->setWordWrap(true);
    l_checks->setTextFormat(Qt::RichText);
    l_checks->hide();

    // The depth, the current, the waves and the densities on the left; the
    // bed, the method and the friction method on the right.
    auto* left = new QVBoxLayout;
    // The loop above placed the depth in "own" together with the densities, but it belongs above
    // the Current frame. Its label, box and refusal line are therefore moved to a grid of their
    // own and removed from "own", whose first two rows stay empty.
    auto* depthRow = new QGridLayout;
    depthRow->setColumnStretch(0, 1);
    depthRow->addWidget(l_input[1], 0, 0);
    depthRow->addWidget(inputval[1], 0, 1);
    own->removeWidget(l_refused[1]);
    depthRow->addWidget(l_refused[1], 1, 0, 1, -1);
    depthRow->setContentsMargins(9, 0, 9, 0);
    left->addLayout(depthRow);
    left->addWidget(f_current);
    left->addWidget(f_waves);
    own->removeWidget(l_input[1]);
    own->removeWidget(inputval[1]);
    own->setContentsMargins(9, 0, 9, 0);
    left->addLayout(own);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(f_sediment);
    right->addWidget(f_method);
    right->addWidget(f_friction);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {b_start, b_compare, b_about, b_exit}) buttons->addWidget(button);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(l_checks);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // The window may not become smaller than its contents need, so it has to grow when the list of
    // warnings or a refusal line appears.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

// The native window handle does not exist until the form is shown, so the filter cannot be
// installed in the constructor.
void Input_form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Mouse presses are seen on the way into the window, before they move
    // the focus, so that leaving a box can be checked first.
    QWindow* handle = window()->windowHandle();
    // A form that is shown again keeps its filter. If it has come to sit in a different window,
    // the filter moves there, so presses are not also watched on the old one.
    if (handle && handle != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        handle->installEventFilter(this);
        watchedWindow_ = handle;
    }
}

// Completes the form that the constructor built and must run before the first calculation: it
// fills module1_'s input from the default texts, sets the run counter and opens the extra choices.
// It takes the input by reference, so the assignments below change module1_ directly.
void Input_form::load() {
    RunInput& values = module1_.input();
    values.method = 1;
    Calmethod[1]->setChecked(true);
    for (int i = 1; i <= 14; ++i) setBoxValue(values, i, valueOfText(inputval[i]->text()));
    // Run numbers go on from the runs kept in the working folder, and this
    // session's runs go into a folder of their own (two sessions started
    // within the same second too).
    const QString working = module1_.workingFolder();
    // If the highest kept run is number 7, counting goes on at 8, so a new run does not share a
    // number with a kept one.
    module1_.setRunCounter(highestKeptRunNumber(working) + 1);
    const QString base = session_;
    // The suffix is always put on the base name, not on the last attempt: S is followed by S-2 and
    // then S-3, never by S-2-3.
    for (int n = 2; QFileInfo::exists(working + QStringLiteral("/runs/") + session_); ++n)
        session_ = base + QStringLiteral("-%1").arg(n);

    if (!parentWidget()) show();
    module1_.checkModelPresent(this);

    l_input[9]->setText(QStringLiteral("Bottom rough&ness height (m)"));
    for (int i : {10, 11}) {
        inputval[i]->hide();
        l_input[i]->hide();
    }

    setWindowTitle(windowTitle().replace(QStringLiteral("96"), QStringLiteral("92")));

    // The order matters: method 7 takes its words from button 5 before button 5 is renamed. mid(1)
    // drops the leading digit, so "5 - Cohesive Sediment Transport Method" becomes "7 - Cohesive
    // Sediment Transport Method".
    Calmethod[7]->setText(QStringLiteral("7") + Calmethod[5]->text().mid(1));
    Calmethod[5]->setText(QStringLiteral("5 - Ackers-White Total Load Equation"));
    Calmethod[6]->setText(QStringLiteral("6 - Smith (1977) Suspended Load (waves+currents)"));
    Calmethod[5]->setEnabled(true);
    Calmethod[6]->show();
    Calmethod[7]->show();
    Calmethod[7]->setToolTip(QStringLiteral("The cohesive method takes six parameters of its own from the "
                                            "file COHESIVE; it cannot be chosen here."));

    // The choices of the model that the designed form lacks: the fraction of
    // the bed material and the friction method for waves with a current.
    inputval[12]->show();
    l_input[12]->show();
    f_friction->show();
    // Box 12 and the friction buttons were created after the Exit button and would be reached last
    // with Tab. setTabOrder() puts its second widget directly after its first, so these calls
    // build the chain step by step: 9, 12, 13, and then the friction buttons after box 14.
    setTabOrder(inputval[9], inputval[12]);
    setTabOrder(inputval[12], inputval[13]);
    setTabOrder(inputval[14], Frictionmethod[1]);
    setTabOrder(Frictionmethod[1], Frictionmethod[2]);
    setBoxValue(values, 12, valueOfText(inputval[12]->text()));
    updateChecks();
}

// Reads the texts as they stand, including a box the user has not left yet, whereas module1_'s
// input holds the values accepted on leaving a box. The trial computation and the comparison of
// methods use this version.
RunInput Input_form::formInput() const {
    RunInput in;
    const auto box = [this](int i) { return valueOfText(inputval[i]->text()); };
    in.run_number = module1_.runCounter();
    in.depth = box(1);
    in.current_speed = box(2);
    in.current_height = box(3);
    in.current_direction = box(4);
    in.wave_height = box(5);
    in.wave_period = box(6);
    in.wave_direction = box(7);
    // The box is in millimetres and the model's input in metres: 0.5 becomes 0.0005. checkBox()
    // does the same division before it applies the field's rules, and asBoxShows() reverses it for
    // messages.
    in.grain_size = box(8) / 1000.0;
    in.roughness_height = box(9);
    in.fraction = box(12);
    in.sediment_density = box(13);
    in.water_density = box(14);
    in.method = chosenMethod();
    in.friction = Frictionmethod[2]->isChecked() ? 2 : 1;
    return in;
}

// Falls back to method 1 when no button is checked, which is the case between the constructor and
// load().
int Input_form::chosenMethod() const {
    for (int i = 1; i <= 7; ++i)
        if (Calmethod[i]->isChecked()) return i;
    return 1;
}

// Runs the model's library on the current texts and turns its answer into texts tied to boxes. A
// run that is not computed returns early with the reasons alone; the remarks about waves and the
// bed further down apply to computed runs. Nothing is changed on screen: updateChecks() does that.
QList<BoxCheck> Input_form::checks() const {
    QList<BoxCheck> found;
    const RunInput in = formInput();
    // The model itself says what it will refuse or leave out: the run is
    // computed by the library on the values in the boxes.
    const RunResult r = compute(in);
    // Drops an exact repeat at the same box but keeps the same text at different boxes, because
    // updateChecks() later merges those into one line that names the boxes together.
    const auto add = [&found](int box, const QString& text) {
        for (const BoxCheck& c : found)
            if (c.box == box && c.text == text) return;
        found.append({box, text});
    };
    // A refusal is explained in steps, from the most specific to the most general: known
    // combinations of values, then rules of single fields, then the fields the result names, and
    // finally the method frame. "why" is the general text, made from the warnings or, if there are
    // none, from the result's message; the last two steps use it.
    if (r.status != RunStatus::Computed) {
        QString why;
        for (const Warning& w : r.warnings) why += plainWarning(w) + QLatin1Char(' ');
        if (why.isEmpty()) why = QString::fromStdString(r.message).simplified();
        why = QStringLiteral("The model will not compute this run: ") + why.trimmed();
        // The combinations of values the model has no calculation for are
        // named as such, at each box and choice that makes them; any other
        // refused value at its box.
        using Kind = UncomputableCombination::Kind;
        const QList<UncomputableCombination> combinations = uncomputableCombinations(in, r);
        // Remembers that box 6 already has the text about waves without a period, so the rule for
        // the period does not add a second text for the same cause.
        bool periodNamed = false;
        for (const UncomputableCombination& c : combinations) {
            add(5, c.text);
            switch (c.kind) {
            case Kind::SmithFrictionWithoutWaves:
                add(kFrictionBox, c.text);
                break;
            case Kind::SmithMethodWithoutWaves:
                add(kMethodBox, c.text);
                break;
            case Kind::WavesWithoutPeriod:
                add(6, c.text);
                periodNamed = true;
                break;
            }
        }
        // Tracks whether some box already explains the refusal. A fault whose field has no box
        // does not count, so the fallback below still gets its turn.
        bool placed = !combinations.isEmpty();
        // Each value the table of rules refuses, at its box, in words naming
        // the box, the value and the rule (the combinations above have
        // their own words).
        for (const InputFault& fault : checkInput(in)) {
            const int box = boxOfField(fault.field);
            if (box < 0) continue;
            // A rule that exists because of the chosen method describes the same cause as a
            // combination found above. It is skipped only when there is such a combination;
            // otherwise it is the explanation itself.
            if (fault.rule && fault.rule->method_requirement && !combinations.isEmpty()) continue;
            if (box == 6 && periodNamed) continue;
            // The box and the list name the box already: the value and the rule.
            add(box, QStringLiteral("The model will not compute this run: the value ") + faultRule(fault));
            placed = true;
        }
        // A refusal the table does not explain: the model's own words at
        // the boxes it names.
        if (!placed) {
            for (const std::string& field : r.rejected_fields) {
                const int box = boxOfRecordName(field);
                if (box > 0) {
                    add(box, why);
                    placed = true;
                }
            }
        }
        // The last resort. A run that is refused must leave at least one entry, or updateChecks()
        // would hide the list as if the inputs were fine.
        if (!placed) add(kMethodBox, why);
        return found;
    }
    // The text goes to the depth and to the period, so both boxes are marked; in the list it
    // appears once with both names.
    const QString noWaves = wavesNotAtBed(in, r);
    if (!noWaves.isEmpty()) {
        add(1, noWaves);
        add(6, noWaves);
    }
    // A wave of 3 m in a depth of 2 m gets this remark although the run was computed. Equal values
    // do not.
    if (in.wave_height > in.depth)
        add(5, QStringLiteral("The wave height (%1 m) is above the water depth (%2 m): such waves break "
                              "before they get here.")
                   .arg(shortestText(in.wave_height), shortestText(in.depth)));
    // Warnings are picked by their code, and other codes add nothing to the form. The code strings
    // must stay equal to those the library gives.
    for (const Warning& w : r.warnings) {
        if (w.code == "breaking_waves") add(5, plainWarning(w));
        if (w.code == "grain_size_outside_range") add(8, plainWarning(w));
        if (w.code == "weak_waves_neglected") add(5, plainWarning(w));
    }
    return found;
}

// Redraws the marks of the boxes and frames and the list below them from a fresh call of checks().
// It starts from nothing each time, so a mark disappears as soon as its cause is gone. Each call
// runs the model's library once, which is why it is tied to leaving a box or choosing a button and
// not to keystrokes.
void Input_form::updateChecks() {
    // The friction button is checked during construction, before this label and the row labels
    // exist, and its toggled signal leads here. Without the test the calls below would use widgets
    // that have not been made.
    if (!l_checks) return;
    const QList<BoxCheck> found = checks();
    const auto boxName = [this](int box) {
        if (box == kMethodBox) return QStringLiteral("Calculation method");
        if (box == kFrictionBox) return QStringLiteral("Friction method");
        return l_input[box] ? l_input[box]->text().remove(QLatin1Char('&')) : QString();
    };
    for (int i = 1; i <= 14; ++i) {
        QString text;
        for (const BoxCheck& c : found)
            if (c.box == i) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + c.text;
        inputval[i]->setProperty("checkText", text);
        inputval[i]->setStyleSheet(text.isEmpty() ? QString()
                                                  : QStringLiteral("QLineEdit { background: #fff0c0; }"));
        // The box keeps its help tooltip throughout, and only the label's is replaced by the
        // warning. That is how the label's help can be restored from the box when the warning
        // goes.
        l_input[i] ? l_input[i]->setToolTip(text.isEmpty() ? inputval[i]->toolTip()
                                                           : QStringLiteral("\u26a0 ") + text)
                   : void();
    }
    for (QGroupBox* frame : {f_method, f_friction}) {
        const int box = frame == f_method ? kMethodBox : kFrictionBox;
        QString text;
        for (const BoxCheck& c : found)
            if (c.box == box) text = c.text;
        frame->setToolTip(text);
        frame->setStyleSheet(text.isEmpty() ? QString()
                                            : QStringLiteral("QGroupBox { background: #fff0c0; }"));
    }
    if (found.isEmpty()) {
        l_checks->hide();
        l_checks->clear();
        return;
    }
    // One line per warning, naming every box it concerns.
    QStringList texts;
    // Runs parallel to texts: boxes[i] holds the names for texts[i], so the two lists must grow
    // together. One text found at boxes 1 and 6 becomes a single entry with two names.
    QList<QStringList> boxes;
    for (const BoxCheck& c : found) {
        const qsizetype at = texts.indexOf(c.text);
        if (at < 0) {
            texts.append(c.text);
            boxes.append({boxName(c.box)});
        } else if (!boxes[at].contains(boxName(c.box))) {
            boxes[at].append(boxName(c.box));
        }
    }
    // The label shows rich text, so names and messages are escaped before they go in; a "<" in a
    // message would otherwise be read as the start of a tag.
    QString html = QStringLiteral("<b>Before you compute:</b><ul style=\"margin: 0\">");
    for (qsizetype i = 0; i < texts.size(); ++i)
        html += QStringLiteral("<li><i>%1</i>: %2</li>")
                    .arg(boxes[i].join(QStringLiteral(", ")).toHtmlEscaped(), texts[i].toHtmlEscaped());
    html += QStringLiteral("</ul>");
    l_checks->setText(html);
    l_checks->show();
}

// Puts the inputs of an earlier run back into the form and into module1_'s input, so that Start
// would compute them again. The run number is not taken over. With restoring_ set,
// keystrokeFilter() ignores the changes, which is why the last good text is recorded by hand here.
void Input_form::setInputs(const RunInput& values) {
    restoring_ = true;
    for (int i = 1; i <= 14; ++i) {
        if (i == 10 || i == 11) continue;
        inputval[i]->setText(shortestText(boxValue(values, i)));
        lastGoodText_[i] = inputval[i]->text();
        setBoxValue(module1_.input(), i, boxValue(values, i));
        clearRefusal(i);
    }
    restoring_ = false;
    const int method = values.method;
    // A method whose button is disabled, such as 7, is not selected and the earlier choice stays.
    // The next line therefore stores what the buttons show and not values.method, so the form and
    // the stored input agree.
    if (method >= 1 && method <= 7 && Calmethod[method]->isEnabled()) Calmethod[method]->setChecked(true);
    module1_.input().method = chosenMethod();
    Frictionmethod[values.friction == 2 ? 2 : 1]->setChecked(true);
    // Needed even though the buttons trigger the check themselves: a button that was already
    // checked emits no signal, and the new box values would go unchecked.
    updateChecks();
}

// Called for text changes and again for key releases. The second call records the caret after an
// arrow key, which changes no text. A text that cannot become a number is undone and the box goes
// into the holding state, in which eventFilter() keeps back further characters.
void Input_form::keystrokeFilter(int index) {
    if (restoring_) return;
    QLineEdit* edit = inputval[index];
    if (isAcceptableWhileTyping(edit->text())) {
        // A change the box takes ends what was said about a refused one.
        if (edit->text() != lastGoodText_[index]) clearRefusal(index);
        // Recorded after the comparison above. The key release that follows a refusal finds the
        // restored text equal to this one, so it does not wipe the refusal just shown.
        lastGoodText_[index] = edit->text();
        // With a selection the caret counts from the selection's start.
        lastGoodCaret_[index] = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        return;
    }
    // The refused text has to be compared with the good one now, since the box is about to lose
    // it.
    refusal_[index] = refusalOf(lastGoodText_[index], edit->text());
    heldText_[index].clear();
    holding_[index] = true;
    // setText() moves the caret to the end and emits textChanged. Without this flag the nested
    // call would store that end position in lastGoodCaret_, and the caret would not return to
    // where the user was typing.
    restoring_ = true;
    edit->setText(lastGoodText_[index]);
    edit->setCursorPosition(lastGoodCaret_[index]);
    restoring_ = false;
    showRefusal(index);
}

// Builds the line from the stored refusal and the characters held back since, so it can be called
// again for each further character. The text also goes to the accessible description, where a
// screen reader can find it.
void Input_form::showRefusal(int index) {
    const Refusal& r = refusal_[index];
    const auto quoted = [](const QString& text) { return QStringLiteral("\u201c%1\u201d").arg(text); };
    QString text = r.character.isEmpty()
                       ? QStringLiteral("Not accepted: %1.").arg(r.reason)
                       : QStringLiteral("%1 not accepted: %2.").arg(quoted(r.character), r.reason);
    if (!heldText_[index].isEmpty())
        text += QStringLiteral(" Not added after it: %1. %2")
                    .arg(quoted(heldText_[index]),
                         r.meant.isEmpty()
                             ? QStringLiteral("Backspace, Delete or an arrow key to go on.")
                             : QStringLiteral("Type %1, or Backspace, Delete or an arrow key, to go on.")
                                   .arg(quoted(r.meant)));
    l_refused[index]->setText(text);
    l_refused[index]->show();
    inputval[index]->setAccessibleDescription(text);
}

// Ends the holding state first, even when no line is showing. Box 0 has no refusal line, hence the
// null test.
void Input_form::clearRefusal(int index) {
    holding_[index] = false;
    heldText_[index].clear();
    // isHidden() asks whether the line itself was hidden. isVisible() would also be false while
    // the window is not on screen, and an old refusal could then stay behind.
    if (!l_refused[index] || l_refused[index]->isHidden()) return;
    l_refused[index]->hide();
    l_refused[index]->clear();
    inputval[index]->setAccessibleDescription(QString());
}

// Returns the first objection to the text of a box, or an empty text if it may be left. The value
// is written as soon as the text is a number, even if a rule then refuses it, so a caller must
// look at the message before using it.
QString Input_form::checkBox(int index, double* value) const {
    const std::optional<double> number = numberFromText(inputval[index]->text());
    if (!number) return QStringLiteral("The value must be a number");
    const double v = *number;
    *value = v;
    // The rules of the value itself, from the model's table of fields.
    std::optional<InputFault> fault;
    // A fault found here is not reported at once unless the form has its own words for it. It is
    // kept while the form's tests below run, since their wording takes precedence, and is reported
    // at the end if none of them objects.
    if (const FieldInfo* field = fieldOfBox(index)) {
        fault = checkValue(*field, index == 8 ? v / 1000.0 : v);
        if (fault) {
            const QString words = leavingFaultText(v, index);
            if (!words.isEmpty()) return words;
        }
    }
    // The form's own: a direction is a bearing from 0 to 360.
    if (v < 0 && index != 11) return QStringLiteral("The value must not be lower than zero");
    // Neighbouring boxes are read from the screen and not from the stored input, so the comparison
    // is with what the user sees.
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
        // The depth, the current height and the roughness height are compared whichever of the
        // three is left, because changing the depth can upset either of the others. Equal values
        // pass these two tests: a depth of 2 with a height of 2 goes on to the fault kept above.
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
        if (v < 900 || v > 1100) return QStringLiteral("The value must be between 900 and 1100");
        return densityTest();
    case 13:
        return densityTest();
    default:
        break;
    }
    if (fault) return faultSentence(*fault);
    return QString();
}

// Removes the & that marks the shortcut letter: "Water &depth d (m)" gives "Water depth d (m)". An
// unknown box, or one without a label, gives an empty text, which callers replace by the field's
// name.
QString Input_form::boxLabel(int box) const {
    if (box == kMethodBox) return QStringLiteral("Calculation method");
    if (box == kFrictionBox) return QStringLiteral("Friction method");
    if (box < 0 || box > 14 || !l_input[box]) return QString();
    return l_input[box]->text().remove(QLatin1Char('&'));
}

QString Input_form::faultSentence(const InputFault& fault) const {
    const QString label = boxLabel(boxOfField(fault.field));
    return QStringLiteral("%1: %2")
        .arg(label.isEmpty() && fault.field ? QString::fromUtf8(fault.field->name) : label, faultRule(fault));
}

// Writes a rule as "value must be ...", with numbers in the unit of the box. A fault without a
// rule is worded as a value that is not finite, so the rule pointer is used only in cases that
// have one.
QString Input_form::faultRule(const InputFault& fault) const {
    using Test = ValueRule::Test;
    const auto nameOf = [this](const FieldInfo* field) {
        const QString label = boxLabel(boxOfField(field));
        return label.isEmpty() && field ? QString::fromUtf8(field->name) : label;
    };
    const ValueRule* rule = fault.rule;
    const auto number = [&fault](double v) { return shortestText(asBoxShows(fault.field, v)); };
    QString must;
    switch (rule ? rule->test : Test::Finite) {
    case Test::Finite:
        must = QStringLiteral("a finite number");
        break;
    case Test::WholeNumber:
        must = QStringLiteral("a whole number");
        break;
    case Test::Above:
    case Test::AtLeast:
        must = rule->test == Test::Above ? QStringLiteral("above ") : QStringLiteral("at least ");
        // A bound taken from another field is given by that field's label and its present value,
        // so the user sees which box to change. A fixed bound belongs to this field and is
        // converted to its box's unit.
        must += rule->bound_field ? QStringLiteral("%1, which is %2")
                                        .arg(nameOf(findField(rule->bound_field)), shortestText(fault.bound))
                                  : number(fault.bound);
        break;
    case Test::OneOf:
        // With bounds 1 and 2 this gives "1 or 2"; with 1 and 7 it gives "one of 1 to 7".
        must = rule->upper == rule->bound + 1
                   ? QStringLiteral("%1 or %2").arg(shortestText(rule->bound), shortestText(rule->upper))
                   : QStringLiteral("one of %1 to %2").arg(shortestText(rule->bound), shortestText(rule->upper));
        break;
    }
    // A rule that holds under a condition must name it, or the user would see a limit that seems
    // not to apply to the other runs.
    if (rule && rule->when.test != RuleCondition::Test::Always) {
        const QString other = nameOf(findField(rule->when.field));
        must += rule->when.test == RuleCondition::Test::Above
                    ? QStringLiteral(" when %1 is above %2").arg(other, shortestText(rule->when.value))
                    : QStringLiteral(" when %1 is %2").arg(other, shortestText(rule->when.value));
    }
    return QStringLiteral("%1 must be %2.").arg(number(fault.value), must);
}

// The one place where a typed value enters module1_'s input. Callers use the result to decide
// about the focus: Move after a good value, Stay when the user wants to correct it,
// MoveAfterCancel when the stored value was put back.
Input_form::Leave Input_form::leaveBox(int index) {
    double value = 0;
    const QString message = checkBox(index, &value);
    if (message.isEmpty()) {
        setBoxValue(module1_.input(), index, value);
        updateChecks();
        return Leave::Move;
    }
    if (showMessage(this, MessageKind::RetryCancel, kAppTitle, message) == QMessageBox::Retry) {
        inputval[index]->setFocus(Qt::OtherFocusReason);
        return Leave::Stay;
    }
    // Any answer but Retry brings back the stored value, which is the last one accepted for this
    // box. Grain size goes through boxValue(), so it returns in the unit of the box.
    inputval[index]->setText(shortestText(boxValue(module1_.input(), index)));
    updateChecks();
    return Leave::MoveAfterCancel;
}

int Input_form::boxIndexOf(const QObject* object) const {
    for (int i = 0; i <= 14; ++i)
        if (inputval[i] == object) return i;
    return -1;
}

// With no focused widget, or one that is not a box, the result is -1.
int Input_form::focusedBox() const { return boxIndexOf(QApplication::focusWidget()); }

// Returns true to swallow a press and false to let it go on to the widget. It has to act on the
// window's event, because by the time the widget sees the press the focus may have left the box
// and Retry could no longer hold the user there.
bool Input_form::mouseDownOnWindow(QObject* watched, QEvent* event) {
    if (!watchedWindow_ || watched != watchedWindow_) return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const int box = focusedBox();
    if (box < 0) return false;
    // The event belongs to the window, so its position is in window coordinates and the control
    // under it must be looked up from the top-level widget.
    QWidget* target = window()->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Only a control that takes the focus makes the user leave the box; Exit
    // leaves without a check.
    if (!target || target == inputval[box] || target == b_exit || !target->isEnabled() ||
        !(target->focusPolicy() & Qt::ClickFocus))
        return false;
    switch (leaveBox(box)) {
    case Leave::Move:
        return false;
    case Leave::Stay:
        return true;
    case Leave::MoveAfterCancel:
        // The press was answered by the message box; carry out the click here.
        target->setFocus(Qt::MouseFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(target)) button->click();
        return true;
    }
    return false;
}

// Serves three kinds of watched objects: the window for mouse presses, the boxes for focus and
// keys, and the radio buttons for Enter. Returning true stops the event; a handled Tab or Enter
// must stop, or the focus would move twice.
bool Input_form::eventFilter(QObject* watched, QEvent* event) {
    if (mouseDownOnWindow(watched, event)) return true;

    const int index = boxIndexOf(watched);
    if (index >= 0) {
        QLineEdit* edit = inputval[index];
        switch (event->type()) {
        case QEvent::FocusIn:
            // Coming back to a box ends an earlier holding state, and the text found there becomes
            // the one a refused keystroke returns to.
            holding_[index] = false;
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
            const auto* keyEvent = static_cast<QKeyEvent*>(event);
            const int key = keyEvent->key();
            // After a refusal, printable characters are kept out of the box and shown in the
            // refusal line, so that the rest of a number is not joined to the part before the
            // refused character. The suggested character, or a key that types nothing printable,
            // ends this and is then handled as usual. Shortcuts with Ctrl, Alt or Meta also end
            // it.
            if (holding_[index]) {
                const QString typed = keyEvent->text();
                const bool types = !typed.isEmpty() && typed.at(0).isPrint() &&
                                   !(keyEvent->modifiers() &
                                     (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
                if (types && typed != refusal_[index].meant) {
                    heldText_[index] += typed;
                    showRefusal(index);
                    return true;
                }
                holding_[index] = false;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (leaveBox(index) != Leave::Stay) focusNextChild();
                return true;
            }
            if (key == Qt::Key_F1) {
                emit helpRequested(QStringLiteral("conventions.md"));
                return true;
            }
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                if (leaveBox(index) == Leave::Stay) return true;
                // Moves forward for a plain Tab and back for Backtab or Tab with Shift. This is
                // done by hand because the value had to be checked before the focus moved.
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

// The order of the tests matters: nothing is written while a model is running, since it may still
// be using the files of the working folder. Choosing a radio button does not update module1_'s
// stored input, so the method and the friction method are read from the buttons now and passed on.
void Input_form::b_start_Click() {
    if (module1_.isModelRunning()) {
        showError(this, QStringLiteral("The model is still running. Its results are shown when it "
                                       "has finished."));
        return;
    }
    if (!module1_.checkModelPresent(this)) return;
    const int method = chosenMethod();
    const int frictionMethod = Frictionmethod[2]->isChecked() ? 2 : 1;
    if (!module1_.writeIndata(this, inputval[8]->text(), method, frictionMethod)) return;
    // Emitted after INDATA was written and before the model starts, so a listener hears of
    // calculations that really go ahead and hears of them before their results.
    emit calculationStarted();
    module1_.startModel(this);
}

// Compares the texts now in the boxes, without INDATA or the model program and without waiting for
// a run in progress.
void Input_form::b_compare_Click() {
    if (!output_) setOutputForm(nullptr);
    output_->showComparison(formInput());
    if (!output_->parentWidget()) output_->show();
}

// Must be called before output_ is used. With null the form makes and owns an output window;
// otherwise the form given stays the property of the caller and has to outlive its use here.
// Choosing a run in its table puts that run's inputs back into the boxes.
void Input_form::setOutputForm(Output_form* output) {
    if (!output) {
        ownedOutput_ = std::make_unique<Output_form>();
        output = ownedOutput_.get();
    }
    output_ = output;
    output_->setWorkingFolder(module1_.workingFolder());
    connect(output_, &Output_form::runChosen, this, [this](int index) {
        const RunRecord& run = output_->runs()[index];
        setInputs(run.input);
    });
}

// Runs once the model has ended, however it ended. The output files are read first, then the run
// is recorded, and messages come last, so the results are already in place behind a message box.
void Input_form::showModelResults(const ModelOutcome& outcome) {
    if (!output_) setOutputForm(nullptr);
    const QString folder = module1_.runFolder();
    const bool reportRead = output_->readReport(folder);
    const bool tableRead = output_->readTable(folder, 1);
    output_->readTable(folder, 2, !tableRead);
    module1_.restorePointer();
    keepAndShowRun(outcome, folder, reportRead, tableRead);

    const QString name = modelFileName();
    QString problem;
    switch (outcome.kind) {
    case ModelOutcome::Kind::Normal:
        break;
    case ModelOutcome::Kind::ExitStatus:
        // Ending with warnings is not treated as an early stop, so "problem" stays empty and no
        // console lines are shown. A message appears only if the table has no first value, with
        // the library's reason added when the library did compute an answer.
        if (outcome.exitCode == kModelStatusWithWarnings) {
            // A completed calculation with warnings: the model read all of
            // INDATA but rejected a run or could not compute it. The results
            // are shown; the report says why the run has none.
            if (output_->tableSlot(1).values[0].isEmpty()) {
                // Why, in words, where the library says it.
                const RunResult& result = outcome.library.cycle.result;
                QString why;
                if (outcome.library.computed && result.status != RunStatus::Computed)
                    why = QLatin1Char(' ') + notComputedReason(outcome.library.input, result);
                showError(output_, QStringLiteral("The model %1 did not compute the run: it "
                                                  "rejected it or could not compute it.%2 The "
                                                  "report shows why.")
                                       .arg(name, why));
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
        // The limit is kept in milliseconds and shown in seconds: 60000 reads as 60 s.
        problem = QStringLiteral("The model %1 had not finished after %2 s and was stopped.")
                      .arg(name)
                      .arg(module1_.timeLimit() / 1000.0);
        break;
    }
    if (!problem.isEmpty()) {
        const QString console = lastLines(outcome.consoleOutput, 12);
        if (!console.isEmpty()) problem += QStringLiteral("\n\nIts last console lines:\n") + console;
        showError(output_, problem);
    }
    emit resultsShown();
}

// Collects the inputs, file contents, tables and library result into one record, then keeps it on
// disk and adds it to the table. It depends on the report and the table having been read into
// output_ beforehand.
void Input_form::keepAndShowRun(const ModelOutcome& outcome, const QString& folder, bool reportRead,
                                bool tableRead) {
    // The calculation as the runs table keeps it, with copies of its files.
    const auto fileBytes = [&folder](const QString& name) {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    RunRecord run;
    run.input = module1_.input();
    run.runNumber = run.input.run_number;
    run.method = run.input.method;
    run.frictionMethod = module1_.frictionMethod();
    run.indata = fileBytes(QStringLiteral("INDATA"));
    run.outdataRead = reportRead;
    run.sedoutRead = tableRead;
    // The file is copied only if it was read for this run; otherwise the record leaves the
    // contents empty, and outdataRead tells the two cases apart.
    if (reportRead) run.outdata = fileBytes(QStringLiteral("OUTDATA"));
    if (tableRead) run.sedout = fileBytes(QStringLiteral("SEDOUT"));
    run.reportText = output_->reportText();
    run.table = output_->tableSlot(1);
    run.library = outcome.library;
    if (run.library.computed) {
        run.cycleCsv = cycleCsv(run.library.cycle, run.runNumber);
        run.runCsv = runRowCsv(run.library.input, run.library.cycle.result);
    }
    // Must follow the assignment of run.table, because the note depends on whether the table has a
    // first value.
    run.outcomeNote = outcomeNote(outcome, run.table);

    // load() already chose a free name, but another front end may have taken it since. The check
    // is done once, before the first run is kept: afterwards the folder exists because of this
    // session's own runs, and checking again would give later runs a new name each time.
    if (!sessionChecked_) {
        // Two front ends started within the same second keep their runs apart.
        const QString base = session_;
        for (int n = 2; QFileInfo::exists(folder + QStringLiteral("/runs/") + session_); ++n)
            session_ = base + QStringLiteral("-%1").arg(n);
        sessionChecked_ = true;
    }
    QString keepError;
    const bool kept = keepRun(run, folder, session_, &keepError);
    output_->setWorkingFolder(folder);
    // The run is added whether or not it could be kept on disk, so a full or read-only folder does
    // not cost the user the results on screen.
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

// Closes the top-level window, which is the main window when the form is embedded and the form
// itself when it stands alone.
void Input_form::b_exit_Click() { window()->close(); }

// Standing alone, the form also closes the output window and quits, since that window could
// otherwise keep the program running.
void Input_form::closeEvent(QCloseEvent* event) {
    event->accept();
    if (parentWidget()) return;  // the main window ends the program
    if (output_) output_->close();
    QCoreApplication::quit();
}

}  // namespace shoalrun

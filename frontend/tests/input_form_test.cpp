// The input form: start-up state, keystroke filter, focus, Enter, and the
// checks made when a box is left.
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <QtTest>

#include "input_form.h"
#include "numeric_text.h"
#include "shoalrun/compute.h"
#include "test_support.h"
#include "twips.h"

using namespace shoalrun;
using namespace shoalrun::test;

class InputFormTest : public QObject {
    Q_OBJECT

private:
    // Declared in the order in which they are built. Members are destroyed in reverse order, so
    // the form goes before the recorder and the folder it works with.
    std::unique_ptr<AppFolder> folder;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<Input_form> form;

    // A click as the user makes it: through the window, so that leaving a box
    // is checked before the focus moves.
    void clickOn(QWidget* widget) {
        // mapTo() turns the centre of the widget into form coordinates, which is what the window
        // handle expects. It also works for boxes inside a frame, but the widget must be a
        // descendant of the form.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(form.get(), widget->rect().center()));
    }
    // Puts the focus into a box and types the text over its selected content.
    void typeInto(int box, const QString& text) {
        // Focus arrives asynchronously on some platforms, so the next line polls for it; keys sent
        // earlier could meet a box that is not ready for them.
        form->inputval[box]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->inputval[box]->hasFocus());
        // Ctrl+A and Delete empty the box even when it already had the focus and nothing was
        // selected, as when a test types into the same box twice. With an empty text the box
        // simply stays empty, which the "empty" rows rely on.
        QTest::keyClick(form->inputval[box], Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->inputval[box], Qt::Key_Delete);
        QTest::keyClicks(form->inputval[box], text);
    }

private slots:
    // Runs before each test function and before each row of a data-driven one. The order matters:
    // the form needs the folder's path, and the recorder must be there before load(), which can
    // already show a message when the model is absent. If a check in here fails, Qt Test does not
    // run the test itself.
    void init() {
        folder = std::make_unique<AppFolder>(true);
        recorder = std::make_unique<MessageRecorder>();
        form = std::make_unique<Input_form>(folder->path());
        form->load();
        // load() has shown the window, but showing is asynchronous. The tests need it exposed for
        // clicks and active for keyboard focus, so both are awaited before a test begins.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() {
        // The form goes first, so that anything it does while closing still finds the recorder and
        // the folder. Explicit resets also make sure that the old objects are gone before the next
        // init() creates new ones.
        form.reset();
        recorder.reset();
        folder.reset();
    }

    void startUpState() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Shoalrun92"));
        QVERIFY(recorder->messages.isEmpty());  // the model is present

        const char* const texts[15] = {"0", "2", "0", "1", "0", "0", "0", "0", "0.5",
                                       "0",  "0", "0", "1", "2650", "1025"};
        const double values[15] = {0, 2, 0, 1, 0, 0, 0, 0, 0.5, 0, 0, 0, 1, 2650, 1025};
        int shown = 0;
        for (int i = 0; i <= 14; ++i) {
            QCOMPARE(form->inputval[i]->text(), QString::fromLatin1(texts[i]));
            QVERIFY(form->inputval[i]->alignment() & Qt::AlignRight);
            if (i >= 1) QCOMPARE(boxValue(form->module1().input(), i), values[i]);
            if (form->inputval[i]->isVisible()) ++shown;
        }
        // Eleven boxes of the designed form and the fraction of the bed material.
        QCOMPARE(shown, 12);
        for (int i : {0, 10, 11}) QVERIFY(!form->inputval[i]->isVisible());
        QVERIFY(form->inputval[12]->isVisible());
        QCOMPARE(form->inputval[12]->parentWidget(), form->f_sediment);
        QCOMPARE(form->l_input[12]->text(), QStringLiteral("Fraction of bed (0 to 1), method 6 only"));
        QCOMPARE(boxValue(form->module1().input(), 12), 1.0);
        // The friction method for waves with a current: Grant and Madsen first.
        QVERIFY(form->f_friction->isVisible());
        QCOMPARE(form->Frictionmethod[1]->text(), QStringLiteral("1 - Grant and Madsen"));
        QCOMPARE(form->Frictionmethod[2]->text(), QStringLiteral("2 - Smith"));
        for (int i = 1; i <= 2; ++i)  // the captions fit their buttons
            QVERIFY(form->Frictionmethod[i]->sizeHint().width() <= form->Frictionmethod[i]->width());
        QVERIFY(form->Frictionmethod[1]->isChecked());
        QVERIFY(!form->Frictionmethod[2]->isChecked());
        // The new controls lie inside the window and overlap no other control.
        const QRect window = form->rect();
        QList<QWidget*> placed = {form->f_current, form->f_waves, form->f_sediment, form->f_method,
                                  form->f_friction, form->b_start, form->b_about, form->b_exit,
                                  form->inputval[1], form->inputval[13], form->inputval[14]};
        for (QWidget* a : placed) {
            QVERIFY2(window.contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget* b : placed)
                if (a != b) QVERIFY(!a->geometry().intersects(b->geometry()));
        }
        const QRect fraction = form->inputval[12]->geometry();
        QVERIFY(form->f_sediment->rect().contains(fraction));
        for (int i : {8, 9}) QVERIFY(!fraction.intersects(form->inputval[i]->geometry()));
        QCOMPARE(form->module1().input().method, 1);
        QCOMPARE(form->module1().runCounter(), 1);

        // Each label gives the quantity, its unit and its convention; an
        // access key (&) takes the focus to the box.
        const QStringList labels = {
            "Water &depth d (m)", "Current speed &U (m/s)", "Height z of U above the bed (m)",
            QString::fromUtf8("Current direction, towards (\u00b0 true)"), "&Wave height Hs (m)",
            "Wave &period Tp (s)", QString::fromUtf8("Wave direction, towards (\u00b0 true)"),
            "&Grain size D50", "Bottom rough&ness height (m)"};
        for (int i = 1; i <= 9; ++i) {
            QCOMPARE(form->l_input[i]->text(), labels[i - 1]);
            QCOMPARE(form->l_input[i]->buddy(), form->inputval[i]);
        }
        QCOMPARE(form->l_input[13]->text(), QString::fromUtf8("Density of sediment (kg/m\u00b3)"));
        QCOMPARE(form->l_input[14]->text(), QString::fromUtf8("Density of water (kg/m\u00b3)"));
        // Every box says what to enter and where the conventions are.
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14}) {
            QVERIFY2(!form->inputval[i]->toolTip().isEmpty(), qPrintable(QString::number(i)));
            QVERIFY(form->inputval[i]->toolTip().contains("Conventions"));
        }
        QVERIFY(form->inputval[4]->toolTip().contains("towards (not from)"));
        QVERIFY(form->inputval[6]->toolTip().contains("peak period"));
        // The fraction says which method it affects.
        QVERIFY(form->inputval[12]->toolTip().contains("Only the Smith suspended-load method (6) uses it"));
        QVERIFY(!form->l_input[10]->isVisible());
        QVERIFY(!form->l_input[11]->isVisible());
        QCOMPARE(form->l_mm->text(), QStringLiteral("(mm)"));
        QVERIFY(form->l_mm->font().bold());
        QCOMPARE(form->inputval[2]->parentWidget(), form->f_current);
        QCOMPARE(form->inputval[5]->parentWidget(), form->f_waves);
        QCOMPARE(form->inputval[9]->parentWidget(), form->f_sediment);
        QCOMPARE(form->f_method->title(), QStringLiteral("Calculation method"));

        const QStringList captions = {
            "1 - Engelund-Hansen (1967) Total Load Equation",
            "2 - Einstein-Brown (1950) Bedload Equation",
            "3 - Bagnold (1963) Total Load Equation",
            "4 - Yalin (1963) Bedload Equation",
            "5 - Ackers-White Total Load Equation",
            "6 - Smith (1977) Suspended Load (waves+currents)",
            "7 - Cohesive Sediment Transport Method"};
        for (int i = 1; i <= 7; ++i) {
            QCOMPARE(form->Calmethod[i]->text(), captions[i - 1]);
            QVERIFY(form->Calmethod[i]->isVisible());
            QCOMPARE(form->Calmethod[i]->isEnabled(), i != 7);
            QCOMPARE(form->Calmethod[i]->isChecked(), i == 1);
        }
        QCOMPARE(form->b_start->text(), QStringLiteral("&Start calculation"));
        QCOMPARE(form->b_compare->text(), QStringLiteral("Compare &methods"));
        QCOMPARE(form->b_about->text(), QStringLiteral("&About Shoalrun"));
        QCOMPARE(form->b_exit->text(), QStringLiteral("E&xit"));

        saveScreenshot(form.get(), QStringLiteral("Input_form"));
    }

    void typingKeepsNumericText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sign alone") << "-" << "-";
        QTest::newRow("point alone") << "." << ".";
        QTest::newRow("trailing point") << "1." << "1.";
        QTest::newRow("exponent letter") << "1E" << "1E";
        QTest::newRow("exponent sign") << "1E-" << "1E-";
        QTest::newRow("exponent") << "2.5e-3" << "2.5e-3";
        // A refused character holds the number as it stood: what is typed
        // after it does not join the digits around it into another number.
        QTest::newRow("letter rejected") << "1a" << "1";
        QTest::newRow("second point rejected") << "1.2.3" << "1.2";
        QTest::newRow("sign inside rejected") << "1-2" << "1";
        QTest::newRow("blank rejected") << "1 2" << "1";
    }
    void typingKeepsNumericText() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        typeInto(2, typed);
        QCOMPARE(form->inputval[2]->text(), expected);
    }

    void rejectedKeyKeepsTextAndCaret() {
        typeInto(6, QStringLiteral("12"));
        QTest::keyClick(form->inputval[6], Qt::Key_Left);
        QCOMPARE(form->inputval[6]->cursorPosition(), 1);
        QTest::keyClick(form->inputval[6], Qt::Key_A);
        QCOMPARE(form->inputval[6]->text(), QStringLiteral("12"));
        QCOMPARE(form->inputval[6]->cursorPosition(), 1);
        // A digit typed straight after it is held back too ...
        QTest::keyClick(form->inputval[6], Qt::Key_5);
        QCOMPARE(form->inputval[6]->text(), QStringLiteral("12"));
        QVERIFY(form->l_refused[6]->text().contains(QString::fromUtf8("Not added after it: \u201c5\u201d")));
        // ... until the user corrects: after an arrow key typing goes on at
        // the caret, and the line goes once the box takes a change.
        QTest::keyClick(form->inputval[6], Qt::Key_Right);
        QTest::keyClick(form->inputval[6], Qt::Key_Left);
        QTest::keyClick(form->inputval[6], Qt::Key_5);
        QCOMPARE(form->inputval[6]->text(), QStringLiteral("152"));
        QVERIFY(form->l_refused[6]->isHidden());
    }

    // What the user typed: a comma, the letter O, a second point.
    void refusedCharacterIsSaidAndChangesNoNumber_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("before");   // the box's accepted text
        QTest::addColumn<QString>("typed");    // typed over it
        QTest::addColumn<QString>("kept");     // the box's text afterwards
        QTest::addColumn<QString>("reason");   // the line under the box
        QTest::addColumn<double>("never");     // the typed digits run together
        const QString comma = QString::fromUtf8("\u201c,\u201d not accepted: use a point for decimals.");
        const QString letterO = QString::fromUtf8("\u201cO\u201d not accepted: that is the letter O; type the "
                                                  "digit 0 for zero.");
        const QString point = QString::fromUtf8("\u201c.\u201d not accepted: a number has one decimal point.");
        QTest::newRow("0,5 as a current") << 2 << "0.2" << "0,5" << "0" << comma << 5.0;
        QTest::newRow("2O.5 as a depth") << 1 << "2" << "2O.5" << "2" << letterO << 2.5;
        QTest::newRow("1.2.3 as a wave height") << 5 << "0" << "1.2.3" << "1.2" << point << 1.23;
        QTest::newRow("0,5 as a grain size") << 8 << "0.5" << "0,5" << "0" << comma << 5.0;
        QTest::newRow("1,025 as a water density") << 14 << "1000" << "1,025" << "1" << comma << 1025.0;
        QTest::newRow("a sign inside") << 6 << "8" << "1-2" << "1"
                                       << QString::fromUtf8("\u201c-\u201d not accepted: a sign goes only at "
                                                            "the start of the number or just after its E.")
                                       << 12.0;
        QTest::newRow("a second exponent") << 3 << "1" << "1E2E3" << "1E2"
                                           << QString::fromUtf8("\u201cE\u201d not accepted: a number has one "
                                                                "exponent E.")
                                           << 1E23;
    }
    void refusedCharacterIsSaidAndChangesNoNumber() {
        QFETCH(int, box);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, reason);
        QFETCH(double, never);
        if (before != form->inputval[box]->text()) {
            typeInto(box, before);
            QTest::keyClick(form->inputval[box], Qt::Key_Tab);
        }
        const double stored = boxValue(form->module1().input(), box);
        QCOMPARE(stored, before.toDouble());
        QLineEdit* edit = form->inputval[box];
        typeInto(box, typed);
        // The box holds the number up to the refused character, never the
        // characters around it run together; the line under it says why and
        // what was left out.
        QCOMPARE(edit->text(), kept);
        QLabel* line = form->l_refused[box];
        QVERIFY(line->isVisible());
        QVERIFY2(line->text().startsWith(reason), qPrintable(line->text()));
        const QString refused = typed.mid(kept.size() + 1);
        QVERIFY2(line->text().contains(QString::fromUtf8("Not added after it: \u201c%1\u201d").arg(refused)),
                 qPrintable(line->text()));
        QVERIFY(line->geometry().top() >= edit->geometry().bottom());  // under its box
        QCOMPARE(edit->accessibleDescription(), line->text());
        // Only that box says so.
        for (int i = 1; i <= 14; ++i)
            if (i != box && form->l_refused[i]) QVERIFY(form->l_refused[i]->isHidden());
        // No number was made of the text as typed: the stored value changes
        // only when the box is left, to what it shows.
        QCOMPARE(boxValue(form->module1().input(), box), stored);
        recorder->answers = {QMessageBox::Cancel};
        QTest::keyClick(edit, Qt::Key_Tab);
        const double shown = recorder->messages.isEmpty() ? kept.toDouble() : stored;
        QCOMPARE(boxValue(form->module1().input(), box), shown);
        QVERIFY(boxValue(form->module1().input(), box) != never);
        // The line stays after the box is left, so that the value held is
        // seen; a Cancel that puts the stored value back ends it.
        QCOMPARE(line->isVisible(), recorder->messages.isEmpty());
    }

    void refusalEndsWithTheCorrection() {
        // "0,5" then the point the line asks for: 0.5, and the line goes.
        typeInto(2, QStringLiteral("0,5"));
        QCOMPARE(form->inputval[2]->text(), QStringLiteral("0"));
        QTest::keyClicks(form->inputval[2], QStringLiteral(".5"));
        QCOMPARE(form->inputval[2]->text(), QStringLiteral("0.5"));
        QVERIFY(form->l_refused[2]->isHidden());
        QTest::keyClick(form->inputval[2], Qt::Key_Tab);
        QCOMPARE(boxValue(form->module1().input(), 2), 0.5);
        // "2O" then the digit meant: 20.
        typeInto(1, QStringLiteral("2O"));
        QTest::keyClick(form->inputval[1], Qt::Key_0);
        QCOMPARE(form->inputval[1]->text(), QStringLiteral("20"));
        QVERIFY(form->l_refused[1]->isHidden());
        // Backspace ends the hold and edits as usual.
        typeInto(5, QStringLiteral("1.2.3"));
        QTest::keyClick(form->inputval[5], Qt::Key_Backspace);
        QCOMPARE(form->inputval[5]->text(), QStringLiteral("1."));
        QVERIFY(form->l_refused[5]->isHidden());
        QTest::keyClick(form->inputval[5], Qt::Key_3);
        QCOMPARE(form->inputval[5]->text(), QStringLiteral("1.3"));
        // A value put back from a run clears what was said.
        typeInto(6, QStringLiteral("8,5"));
        QVERIFY(form->l_refused[6]->isVisible());
        RunInput values = form->module1().input();
        setBoxValue(values, 6, 9);
        values.method = 1;
        values.friction = 1;
        form->setInputs(values);
        QVERIFY(form->l_refused[6]->isHidden());
        QCOMPARE(form->inputval[6]->text(), QStringLiteral("9"));
    }

    // The reason for each kind of text a box cannot take, from the text it
    // held and the text a keystroke, a paste or a deletion would make.
    void refusalReasons_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("meant");
        QTest::newRow("comma") << "0" << "0," << "," << "use a point for decimals" << ".";
        QTest::newRow("letter O") << "2" << "2O" << "O" << "that is the letter O; type the digit 0 for zero" << "0";
        QTest::newRow("letter o") << "1" << "1o" << "o" << "that is the letter O; type the digit 0 for zero" << "0";
        QTest::newRow("second point") << "1.2" << "1.2." << "." << "a number has one decimal point" << "";
        QTest::newRow("point in the exponent") << "1E2" << "1E2." << "." << "the exponent after E is a whole number" << "";
        QTest::newRow("sign inside") << "1" << "1-" << "-" << "a sign goes only at the start of the number or just after its E" << "";
        QTest::newRow("second exponent") << "1E2" << "1E2e" << "e" << "a number has one exponent E" << "";
        QTest::newRow("exponent first") << "" << "E" << "E" << "the exponent E follows the digits of the number" << "";
        QTest::newRow("space") << "1" << "1 " << "space" << "a number has no spaces" << "";
        QTest::newRow("other letter") << "1" << "1x" << "x"
                                      << "a box takes digits, a point, a sign and an exponent E, no other letters" << "";
        QTest::newRow("other sign") << "1" << "1%" << "%"
                                    << "a box takes digits, a point for decimals, a sign and an exponent E" << "";
        // A paste inside the text: the first character that cannot stand.
        QTest::newRow("paste of 0,45 over 2") << "2" << "0,45" << "," << "use a point for decimals" << ".";
        QTest::newRow("paste into the middle") << "15" << "1a.b5" << "a"
                                               << "a box takes digits, a point, a sign and an exponent E, no other letters" << "";
        // Each character fits where it goes, but not before what follows it.
        QTest::newRow("digit before a sign") << "-2" << "1-2" << "1" << "the number cannot take a digit there" << "";
        // A deletion that leaves no number.
        QTest::newRow("mantissa deleted") << "1.5E3" << "E3" << "" << "what would be left is not a number" << "";
    }
    void refusalReasons() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, character);
        QFETCH(QString, reason);
        QFETCH(QString, meant);
        QVERIFY(isAcceptableWhileTyping(before));
        QVERIFY(!isAcceptableWhileTyping(after));
        const Refusal r = refusalOf(before, after);
        QCOMPARE(r.character, character);
        QCOMPARE(r.reason, reason);
        QCOMPARE(r.meant, meant);
    }

    void pastedTextIsRefusedWhole() {
        // A paste of "0,45" (as a spreadsheet in another locale copies it)
        // leaves the box as it was and names the comma.
        typeInto(2, QStringLiteral("0.3"));
        form->inputval[2]->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("0,45"));
        QTest::keyClick(form->inputval[2], Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->inputval[2]->text(), QStringLiteral("0.3"));
        QVERIFY(form->l_refused[2]->isVisible());
        QVERIFY2(form->l_refused[2]->text().startsWith(
                     QString::fromUtf8("\u201c,\u201d not accepted: use a point for decimals.")),
                 qPrintable(form->l_refused[2]->text()));
    }

    void focusSelectsWholeText() {
        form->inputval[1]->setFocus(Qt::TabFocusReason);
        // Box 1 holds its default depth of 2, which passes the check, so Tab moves on without a
        // message.
        QTest::keyClick(form->inputval[1], Qt::Key_Tab);
        QTRY_VERIFY(form->inputval[2]->hasFocus());
        QCOMPARE(form->inputval[2]->selectedText(), QStringLiteral("0"));
        // The Tab key is released in the new box; the caret stays at the start.
        QTest::keyRelease(form->inputval[2], Qt::Key_Tab);
        // The whole "0" is selected, so an accepted key would replace it. The letter is rejected,
        // the old text returns and the caret stands where the selection began.
        QTest::keyClick(form->inputval[2], Qt::Key_Q);
        QCOMPARE(form->inputval[2]->text(), QStringLiteral("0"));
        QCOMPARE(form->inputval[2]->cursorPosition(), 0);
        // A click into a box selects its text too.
        clickOn(form->inputval[13]);
        QTRY_VERIFY(form->inputval[13]->hasFocus());
        // Polled rather than compared at once, so the selection may also be made shortly after the
        // focus has arrived.
        QTRY_COMPARE(form->inputval[13]->selectedText(), QStringLiteral("2650"));
        // Typing replaces the selection; a rejected key brings it back whole.
        QTest::keyClick(form->inputval[13], Qt::Key_X);
        QCOMPARE(form->inputval[13]->text(), QStringLiteral("2650"));
        QCOMPARE(form->inputval[13]->cursorPosition(), 0);
    }

    void newControlsInTheFocusChain() {
        // The fraction comes after the roughness and before the densities; the
        // friction buttons after the water density.
        form->inputval[9]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->inputval[9]->hasFocus());
        QTest::keyClick(form->inputval[9], Qt::Key_Tab);
        QTRY_VERIFY(form->inputval[12]->hasFocus());
        QTest::keyClick(form->inputval[12], Qt::Key_Tab);
        QTRY_VERIFY(form->inputval[13]->hasFocus());
        form->inputval[14]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->inputval[14], Qt::Key_Tab);
        QTRY_VERIFY(form->Frictionmethod[1]->hasFocus());
        // Enter on a friction button moves on, as on a method button.
        QTest::keyClick(form->Frictionmethod[1], Qt::Key_Return);
        QTRY_VERIFY(!form->Frictionmethod[1]->hasFocus());
        QVERIFY(recorder->messages.isEmpty());
        // A click on the Smith friction chooses it and no other.
        clickOn(form->Frictionmethod[2]);
        QTRY_VERIFY(form->Frictionmethod[2]->isChecked());
        QVERIFY(!form->Frictionmethod[1]->isChecked());
        QVERIFY(form->Calmethod[1]->isChecked());  // the method buttons are a group of their own
    }

    void enterActsAsTab() {
        form->inputval[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->inputval[1], Qt::Key_Return);
        QTRY_VERIFY(form->inputval[2]->hasFocus());
        // The keypad key has its own code, Key_Enter, apart from Key_Return on the main keyboard;
        // both must move the focus.
        QTest::keyClick(form->inputval[2], Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(form->inputval[3]->hasFocus());
        form->Calmethod[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->Calmethod[1], Qt::Key_Return);
        QTRY_VERIFY(!form->Calmethod[1]->hasFocus());
        QVERIFY(form->Calmethod[1]->isChecked());
        QVERIFY(recorder->messages.isEmpty());
        // Enter on a focused button presses it.
        bool exited = false;
        // The lambda refers to a local variable while the connection lasts until the form is
        // destroyed, so the button must not be clicked again after this function has returned.
        connect(form->b_exit, &QPushButton::clicked, [&exited] { exited = true; });
        form->b_exit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->b_exit, Qt::Key_Return);
        QVERIFY(exited);
    }

    void leavingBoxChecksValue_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sediment");  // text of box 13 beforehand, if any
        QTest::addColumn<QString>("message");   // empty: accepted
        const QString zero = "The value must not be zero";
        const QString negative = "The value must not be lower than zero";
        const QString height = "The current height must be smaller than the water depth";
        const QString ripple = "The ripple height must be smaller than the water depth";
        const QString grain = "the value must be between 0.01 and 256 mm";
        const QString density = "The value must be between 900 and 1100";
        const QString lighter = "The water density must be lower than the sediment density";
        const QString angle = "The value must be between 0 and 360";
        const QString number = "The value must be a number";
        QTest::newRow("depth 0") << 1 << "0" << "" << zero;
        QTest::newRow("depth 1 below height 1.5") << 1 << "0.5" << "" << height;
        QTest::newRow("depth equal to height") << 1 << "1" << "" << "";
        QTest::newRow("height equal to depth 2") << 3 << "2" << "" << "";
        QTest::newRow("height 2.5 over depth 2") << 3 << "2.5" << "" << height;
        QTest::newRow("height 0") << 3 << "0" << "" << zero;
        QTest::newRow("roughness equal to depth") << 9 << "2" << "" << "";
        QTest::newRow("roughness over depth") << 9 << "2.1" << "" << ripple;
        QTest::newRow("negative speed") << 2 << "-0.1" << "" << negative;
        QTest::newRow("speed 0") << 2 << "0" << "" << "";
        QTest::newRow("negative depth, tested before the height") << 1 << "-1" << "" << negative;
        QTest::newRow("current direction 360") << 4 << "360" << "" << "";
        QTest::newRow("current direction 361") << 4 << "361" << "" << angle;
        QTest::newRow("wave direction 360.5") << 7 << "360.5" << "" << angle;
        QTest::newRow("wave height 100") << 5 << "100" << "" << "";
        QTest::newRow("grain 0.01") << 8 << "0.01" << "" << "";
        QTest::newRow("grain 0.009") << 8 << "0.009" << "" << grain;
        QTest::newRow("grain 256") << 8 << "256" << "" << "";
        QTest::newRow("grain 256.1") << 8 << "256.1" << "" << grain;
        QTest::newRow("grain 0") << 8 << "0" << "" << zero;
        QTest::newRow("water 1100") << 14 << "1100" << "" << "";
        QTest::newRow("water 1101") << 14 << "1101" << "" << density;
        QTest::newRow("water 900") << 14 << "900" << "" << "";
        QTest::newRow("water 899") << 14 << "899" << "" << density;
        QTest::newRow("water 1050 over sediment 1000") << 14 << "1050" << "1000" << lighter;
        QTest::newRow("water equal to sediment") << 14 << "1000" << "1000" << "";
        QTest::newRow("sediment 1000 under water 1025") << 13 << "1000" << "" << lighter;
        QTest::newRow("sediment equal to water") << 13 << "1025" << "" << "";
        QTest::newRow("empty") << 6 << "" << "" << number;
        QTest::newRow("sign alone") << 2 << "-" << "" << number;
        QTest::newRow("point alone") << 5 << "." << "" << number;
        QTest::newRow("exponent without digits") << 6 << "1E" << "" << number;
        QTest::newRow("exponent form") << 6 << "1.2E1" << "" << "";
        // The fraction of the bed material: 0 to 1 (the model computes a
        // fraction of 0: no suspended load of this grain size).
        QTest::newRow("fraction 1") << 12 << "1" << "" << "";
        QTest::newRow("fraction 0.35") << 12 << "0.35" << "" << "";
        QTest::newRow("fraction 1.01") << 12 << "1.01" << "" << "The value must be between 0 and 1";
        QTest::newRow("fraction 0") << 12 << "0" << "" << "";
        // The table's zero for the water density is named by the form's own
        // range, the text it always gave.
        QTest::newRow("water 0") << 14 << "0" << "" << density;
        QTest::newRow("negative sediment density") << 13 << "-1" << "" << negative;
        QTest::newRow("negative period") << 6 << "-1" << "" << negative;
        QTest::newRow("negative roughness") << 9 << "-0.1" << "" << negative;
        QTest::newRow("negative wave height") << 5 << "-0.5" << "" << negative;
        QTest::newRow("fraction negative") << 12 << "-0.5" << "" << negative;
        QTest::newRow("fraction empty") << 12 << "" << "" << number;
    }
    void leavingBoxChecksValue() {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, sediment);
        QFETCH(QString, message);
        // Leaving box 1 needs a current height above 1 m to meet its test.
        if (QTest::currentDataTag() == QByteArray("depth 1 below height 1.5")) {
            form->inputval[1]->setText("5");
            form->inputval[3]->setText("1.5");
        }
        if (!sediment.isEmpty()) form->inputval[13]->setText(sediment);
        typeInto(box, text);
        QCOMPARE(form->inputval[box]->text(), text);
        const double before = boxValue(form->module1().input(), box);
        QTest::keyClick(form->inputval[box], Qt::Key_Tab);
        if (message.isEmpty()) {
            QCOMPARE(recorder->messages.size(), 0);
            QCOMPARE(boxValue(form->module1().input(), box), text.toDouble());
            QTRY_VERIFY(!form->inputval[box]->hasFocus());
        } else {
            QCOMPARE(recorder->messages.size(), 1);
            QCOMPARE(recorder->messages[0].text, message);
            QCOMPARE(recorder->messages[0].kind, MessageKind::RetryCancel);
            QCOMPARE(recorder->messages[0].title, QStringLiteral("Shoalrun"));
            QCOMPARE(boxValue(form->module1().input(), box), before);
        }
    }

    // Values the model refuses, set in the boxes and the method buttons as a
    // user leaves them (a value a box refuses on leaving is put in the box
    // without leaving it). The form must give the verdict of the library's
    // own compute() on the same run and name the same field at its box.
    void refusedValuesAsTheModelRefusesThem_data() {
        QTest::addColumn<QStringList>("boxes");  // box=value
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("friction");
        QTest::addColumn<QString>("field");  // the record name compute() refuses; empty: computed
        QTest::addColumn<int>("box");        // where the form says it
        QTest::addColumn<QString>("words");  // what it says there
        QTest::newRow("negative depth")
            << QStringList{"1=-3"} << 1 << 1 << "D" << 1
            << "The model will not compute this run: the value -3 must be above 0.";
        QTest::newRow("depth 0") << QStringList{"1=0"} << 1 << 1 << "D" << 1
                                 << "will not compute this run: the value 0 must be above 0.";
        QTest::newRow("grain size 0, said in mm")
            << QStringList{"8=0"} << 1 << 1 << "D50" << 8 << "the value 0 must be above 0.";
        QTest::newRow("negative current speed")
            << QStringList{"2=-0.5"} << 1 << 1 << "U" << 2 << "the value -0.5 must be at least 0.";
        QTest::newRow("period 0 with waves")
            << QStringList{"1=10", "5=1", "6=0"} << 1 << 1 << "PER" << 6
            << "Waves of 1 m with a period of 0 s: the model cannot compute this run";
        QTest::newRow("negative period with waves")
            << QStringList{"1=10", "5=1", "6=-2"} << 1 << 1 << "PER" << 6 << "Waves of 1 m with a period of -2 s";
        QTest::newRow("Smith method without waves")
            << QStringList{"2=0.5"} << 6 << 1 << "WHT" << kMethodBox
            << "The Smith suspended-load method (6) needs waves, and the wave height is 0";
        QTest::newRow("Smith friction without waves")
            << QStringList{"2=0.5"} << 1 << 2 << "WHT" << kFrictionBox << "The Smith friction needs waves";
        QTest::newRow("sediment lighter than the water")
            << QStringList{"13=1000"} << 1 << 1 << "RHOS" << 13
            << "the value 1000 must be above Density of water (kg/m\u00b3), which is 1025.";
        // The box passes equal densities on leaving; the model does not
        // compute a grain as heavy as the water, and the list says so.
        QTest::newRow("sediment as heavy as the water")
            << QStringList{"13=1025"} << 1 << 1 << "RHOS" << 13
            << "the value 1025 must be above Density of water (kg/m\u00b3), which is 1025.";
        QTest::newRow("a fraction of 0 is computed") << QStringList{"12=0"} << 1 << 1 << "" << 0 << "";
        QTest::newRow("waves without a period under Smith")
            << QStringList{"1=10", "5=0.8"} << 6 << 2 << "PER" << 6 << "Waves of 0.8 m with a period of 0 s";
    }
    void refusedValuesAsTheModelRefusesThem() {
        QFETCH(QStringList, boxes);
        QFETCH(int, method);
        QFETCH(int, friction);
        QFETCH(QString, field);
        QFETCH(int, box);
        QFETCH(QString, words);
        for (const QString& b : boxes) {
            const int i = b.section('=', 0, 0).toInt();
            form->inputval[i]->setText(b.section('=', 1));
            double value = 0;
            if (form->checkBox(i, &value).isEmpty()) QVERIFY(form->leaveBox(i) == Input_form::Leave::Move);
        }
        form->Calmethod[method]->setChecked(true);
        form->Frictionmethod[friction]->setChecked(true);
        form->updateChecks();

        // The library's verdict on the same run.
        const RunResult result = compute(form->formInput());
        QCOMPARE(result.status != RunStatus::Computed, !field.isEmpty());
        if (!field.isEmpty())
            QVERIFY2(std::find(result.rejected_fields.begin(), result.rejected_fields.end(), field.toStdString()) !=
                         result.rejected_fields.end(),
                     qPrintable(field));

        // The form's: every box flagged as refusing the run, the field's box
        // among them with its words.
        const QList<BoxCheck> checks = form->checks();
        QList<int> refusing;
        for (const BoxCheck& c : checks)
            if (c.text.contains("will not compute") || c.text.contains("cannot compute")) refusing.append(c.box);
        QCOMPARE(refusing.isEmpty(), field.isEmpty());
        if (field.isEmpty()) return;
        bool said = false;
        for (const BoxCheck& c : checks) said = said || (c.box == box && c.text.contains(words));
        QVERIFY2(said, qPrintable(words));
        // Under the form too, naming the box by its label.
        QVERIFY(form->l_checks->isVisible());
        QVERIFY2(form->l_checks->text().contains(form->boxLabel(box).toHtmlEscaped()), qPrintable(form->l_checks->text()));
    }

    // The table's faults of a run in the form's words (the method codes the
    // buttons cannot hold, which a run of the batch file may): the box's
    // label, the value as the box shows it, the rule with its bound and its
    // condition.
    void faultsInTheFormsWords_data() {
        QTest::addColumn<QStringList>("values");  // field=value, over the form's defaults
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("words");
        QTest::newRow("method 9") << QStringList{"method=9"} << "method"
                                  << "Calculation method: 9 must be one of 1 to 7.";
        QTest::newRow("method 0") << QStringList{"method=0"} << "method"
                                  << "Calculation method: 0 must be one of 1 to 7.";
        QTest::newRow("friction 3") << QStringList{"friction=3"} << "friction" << "Friction method: 3 must be 1 or 2.";
        QTest::newRow("waves without a period")
            << QStringList{"wave_height=1.5"} << "wave_period"
            << "Wave period Tp (s): 0 must be above 0 when Wave height Hs (m) is above 0.";
        QTest::newRow("Smith method without waves")
            << QStringList{"method=6"} << "wave_height"
            << "Wave height Hs (m): 0 must be above 0 when Calculation method is 6.";
        QTest::newRow("sediment lighter than the water")
            << QStringList{"sediment_density=1000"} << "sediment_density"
            << QString::fromUtf8("Density of sediment (kg/m\u00b3): 1000 must be above Density of water "
                                 "(kg/m\u00b3), which is 1025.");
        // The grain size as its box shows it, in mm.
        QTest::newRow("negative grain size") << QStringList{"grain_size=-0.0002"} << "grain_size"
                                             << "Grain size D50: -0.2 must be above 0.";
    }
    void faultsInTheFormsWords() {
        QFETCH(QStringList, values);
        QFETCH(QString, field);
        QFETCH(QString, words);
        RunInput run = form->formInput();
        for (const QString& v : values)
            QVERIFY(setInput(run, *findField(v.section('=', 0, 0).toStdString()), v.section('=', 1).toDouble()));
        const std::vector<InputFault> faults = checkInput(run);
        QCOMPARE(faults.size(), std::size_t(1));
        QCOMPARE(QString::fromUtf8(faults[0].field->name), field);
        QCOMPARE(form->faultSentence(faults[0]), words);
        // compute() refuses the run at the same field.
        const RunResult result = compute(run);
        QVERIFY(result.status != RunStatus::Computed);
        QCOMPARE(result.rejected_fields, std::vector<std::string>{faults[0].field->record_name});
    }

    void retryKeepsFocusAndText() {
        typeInto(1, QStringLiteral("0"));
        recorder->answers = {QMessageBox::Retry};
        QTest::keyClick(form->inputval[1], Qt::Key_Tab);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].text, QStringLiteral("The value must not be zero"));
        QTRY_VERIFY(form->inputval[1]->hasFocus());
        QCOMPARE(form->inputval[1]->text(), QStringLiteral("0"));
        QCOMPARE(boxValue(form->module1().input(), 1), 2.0);

        // A click on Start calculation first shows the message again; after
        // Retry nothing is started.
        recorder->answers = {QMessageBox::Retry};
        clickOn(form->b_start);
        QCOMPARE(recorder->messages.size(), 2);
        QCOMPARE(recorder->messages[1].text, QStringLiteral("The value must not be zero"));
        QVERIFY(form->inputval[1]->hasFocus());
        QVERIFY(!QFile::exists(folder->file("INDATA")));
        QCOMPARE(form->module1().runCounter(), 1);
    }

    void cancelRestoresStoredValue() {
        // 2.50 is stored as 2.5 and comes back as its shortest text.
        typeInto(1, QStringLiteral("2.50"));
        QTest::keyClick(form->inputval[1], Qt::Key_Tab);
        QCOMPARE(boxValue(form->module1().input(), 1), 2.5);
        typeInto(1, QStringLiteral("0"));
        recorder->answers = {QMessageBox::Cancel};
        QTest::keyClick(form->inputval[1], Qt::Key_Tab);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(form->inputval[1]->text(), QStringLiteral("2.5"));
        QTRY_VERIFY(form->inputval[2]->hasFocus());
        QCOMPARE(boxValue(form->module1().input(), 1), 2.5);

        // An accepted grain size comes back as it was stored.
        typeInto(8, QStringLiteral("0.011"));
        QTest::keyClick(form->inputval[8], Qt::Key_Tab);
        typeInto(8, QStringLiteral("300"));
        QTest::keyClick(form->inputval[8], Qt::Key_Tab);
        QCOMPARE(form->inputval[8]->text(), QStringLiteral("0.011"));
    }

    void cancelOnClickCarriesOutTheClick() {
        // 5000 is above the limit of 1100. Cancel brings back 1025, and the click that caused the
        // check still reaches method button 3; after Retry it would have been dropped.
        typeInto(14, QStringLiteral("5000"));
        recorder->answers = {QMessageBox::Cancel};
        clickOn(form->Calmethod[3]);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(form->inputval[14]->text(), QStringLiteral("1025"));
        QVERIFY(form->Calmethod[3]->isChecked());
        QTRY_VERIFY(form->Calmethod[3]->hasFocus());
    }

    void clickElsewhereChecksTheBox() {
        typeInto(4, QStringLiteral("400"));
        recorder->answers = {QMessageBox::Retry};
        clickOn(form->inputval[5]);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].text, QStringLiteral("The value must be between 0 and 360"));
        // The click on box 5 was held back, so box 4 still has the focus and its wrong 400 for the
        // next step.
        QVERIFY(form->inputval[4]->hasFocus());
        // A click on a label or frame does not leave the box.
        clickOn(form->l_input[5]);
        QCOMPARE(recorder->messages.size(), 1);
    }

    void exitLeavesWithoutCheck() {
        // A depth of 0 would bring up the message about zero on any checked leave, so an empty
        // list shows that Exit skips the check.
        typeInto(1, QStringLiteral("0"));
        clickOn(form->b_exit);
        QVERIFY(recorder->messages.isEmpty());
        // The form is closed but still exists, as the test owns it until cleanup(), so it can be
        // asked for its visibility.
        QVERIFY(!form->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots as tests.
// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(InputFormTest)
#include "input_form_test.moc"

// The results window and the about box: reading the report and the table,
// the caret, the window's size rules, the abbreviations and the about texts.
#include <cmath>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "about_form.h"
#include "input_form.h"
#include "output_form.h"
#include "run_rows.h"
#include "shoalrun/shoalrun.h"
#include "summary.h"
#include "test_support.h"
#include "twips.h"

using namespace shoalrun;
using namespace shoalrun::test;

namespace {

// The ten column names of SEDOUT, ending in CRLF so that a test can append a run line straight
// after it. Names and values are paired by position, so the order here decides which name each
// number of a test's run line gets.
const QByteArray kSedoutHeader =
    " BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM  USTCW   SEDM    SEDIR\r\n";

}  // namespace

// Drives the results window, the about box and the free functions behind them with small
// hand-written files and compares the exact text that comes out. QtTest calls init and cleanup
// around each test, and around each row of a test that has a _data function, so no files or
// recorded messages carry over from one case to the next.
class OutputFormTest : public QObject {
    Q_OBJECT

private:
    // Collects the messages the front end raises, so a test can check their count, kind, title and
    // text. A new one per test keeps the counts starting at zero.
    std::unique_ptr<MessageRecorder> recorder;
    // The folder into which a test writes OUTDATA or SEDOUT. The forms get its path with each
    // reading, so one form can read a file, have it rewritten and read it again.
    std::unique_ptr<AppFolder> folder;

private slots:
    void init() {
        recorder = std::make_unique<MessageRecorder>();
        folder = std::make_unique<AppFolder>(false);
    }
    void cleanup() {
        folder.reset();
        recorder.reset();
    }

    // The rows fix two steps: a line with at least seven leading blanks loses seven, otherwise one
    // with at least three loses three, and fewer are kept. Ten blanks thus leave three, but six
    // also leave three, so the result does not grow steadily with the indentation.
    void reportIndentationReduced_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seven blanks") << "       X = 1" << "X = 1";
        QTest::newRow("ten blanks") << "          BOTTOM" << "   BOTTOM";
        QTest::newRow("three blanks") << "   RESULTS:" << "RESULTS:";
        // Five blanks begin with three: three are dropped, two stay.
        QTest::newRow("five blanks") << "     TIME-AVERAGED" << "  TIME-AVERAGED";
        QTest::newRow("six blanks") << "      Y" << "   Y";
        QTest::newRow("two blanks") << "  Z" << "  Z";
        QTest::newRow("one blank") << " ***WARNING***" << " ***WARNING***";
        QTest::newRow("only three blanks") << "   " << "";
        QTest::newRow("empty") << "" << "";
    }
    void reportIndentationReduced() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(reduceReportLine(line), shown);
    }

    // The input mixes LF and CRLF on purpose. Each line must come out with exactly one CRLF, the
    // blank line and the last line included, and the final line end must not add an empty line.
    // The indentation rule applies on the way: ten blanks become three, five become two.
    void reportReadWithCrLf() {
        writeFile(folder->file("OUTDATA"), "   RESULTS:\n\n          MAX. WAVE\r\n     T6\n");
        Output_form form;
        QVERIFY(form.readReport(folder->path()));
        QCOMPARE(form.reportText(), QStringLiteral("RESULTS:\r\n\r\n   MAX. WAVE\r\n  T6\r\n"));
    }

    // A leading UST becomes U* with the rest in lower case, and the zero of Z0 becomes the letter
    // o. The other rewritten names keep their first letter and lose the capitals after it. SEDM,
    // SEDIR and UBX pass through as they are, so lowering is not a general rule: QBX changes while
    // UBX does not.
    void namesForDisplay_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("USTCS1") << "USTCS1" << "U*cs1";
        QTest::newRow("USTCWSM") << "USTCWSM" << "U*cwsm";
        QTest::newRow("USTWS") << "USTWS" << "U*ws";
        QTest::newRow("QS") << "QS" << "Qs";
        QTest::newRow("QBX") << "QBX" << "Qbx";
        QTest::newRow("UB") << "UB" << "Ub";
        QTest::newRow("AB") << "AB" << "Ab";
        QTest::newRow("FCWS") << "FCWS" << "Fcws";
        QTest::newRow("Z0") << "Z0" << "Zo";
        QTest::newRow("Z0C") << "Z0C" << "Zoc";
        QTest::newRow("SEDM") << "SEDM" << "SEDM";
        QTest::newRow("SEDIR") << "SEDIR" << "SEDIR";
        QTest::newRow("UBX unchanged") << "UBX" << "UBX";
    }
    void namesForDisplay() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(displayName(name), shown);
    }

    void tableReadIntoSlots() {
        Output_form form;
        // A run line of 75 characters, fields right-aligned without separators.
        writeFile(folder->file("SEDOUT"),
                  kSedoutHeader +
                      "  1  0.0103  0.0329  0.0344  0.0502  0.0599  0.0818  0.0000  0.0000000    0\r\n");
        // The second argument picks the slot that is filled, and tableSlot reads the same slot
        // back.
        QVERIFY(form.readTable(folder->path(), 1));
        const TableSlot& slot = form.tableSlot(1);
        // Ten counts BT as well, although the box text below leaves it out and shows nine lines.
        QCOMPARE(slot.count, 10);
        QCOMPARE(slot.names[0], QStringLiteral("BT"));  // not rewritten, not shown
        QCOMPARE(slot.values[0], QStringLiteral("1"));
        // Names are padded to six characters before the value, so the six characters of U*cwsm run
        // straight into 0.0818. Lines are joined by CRLF with none after the last.
        QCOMPARE(tableBoxText(slot),
                 QStringLiteral("Fcws  0.0103\r\nU*cs1 0.0329\r\nU*cs  0.0344\r\nU*ws  0.0502\r\n"
                                "U*cws 0.0599\r\nU*cwsm0.0818\r\nU*cw  0.0000\r\nSEDM  0.0000000\r\n"
                                "SEDIR 0"));

        // A shorter run line limits the list; every reading clears its slot first.
        writeFile(folder->file("SEDOUT"), kSedoutHeader + "  2  0.0200  0.0300\r\n");
        QVERIFY(form.readTable(folder->path(), 1));
        // The header still has ten names, but the run line has only three tokens, and the smaller
        // number counts.
        QCOMPARE(form.tableSlot(1).count, 3);
        // The first reading left 0.0344 at this index, so an empty string shows that old values
        // are cleared and not just hidden by the lower count.
        QCOMPARE(form.tableSlot(1).values[3], QString());
        QCOMPARE(tableBoxText(form.tableSlot(1)), QStringLiteral("Fcws  0.0200\r\nU*cs1 0.0300"));

        // At most fifteen tokens of a line are taken.
        writeFile(folder->file("SEDOUT"), "A B C D E F G H I J K L M N O P Q\r\n");
        // There is no run line here, yet the reading succeeds and the names alone set the count.
        // Of the seventeen letters A to Q, the fifteenth, O, is the last one kept, at index 14.
        QVERIFY(form.readTable(folder->path(), 2));
        QCOMPARE(form.tableSlot(2).count, 15);
        QCOMPARE(form.tableSlot(2).names[14], QStringLiteral("O"));
        QCOMPARE(form.tableSlot(1).count, 3);  // the other slot is untouched
    }

    // Neither file has been written to the folder, so both readings must return false and raise
    // one error each, in the order of the calls. The report text stays empty.
    void unreadableFilesAreReported() {
        Output_form form;
        QVERIFY(!form.readReport(folder->path()));
        QVERIFY(!form.readTable(folder->path(), 1));
        QCOMPARE(recorder->messages.size(), 2);
        QCOMPARE(recorder->messages[0].text, QStringLiteral("Error during reading the file OUTDATA"));
        QCOMPARE(recorder->messages[1].text, QStringLiteral("Error during reading the file SEDOUT"));
        for (const Message& message : recorder->messages) {
            QCOMPARE(message.kind, MessageKind::Error);
            QCOMPARE(message.title, QStringLiteral("Shoalrun"));
        }
        QCOMPARE(form.reportText(), QString());
    }

    void caretAtResultsOrFirstWarning() {
        QByteArray report = " RUN NUMBER   1\n";
        // Sixty lines before the results force the view to scroll, and sixty after them leave
        // enough text below for the results line to reach the top of the view. With a short report
        // the check of the top line would say nothing about scrolling.
        for (int i = 0; i < 60; ++i) report += "          INPUT LINE\n";
        report += "   RESULTS:\n\n          MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE\n";
        for (int i = 0; i < 60; ++i) report += "          RESULT LINE\n";
        writeFile(folder->file("OUTDATA"), report);
        Output_form form;
        QVERIFY(form.readReport(folder->path()));
        form.showResults();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTextCursor cursor = form.t_report->textCursor();
        // The caret belongs on the first line of results, two lines below the RESULTS: heading,
        // not on the heading itself. Its ten blanks have already been cut to three.
        QCOMPARE(cursor.block().text(), QStringLiteral("   MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE"));
        QCOMPARE(cursor.positionInBlock(), 0);
        // The results line is at the top of the view.
        const QTextCursor top = form.t_report->cursorForPosition(QPoint(2, 2));
        QCOMPARE(top.block().text(), QStringLiteral("   MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE"));

        // A grain-size warning ahead of the results takes the caret.
        writeFile(folder->file("OUTDATA"),
                  "\n\n ***WARNING*** - YALIN FORMULA IS NOT RECOMMENDED FOR USE\n" + report +
                      "\n\n ***WARNING*** - LATER\n");
        QVERIFY(form.readReport(folder->path()));
        form.showResults();
        // textCursor returns a copy, so the cursor must be fetched again after the new report is
        // shown.
        cursor = form.t_report->textCursor();
        // Two empty lines come first, so the warning is block 2. The later warning at the end of
        // the report must not win over it.
        QCOMPARE(cursor.blockNumber(), 2);
        // The single leading blank is kept by the indentation rule, which gives the 1. The 12
        // steps past twelve characters of the word, to just before its last asterisk.
        QCOMPARE(cursor.positionInBlock(), 1 + 12);  // the 13th character of ***WARNING***
    }

    void reportPaneKeepsItsColumns() {
        Output_form form;
        form.showResults();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.t_report->isReadOnly());
        QCOMPARE(form.t_report->lineWrapMode(), QPlainTextEdit::NoWrap);
        // QFontInfo describes the font actually in use, while the QFont only holds what was asked
        // for, so a fallback to a proportional font would fail here.
        QVERIFY(QFontInfo(form.t_report->font()).fixedPitch());
        // Readable type: not below 9 points.
        QVERIFY(form.t_report->font().pointSizeF() >= 9);
        // The ampersand marks the tab's keyboard shortcut and is not part of the visible title.
        QCOMPARE(form.tabs->tabText(Output_form::kReportTab).remove('&'), QStringLiteral("Report (OUTDATA)"));
    }

    void tableBoxNamesValuesUnits() {
        // A current alone with Grant and Madsen: the wave and combined shear
        // velocities and the Smith one do not apply.
        writeFile(folder->file("SEDOUT"),
                  kSedoutHeader +
                      "  1  0.0060  0.0329  0.0000  0.0000  0.0000  0.0000  0.0000  0.0094000    0\r\n");
        TableSlot slot;
        QVERIFY(readTableFile(folder->file("SEDOUT"), &slot));
        // The record is filled by hand instead of by a calculation, so the test depends only on
        // how the table is shown. The inputs have a current and no waves, and these decide which
        // zeros of SEDOUT are explained as not applicable.
        RunRecord run;
        run.table = slot;
        run.library.computed = true;
        run.library.input.depth = 20;
        run.library.input.current_speed = 0.5;
        run.library.cycle.result.status = RunStatus::Computed;
        run.library.cycle.result.mass_rate = 0.0094;
        Output_form form;
        form.addRun(run);
        QTableWidget* table = form.t_table;
        QCOMPARE(table->columnCount(), 4);
        // Nine rows: the ten names of the header without BT.
        QCOMPARE(table->rowCount(), 9);
        // One entry per table row, in the order of the SEDOUT columns. A zero that does not apply
        // becomes a dash with its reason in the tooltip, while a real result has an empty tooltip,
        // even when it is 0 as for SEDIR.
        const struct {
            const char* name;
            const char* value;
            const char* unit;
            const char* why;  // the tooltip of a value shown as a dash
        } rows[] = {
            {"Fcws", "0.0060", "-", ""},
            {"U*cs1", "0.0329", "m/s", ""},
            {"U*cs", "\u2013", "m/s", "With a current alone the model gives the current's shear velocity as U*cs1 (Sternberg) only."},
            {"U*ws", "\u2013", "m/s", "No waves were entered."},
            {"U*cws", "\u2013", "m/s", "No waves were entered."},
            {"U*cwsm", "\u2013", "m/s", "No waves were entered."},
            {"U*cw", "\u2013", "m/s", "No waves were entered."},
            {"SEDM", "0.0094000", "kg/s/m", ""},
            {"SEDIR", "0", "\u00b0 true", ""},  // a direction of 0 is north, a result
        };
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(table->item(i, 0)->text(), QString::fromUtf8(rows[i].name));
            QCOMPARE(table->item(i, 1)->text(), QString::fromUtf8(rows[i].value));
            QCOMPARE(table->item(i, 2)->text(), QString::fromUtf8(rows[i].unit));
            QVERIFY(!table->item(i, 3)->text().isEmpty());  // the meaning
            QCOMPARE(table->item(i, 1)->toolTip(), QString::fromUtf8(rows[i].why));
        }
        // Waves at the bed with the Grant and Madsen friction: U*cw, the
        // total-roughness shear velocity, only on a rippled bed (the model's
        // friction step computes it with the ripples' roughness alone), and
        // never with the Smith friction.
        RunInput waves;
        waves.current_speed = 0.5;
        waves.wave_height = 1;
        RunResult result;
        result.orbital_velocity = 0.4;
        // An empty reason means that the value applies, so a zero would be shown as a number.
        QCOMPARE(zeroReason("U*ws", waves, result), QString());
        QVERIFY(zeroReason("U*cw", waves, result).contains("rippled bed only"));
        waves.roughness_height = 0.02;
        QCOMPARE(zeroReason("U*cw", waves, result), QString());
        waves.friction = 2;
        QVERIFY(zeroReason("U*cw", waves, result).contains("Smith friction does not compute"));
        // Waves entered that do not reach the bed are named as such.
        result.orbital_velocity = 0;
        QCOMPARE(zeroReason("U*ws", waves, result), QStringLiteral("No wave reaches the bed at this depth and period."));
        // Every name of the table has a unit and a meaning.
        for (const char* name : {"Fcws", "U*cs1", "U*cs", "U*ws", "U*cws", "U*cwsm", "U*cw", "SEDM", "SEDIR"})
            QVERIFY(!tableNameInfo(QString::fromLatin1(name)).unit.isEmpty());
    }

    // Values a run does not have (NaN from the library) are words or a
    // dash in the summary and empty cells in the full-precision row, never
    // "nan" or a number made from one.
    void valuesThatDoNotApply() {
        // Both cases go through the real calculation, so the NaN values are those the library
        // itself returns. They are then followed into the summary and into the CSV row.
        RunInput alone;
        alone.depth = 10;
        alone.current_speed = 0.05;  // below the threshold: nothing moves
        alone.grain_size = 0.0003;
        const RunResult still = compute(alone);
        QVERIFY(std::isnan(still.direction) && std::isnan(still.orbital_velocity));
        const RunSummary s = summarize(alone, still);
        for (const QString& text : {s.motion, s.rate, s.yardstick}) QVERIFY2(!text.contains("nan"), qPrintable(text));
        QCOMPARE(s.rate, QStringLiteral("Net rate: no net transport (0 kg/s/m)."));
        // The current alone's shear velocity is the drag law's, USTCS1.
        QVERIFY2(s.motion.contains(QStringLiteral("(%1 m/s at most)").arg(threeDigits(still.ustar_current_sternberg))),
                 qPrintable(s.motion));
        // Guards the check above, which would prove little if the shear velocity were itself zero.
        QVERIFY(still.ustar_current_sternberg > 0);

        RunInput cohesive = alone;
        // Ten times the speed of the first case, so the missing rate comes from the method's
        // absent parameters and not from water too slow to move anything.
        cohesive.current_speed = 0.5;
        cohesive.grain_size = 0.00001;
        cohesive.method = 7;  // without its parameters: no concentration, no rate
        const RunSummary k = summarize(cohesive, compute(cohesive));
        QVERIFY2(k.motion.contains("computes no concentration"), qPrintable(k.motion));
        QVERIFY2(k.rate.contains("cannot compute one"), qPrintable(k.rate));

        // The first line holds the names and the second the values. Cells are looked up by name,
        // so a new column does not break the checks, but a value containing a comma would shift
        // them; the size comparison catches that.
        const QList<QByteArray> lines = runRowCsv(alone, still).split('\n');
        const QList<QByteArray> names = lines[0].split(','), cells = lines[1].split(',');
        QCOMPARE(cells.size(), names.size());
        QCOMPARE(cells[names.indexOf("direction")], QByteArray());
        QCOMPARE(cells[names.indexOf("orbital_velocity")], QByteArray());
        // Zero is a computed result and is written as 0. An empty cell is kept for a value that
        // the run does not have, such as the direction when nothing moves.
        QCOMPARE(cells[names.indexOf("mass_rate")], QByteArray("0"));
        QCOMPARE(cells[names.indexOf("mass_rate_east")], QByteArray("0"));
        QVERIFY(!lines[1].contains("nan"));
    }

    // Compares the fixed texts character by character, including the space that ends the warning,
    // so any change of wording must be made here too. The reference and the first interface text
    // are only searched for a key phrase.
    void aboutBoxTexts() {
        About_form about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Shoalrun92"));
        QCOMPARE(about.l_intro->text(),
                 QStringLiteral("Shoalrun92 is a sediment transport model for continental shelf "
                                "conditions. It is described by its authors in following publication:"));
        QCOMPARE(about.l_warning->text(),
                 QStringLiteral("The user should be familiar with the equations used and their limitations. "));
        QCOMPARE(about.l_units->text(),
                 QStringLiteral("All values are in SI units, except the grain-size input (in the present "
                                "interface), which is in mm."));
        QCOMPARE(about.l_interface2->text(),
                 QStringLiteral("It does not run the model directly, but it prepares the INDATA file, then "
                                "it executes the batch-mode program of Shoalrun (SHRBAT), and finally it "
                                "displays the content of the output files."));
        QVERIFY(about.l_reference->text().contains("docs/model.md"));
        QVERIFY(about.l_interface1->text().contains("Shoalrun developers"));
        QVERIFY(!about.picIcon->pixmap().isNull());
        QCOMPARE(about.cmdOK->text(), QStringLiteral("OK"));
        QVERIFY(about.cmdOK->isDefault());
        QVERIFY(about.isModal());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Equal minimum and maximum sizes mean that the user cannot resize the box.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        saveScreenshot(&about, QStringLiteral("About_form"));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        // The same dialog is shown a second time, because Escape has closed it. Return must reach
        // the default button, and the Accepted result tells this closing from the earlier one,
        // which rejects.
        about.show();
        QTest::keyClick(&about, Qt::Key_Return);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void aboutButtonShowsModalBox() {
        AppFolder withModel(true);
        Input_form form(withModel.path());
        form.load();
        QString title;
        // The timer must be set before the click, because the about box is modal and b_about_Click
        // returns only after it closes. The timer fires inside the box's own event loop, notes the
        // title and presses OK. If another window or none is modal at that moment, the title stays
        // empty and the comparison fails.
        QTimer::singleShot(0, [&title] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* about = qobject_cast<About_form*>(modal)) {
                title = about->windowTitle();
                about->cmdOK->click();
            }
        });
        form.b_about_Click();
        QCOMPARE(title, QStringLiteral("About Shoalrun92"));
    }
};

// Supplies main, which creates the application and runs the test slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(OutputFormTest)
#include "output_form_test.moc"

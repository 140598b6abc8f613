// The results window and the about box: reading the report and the table,
// the caret, the window's size rules, the abbreviations and the about texts.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include "about_form.h"
#include "input_form.h"
#include "output_form.h"
#include "test_support.h"
#include "twips.h"

using namespace shoalrun;
using namespace shoalrun::test;

namespace {

// Exercises the results window and the about box from outside: most tests write small OUTDATA or
// SEDOUT files into a fresh folder, let an Output_form read them, and compare the text, table
// slots, caret or geometry that follows. Message boxes end up in a recorder, where their kind,
// title and text can be checked. A report has to be read before the window is shown, because
// showing the results is what places the caret. Geometry checks first wait for the window system,
// since frames and sizes settle only after the show call. The header below supplies ten column
// names to the table test.
const QByteArray kSedoutHeader =
    " BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM  USTCW   SEDM    SEDIR\r\n";

}  // namespace

class OutputFormTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt for each test, so counts such as two messages after two failed reads start from
    // zero.
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<AppFolder> folder;

private slots:
    // QtTest calls this before every test function and again before every data row, so no row sees
    // files or messages of the one before.
    void init() {
        recorder = std::make_unique<MessageRecorder>();
        folder = std::make_unique<AppFolder>(false);
    }
    void cleanup() {
        // Released in the reverse order of creation: the recorder outlives the folder.
        folder.reset();
        recorder.reset();
    }

    // Together the rows fix three cases: seven or more leading blanks lose seven, three to six
    // lose three, and fewer than three are left alone.
    void reportIndentationReduced_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seven blanks") << "       X = 1" << "X = 1";
        // Ten blanks lose seven and keep three, so deeper indentation stays visible relative to a
        // line with seven.
        QTest::newRow("ten blanks") << "          BOTTOM" << "   BOTTOM";
        QTest::newRow("three blanks") << "   RESULTS:" << "RESULTS:";
        // Five blanks begin with three: three are dropped, two stay.
        QTest::newRow("five blanks") << "     TIME-AVERAGED" << "  TIME-AVERAGED";
        // The largest count below seven: only three go, so six blanks still show as three while
        // seven show as none.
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

    void reportReadWithCrLf() {
        // The input mixes bare LF with CRLF and has an empty line, to show that line ends are
        // unified and empty lines survive. Ten blanks shrink to three, five to two.
        writeFile(folder->file("OUTDATA"), "   RESULTS:\n\n          MAX. WAVE\r\n     T6\n");
        Output_form form;
        QVERIFY(form.readReport(folder->path()));
        QCOMPARE(form.reportText(), QStringLiteral("RESULTS:\r\n\r\n   MAX. WAVE\r\n  T6\r\n"));
    }

    // A leading UST turns into U* and the rest into lower case; the other rewritten names keep
    // their first letter and lower the rest. SEDM, SEDIR and UBX are exceptions that pass through
    // as they are.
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
        // The digit zero becomes a letter o, which lower-casing alone would not do.
        QTest::newRow("Z0") << "Z0" << "Zo";
        QTest::newRow("Z0C") << "Z0C" << "Zoc";
        QTest::newRow("SEDM") << "SEDM" << "SEDM";
        QTest::newRow("SEDIR") << "SEDIR" << "SEDIR";
        // QBX becomes Qbx and UB becomes Ub, yet UBX stays, so a general lower-casing rule would
        // break this row.
        QTest::newRow("UBX unchanged") << "UBX" << "UBX";
    }
    void namesForDisplay() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(displayName(name), shown);
    }

    // The first line of the file fills the names, the second the values, matched by position. The
    // slot number selects which table is replaced.
    void tableReadIntoSlots() {
        Output_form form;
        // A run line of 75 characters, fields right-aligned without separators.
        writeFile(folder->file("SEDOUT"),
                  kSedoutHeader +
                      "  1  0.0103  0.0329  0.0344  0.0502  0.0599  0.0818  0.0000  0.0000000    0\r\n");
        QVERIFY(form.readTable(folder->path(), 1));
        const TableSlot& slot = form.tableSlot(1);
        QCOMPARE(slot.count, 10);
        QCOMPARE(slot.names[0], QStringLiteral("BT"));  // not rewritten, not shown
        QCOMPARE(slot.values[0], QStringLiteral("1"));
        // Names are padded to six characters, so U*cwsm meets its value without a gap. Ten columns
        // give nine lines because the first is skipped, and no line end follows the last.
        QCOMPARE(tableBoxText(slot),
                 QStringLiteral("Fcws  0.0103\r\nU*cs1 0.0329\r\nU*cs  0.0344\r\nU*ws  0.0502\r\n"
                                "U*cws 0.0599\r\nU*cwsm0.0818\r\nU*cw  0.0000\r\nSEDM  0.0000000\r\n"
                                "SEDIR 0"));

        // A shorter run line limits the list; every reading clears its slot first.
        writeFile(folder->file("SEDOUT"), kSedoutHeader + "  2  0.0200  0.0300\r\n");
        // Ten names meet three values, so the count drops to three and two lines are displayed.
        QVERIFY(form.readTable(folder->path(), 1));
        QCOMPARE(form.tableSlot(1).count, 3);
        // Index 3 held 0.0344 after the first reading; an empty string here proves the old value
        // is gone.
        QCOMPARE(form.tableSlot(1).values[3], QString());
        QCOMPARE(tableBoxText(form.tableSlot(1)), QStringLiteral("Fcws  0.0200\r\nU*cs1 0.0300"));

        // At most fifteen tokens of a line are taken.
        writeFile(folder->file("SEDOUT"), "A B C D E F G H I J K L M N O P Q\r\n");
        // The line has seventeen letters and no run line follows. Reading still succeeds, and the
        // names alone set the count: index 14 is O, while P and Q are dropped.
        QVERIFY(form.readTable(folder->path(), 2));
        QCOMPARE(form.tableSlot(2).count, 15);
        QCOMPARE(form.tableSlot(2).names[14], QStringLiteral("O"));
        QCOMPARE(form.tableSlot(1).count, 3);  // the other slot is untouched
    }

    void unreadableFilesAreReported() {
        Output_form form;
        // Neither file has been written, so both reads must return false and raise one box each.
        QVERIFY(!form.readReport(folder->path()));
        QVERIFY(!form.readTable(folder->path(), 1));
        // A failed QCOMPARE leaves the test function, so the indexing below is never reached with
        // too few messages.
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
        for (int i = 0; i < 60; ++i) report += "          INPUT LINE\n";
        report += "   RESULTS:\n\n          MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE\n";
        // Lines after the results are needed too: without them the view could not scroll far
        // enough to bring the results line to its top.
        for (int i = 0; i < 60; ++i) report += "          RESULT LINE\n";
        writeFile(folder->file("OUTDATA"), report);
        Output_form form;
        QVERIFY(form.readReport(folder->path()));
        form.showResults();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTextCursor cursor = form.t_output[0]->textCursor();
        // The caret goes to the line after the heading and its empty line, not to RESULTS: itself.
        // The file's ten blanks appear as three.
        QCOMPARE(cursor.block().text(), QStringLiteral("   MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE"));
        QCOMPARE(cursor.positionInBlock(), 0);
        // The results line is at the top of the view.
        const QTextCursor top = form.t_output[0]->cursorForPosition(QPoint(2, 2));
        QCOMPARE(top.block().text(), QStringLiteral("   MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE"));

        // A grain-size warning ahead of the results takes the caret.
        writeFile(folder->file("OUTDATA"),
                  "\n\n ***WARNING*** - YALIN FORMULA IS NOT RECOMMENDED FOR USE\n" + report +
                      "\n\n ***WARNING*** - LATER\n");
        // The same form reads a second report, so the caret must be worked out anew and not kept
        // from the first.
        QVERIFY(form.readReport(folder->path()));
        form.showResults();
        cursor = form.t_output[0]->textCursor();
        // Blocks count from zero: two empty lines come first, so the first warning is block 2. The
        // later warning and the results line must not win.
        QCOMPARE(cursor.blockNumber(), 2);
        QCOMPARE(cursor.positionInBlock(), 1 + 12);  // the 13th character of ***WARNING***
    }

    void windowLayout() {
        Output_form form;
        form.showResults();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Shoalrun Output"));
        QCOMPARE(form.Label1[0]->text(), QStringLiteral("File OUTDATA"));
        QCOMPARE(form.Label1[1]->text(), QStringLiteral("File SEDOUT"));
        QVERIFY(form.Label1[1]->isVisible());
        QVERIFY(!form.Label1[2]->isVisible());
        QVERIFY(!form.t_output[2]->isVisible());
        QCOMPARE(form.b_abbreviations->text(), QStringLiteral("Abbreviations"));
        for (QPlainTextEdit* box : form.t_output) QVERIFY(box->isReadOnly());
        QCOMPARE(form.t_output[0]->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // QFontInfo describes the font really in use after matching, whereas font() returns the
        // one requested. Pitch is therefore checked on the former and the size on the latter.
        const QFontInfo table(form.t_output[1]->font());
        QVERIFY(table.fixedPitch());
        QCOMPARE(form.t_output[1]->font().pointSizeF(), 9.75);

        // At the right edge of the screen, once the window system has put
        // its frame round it.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Position plus width is used because QRect::right() would give one pixel less. The
        // comparison is retried while the frame is still being added.
        QTRY_COMPARE(form.frameGeometry().x() + form.frameGeometry().width(), screen.x() + screen.width());
        QTRY_COMPARE(form.frameGeometry().width(), twipsToPixelsX(9570 + Output_form::kPanelWidthTwips));

        // Too low a window is raised to 7000 twips; the report box follows the height.
        form.resize(form.width() / 2, twipsToPixelsY(3000));
        QTRY_COMPARE(form.frameGeometry().height(), twipsToPixelsY(7000));
        QCOMPARE(form.frameGeometry().width(), twipsToPixelsX(9570 + Output_form::kPanelWidthTwips));
        // resize() sets the size without the frame, but the rule counts the frame. Subtracting it
        // makes the outer height come to 9000 twips.
        const int frameHeight = form.frameGeometry().height() - form.height();
        form.resize(form.width(), twipsToPixelsY(9000) - frameHeight);
        QTRY_COMPARE(form.frameGeometry().height(), twipsToPixelsY(9000));
        // At 96 dpi, where a pixel is 15 twips, this is 600 - 69 = 531 pixels.
        QCOMPARE(form.t_output[0]->height(), twipsToPixelsY(9000) - twipsToPixelsY(1035));
    }

    void reportReadableAndGrowing() {
        // A report line of the results section as SHRBATCH writes it.
        const QString longest = QStringLiteral("   PERCENT OF TIME IN SUSPENDED LOAD TRANSPORT PHASE =  41.99");
        // The line is written with seven blanks, which reading removes. The width check measures
        // it with three blanks, so it asks for slightly more room than the shown line takes.
        writeFile(folder->file("OUTDATA"), "   RESULTS:\n\n       " + longest.mid(3).toLatin1() + "\n");
        Output_form form;
        QVERIFY(form.readReport(folder->path()));
        form.showResults();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QPlainTextEdit* report = form.t_output[0];
        QVERIFY(QFontInfo(report->font()).fixedPitch());
        // Without wrapping, one report line stays on one row, so its width can be compared with
        // the viewport, which excludes the vertical scroll bar.
        QCOMPARE(report->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The results lines fit the box: no horizontal scrolling is needed.
        QVERIFY2(report->fontMetrics().horizontalAdvance(longest) < report->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(report->fontMetrics().horizontalAdvance(longest))
                                .arg(report->viewport()->width())));
        // A wider window gives the report half of the extra width; the table
        // box keeps its width beside it, the panel takes the other half.
        QTRY_COMPARE(form.frameGeometry().width(), twipsToPixelsX(9570 + Output_form::kPanelWidthTwips));
        // Starting widths are taken only once the outer width has settled; otherwise late start-up
        // resizing would count as growth.
        const int reportWidth = report->width();
        const int panelWidth = form.panel->width();
        const int tableWidth = form.t_output[1]->width();
        form.resize(form.width() + 200, form.height() + 100);
        // Of the 200 extra pixels, 100 go to the report. Only this comparison waits; the ones
        // after it rely on the same layout pass having moved the other controls.
        QTRY_COMPARE(report->width(), reportWidth + 100);
        QCOMPARE(form.panel->width(), panelWidth + 100);
        QCOMPARE(form.t_output[1]->width(), tableWidth);
        QCOMPARE(form.t_output[1]->x(), report->x() + report->width() + twipsToPixelsX(120));
        QVERIFY(form.b_abbreviations->x() == form.t_output[1]->x());
        QVERIFY(form.panel->x() > form.t_output[1]->x() + form.t_output[1]->width());
        QCOMPARE(report->height(), form.frameGeometry().height() - twipsToPixelsY(1035));
    }

    void maximizingGivesFullHeightOnly() {
        Output_form form;
        form.showResults();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showMaximized();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The form does not stay maximized: it leaves that state and takes the full available
        // height at its usual width. The flag must clear before the geometry means anything.
        QTRY_VERIFY(!(form.windowState() & Qt::WindowMaximized));
        QTRY_COMPARE(form.frameGeometry().height(), area.height());
        QCOMPARE(form.frameGeometry().y(), area.y());
        QCOMPARE(form.frameGeometry().width(), twipsToPixelsX(9570 + Output_form::kPanelWidthTwips));
        QCOMPARE(form.t_output[0]->height(), area.height() - twipsToPixelsY(1035));
    }

    void abbreviations() {
        Output_form form;
        form.show();
        QTest::mouseClick(form.b_abbreviations, Qt::LeftButton);
        QCOMPARE(recorder->messages.size(), 1);
        // Plain, unlike the Error kind used for files that cannot be read.
        QCOMPARE(recorder->messages[0].kind, MessageKind::Plain);
        QCOMPARE(recorder->messages[0].title, QStringLiteral("Abbreviations in SEDOUT"));
        // Names appear in their displayed form and in the order of the table box, so a change to
        // displayName() has to be matched here.
        QCOMPARE(recorder->messages[0].text,
                 QStringLiteral("Fcws\tcombined wave-current friction factor\n"
                                "U*cs1\tSternberg current shear velocity\n"
                                "U*cs\tskin-friction current shear velocity\n"
                                "U*ws\tskin-friction wave shear velocity\n"
                                "U*cws\tskin-friction combined wave-current shear velocity\n"
                                "U*cwsm\tskin-friction combined wave-current shear velocity of GM\n"
                                "U*cw\ttotal combined wave-current shear velocity\n"
                                "SEDM\tmass rate of net sediment transport\n"
                                "SEDIR\tdirection of net sediment transport"));
    }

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
        // Equal minimum and maximum sizes mean the user cannot resize the box.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        saveScreenshot(&about, QStringLiteral("About_form"));
        // Escape and Return are tried in turn, with the box shown again in between because each
        // key closes it. The accepted result at the end shows that Return went through the default
        // OK button.
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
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
        // The click below blocks in the modal box's own event loop, so the closing action is
        // queued beforehand and runs inside that loop. Capturing title by reference works because
        // the click returns before title goes out of scope.
        QTimer::singleShot(0, [&title] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* about = qobject_cast<About_form*>(modal)) {
                title = about->windowTitle();
                about->cmdOK->click();
            }
        });
        form.b_about_Click();
        // The title is filled in only if an About_form was the active modal window, so this also
        // proves which box opened.
        QCOMPARE(title, QStringLiteral("About Shoalrun92"));
    }
};

// Generates main() with a QApplication and runs the private slots. The .moc include is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(OutputFormTest)
#include "output_form_test.moc"

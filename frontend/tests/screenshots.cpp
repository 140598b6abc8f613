// Pictures of the front end for the user guide: a few calculations with the
// real SHRBATCH in the one main window, then the window at 1280 by 720 and at
// 1920 by 1080, the wave-cycle chart, the comparison of the methods, the
// checks before a run, a value the model refuses and a box refusing a
// character are grabbed into the folder given as the first argument.
// scripts/screenshots.sh runs it under a virtual X server with a window
// manager.
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "cycle_chart.h"
#include "input_form.h"
#include "main_window.h"
#include "messages.h"
#include "module1.h"
#include "output_form.h"

using namespace shoalrun;

namespace {

bool copyProgram(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) return false;
    return QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner);
}

void enter(Input_form& form, const QList<std::pair<int, QString>>& boxes) {
    for (const auto& [index, text] : boxes) {
        form.inputval[index]->setText(text);
        form.leaveBox(index);
    }
}

bool calculate(Input_form& form, const QList<std::pair<int, QString>>& boxes, int method, int friction) {
    enter(form, boxes);
    form.Calmethod[method]->setChecked(true);
    form.Frictionmethod[friction]->setChecked(true);
    QSignalSpy shown(&form, &Input_form::resultsShown);
    form.b_start_Click();
    return shown.wait(60000);
}

// Lets the window system carry out a new size before the picture is taken.
void settle(int milliseconds = 400) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget* widget, const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name;
    const bool saved = widget->grab().save(path);
    std::fprintf(stderr, "%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path),
                 widget->width(), widget->height());
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    setMessageFunction([](QWidget*, MessageKind, const QString& title, const QString& text) {
        std::fprintf(stderr, "message %s: %s\n", qPrintable(title), qPrintable(text));
        return QMessageBox::Ok;
    });

    // A folder of a fixed name, so that the pictures show the same working
    // folder every time they are made.
    const QDir folder(QDir::tempPath() + QStringLiteral("/shoalrun-example"));
    QDir(folder.path()).removeRecursively();
    if (!QDir().mkpath(folder.path())) return 1;
    if (!copyProgram(QStringLiteral(SHRBATCH_PATH), folder.filePath(modelFileName()))) return 1;

    Main_window window(folder.path(), false);
    window.load();
    Input_form& form = *window.form();
    bool ok = calculate(form, {{1, "10"}, {2, "0.3"}, {5, "1.5"}, {6, "8"}, {7, "30"}, {8, "0.3"}}, 1, 1);
    ok = ok && calculate(form, {{2, "0.5"}, {7, "60"}}, 2, 1);
    ok = ok && calculate(form, {{5, "0"}, {6, "0"}, {2, "0.8"}}, 1, 1);
    if (!ok) {
        std::fprintf(stderr, "a calculation did not finish\n");
        return 1;
    }
    Output_form* results = window.output();
    bool saved = true;
    // The first calculation chosen again in the runs table, on the two
    // screen sizes.
    results->t_runs->selectRow(results->tableRowOf(0));
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        window.showNormal();
        window.resize(size);
        settle();
        saved = save(&window, output, QStringLiteral("main_window_%1x%2.png").arg(size.width()).arg(size.height())) &&
                saved;
    }
    window.resize(1280, 720);
    settle();
    saved = save(results->chart, output, QStringLiteral("cycle_chart.png")) && saved;
    results->t_runs->selectRow(results->tableRowOf(2));
    settle(100);
    saved = save(results->chart, output, QStringLiteral("cycle_chart_current.png")) && saved;

    // The table box of the current alone: names, values, units, and "–"
    // where a value does not apply.
    results->tabs->setCurrentIndex(Output_form::kTableTab);
    settle(100);
    saved = save(results->tabs, output, QStringLiteral("table_box.png")) && saved;

    // The methods side by side for the sea of the first run.
    results->t_runs->selectRow(results->tableRowOf(0));
    form.b_compare_Click();
    settle(100);
    saved = save(results->tabs, output, QStringLiteral("compare_methods.png")) && saved;

    // Checks before the run: waves that do not reach the bed in deep water.
    window.resize(1280, 720);
    enter(form, {{1, "10000"}});
    settle();
    saved = save(&window, output, QStringLiteral("checks_before_run.png")) && saved;

    // A comma typed into the current speed: refused under the box, and the
    // 5 typed after it held back.
    enter(form, {{1, "10"}});

    // A value the model refuses, typed but not yet left: a sediment lighter
    // than the water, said at its box and in the list under the form.
    form.inputval[13]->setText(QStringLiteral("1000"));
    form.updateChecks();
    settle();
    saved = save(&window, output, QStringLiteral("value_refused.png")) && saved;
    enter(form, {{13, "2650"}});

    form.inputval[2]->setFocus(Qt::TabFocusReason);
    settle(100);
    form.inputval[2]->selectAll();
    QTest::keyClicks(form.inputval[2], QStringLiteral("0,5"));
    settle(100);
    saved = save(form.f_current, output, QStringLiteral("box_refused.png")) && saved;
    return saved ? 0 : 1;
}

// Pictures of the front end for the user guide: a few calculations with the
// real SHRBATCH, then the input window, the results window and the chart are
// grabbed into the folder given as the first argument. scripts/screenshots.sh
// runs it under a virtual X server.
//
// The wave cycle comes from the command line shoalrun when the build has it;
// otherwise from a stand-in that computes the cycle file with the Python
// reference calculation (frontend/tests/fixtures/make_cycle_fixture.py).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <cstdio>

#include "cycle_chart.h"
#include "input_form.h"
#include "messages.h"
#include "module1.h"
#include "output_form.h"

using namespace shoalrun;

namespace {

bool copyProgram(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) return false;
    return QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner);
}

void writeStandIn(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n"
               "# stand-in for the command line: the wave cycle from the reference calculation\n"
               "case \"$1\" in\n"
               "cycle) exec /usr/bin/python3 '" FIXTURE_DIR "/make_cycle_fixture.py' \"$2\" ;;\n"
               "*) echo 'shoalrun stand-in: no table of the run' >&2; exit 1 ;;\n"
               "esac\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool calculate(Input_form& form, const QList<std::pair<int, QString>>& boxes, int method,
               int friction) {
    for (const auto& [index, text] : boxes) {
        form.inputval[index]->setText(text);
        if (form.leaveBox(index) != Input_form::Leave::Move) return false;
    }
    form.Calmethod[method]->setChecked(true);
    form.Frictionmethod[friction]->setChecked(true);
    QSignalSpy shown(&form, &Input_form::resultsShown);
    form.b_start_Click();
    return shown.wait(60000);
}

bool save(QWidget* widget, const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name;
    const bool saved = widget->grab().save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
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
    const QString commandLine = QStringLiteral(SHOALRUN_PATH);
    if (commandLine.isEmpty() || !QFileInfo(commandLine).isFile() ||
        !copyProgram(commandLine, folder.filePath(commandLineFileName())))
        writeStandIn(folder.filePath(commandLineFileName()));

    Input_form form(folder.path());
    form.load();
    bool ok = calculate(form, {{1, "10"}, {2, "0.3"}, {5, "1.5"}, {6, "8"}, {7, "30"}, {8, "0.3"}}, 1, 1);
    ok = ok && calculate(form, {{2, "0.5"}, {7, "60"}}, 2, 1);
    ok = ok && calculate(form, {{5, "0"}, {6, "0"}, {2, "0.8"}}, 1, 1);
    if (!ok) {
        std::fprintf(stderr, "a calculation did not finish\n");
        return 1;
    }
    Output_form* results = form.outputForm();
    // The window widened on a screen of 1440 by 900, with the first
    // calculation chosen again in the runs table.
    results->resize(1420, 860);
    results->t_runs->selectRow(results->tableRowOf(0));
    app.processEvents();
    bool saved = save(&form, output, QStringLiteral("input_form.png"));
    saved = save(results, output, QStringLiteral("output_form.png")) && saved;
    saved = save(results->chart, output, QStringLiteral("cycle_chart.png")) && saved;
    results->t_runs->selectRow(results->tableRowOf(2));
    app.processEvents();
    saved = save(results->chart, output, QStringLiteral("cycle_chart_current.png")) && saved;

    // Without the command line: the chart says why, the text results stay.
    QFile::remove(folder.filePath(commandLineFileName()));
    ok = calculate(form, {{5, "1.5"}, {6, "8"}}, 1, 1);
    app.processEvents();
    saved = ok && save(results, output, QStringLiteral("output_form_no_cycle.png")) && saved;
    return saved ? 0 : 1;
}

/*
 * Runs SHRBATCH on the single run of the form and reports how it ended. writeIndata must come
 * first: it writes INDATA and sets the folder that startModel uses. startModel returns once the
 * process is running; the end arrives in onProcessFinished, which has the library compute the same
 * INDATA after a completed batch and then emits finished. The time limit takes the same path,
 * because onTimeLimit only kills the process. The free functions convert between boxes, run input
 * and INDATA text.
 */
#include "module1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "messages.h"
#include "numeric_text.h"
#include "program_folder.h"
#include "shoalrun/indata.h"

namespace shoalrun {

QString modelFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("SHRBATCH.EXE");
#else
    return QStringLiteral("SHRBATCH");
#endif
}

QString commandLineFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("shoalrun.exe");
#else
    return QStringLiteral("shoalrun");
#endif
}

// Only the first row of the file is computed, which suits the one-run files of writeIndata. On
// failure the problem text is set and the cycle is not computed; a rejected row still hands back
// its input.
LibraryRun computeIndataRun(const QString& indataPath) {
    LibraryRun run;
    const InputFile file = readIndata(QFile::encodeName(indataPath).toStdString());
    if (file.rows.empty()) {
        run.problem = file.error.empty()
                          ? QStringLiteral("%1 holds no run.").arg(QDir::toNativeSeparators(indataPath))
                          : QString::fromStdString(file.error);
        return run;
    }
    const InputRow& row = file.rows.front();
    run.input = row.input;
    if (row.status != RunStatus::Computed) {
        run.problem = QString::fromStdString(row.message).trimmed();
        return run;
    }
    run.cycle = waveCycle(row.input, kCycleSamples);
    run.computed = true;
    return run;
}

namespace {
// The field of each box (none for 10 and 11, the ripple length and the bed
// slope; the grain size, in other units, apart).
double RunInput::* const kBoxFields[15] = {
    nullptr,
    &RunInput::depth,
    &RunInput::current_speed,
    &RunInput::current_height,
    &RunInput::current_direction,
    &RunInput::wave_height,
    &RunInput::wave_period,
    &RunInput::wave_direction,
    nullptr,
    &RunInput::roughness_height,
    nullptr,
    nullptr,
    &RunInput::fraction,
    &RunInput::sediment_density,
    &RunInput::water_density,
};
}  // namespace

// Rounding to 15 digits removes the noise of the multiplication: 0.30000000000000004 comes back as
// 0.3. Boxes without a field, and numbers outside 1 to 14, give 0.
double boxValue(const RunInput& in, int box) {
    // In mm as the box shows it, to the 15 digits that INDATA carries.
    if (box == 8) return QString::number(in.grain_size * 1000.0, 'g', 15).toDouble();
    // The range is tested before the table is indexed, and a null entry must not be used as a
    // member pointer.
    return box >= 1 && box <= 14 && kBoxFields[box] ? in.*kBoxFields[box] : 0.0;
}

// The inverse of boxValue: 0.25 mm in box 8 is stored as 0.00025 m. A value for a box without a
// field is dropped.
void setBoxValue(RunInput& in, int box, double value) {
    if (box == 8) {
        in.grain_size = value / 1000.0;
    } else if (box >= 1 && box <= 14 && kBoxFields[box]) {
        in.*kBoxFields[box] = value;
    }
}

// The values carry no names, so their order is the format and must not change. The grain size goes
// out in metres, as RunInput holds it, not in the mm of the box.
QString indataRunLine(const RunInput& in) {
    QString line;
    for (double value : {static_cast<double>(in.run_number), in.depth, in.current_speed, in.current_height,
                         in.current_direction, in.wave_height, in.wave_period, in.wave_direction, in.grain_size,
                         in.roughness_height, in.fraction, in.sediment_density, in.water_density,
                         static_cast<double>(in.method)})
        line += indataNumberText(value) + QStringLiteral("  ");
    // IP2 and one more value, which the model ignores.
    line += QString::number(in.friction) + QStringLiteral("  0  ");
    return line;
}

Module1::Module1(const QString& applicationFolder, QObject* parent)
    : QObject(parent), applicationFolder_(QDir::cleanPath(applicationFolder)) {
    // Registered so that a ModelOutcome can also travel through a queued connection.
    qRegisterMetaType<ModelOutcome>();
    timeLimitTimer_.setSingleShot(true);
    connect(&timeLimitTimer_, &QTimer::timeout, this, &Module1::onTimeLimit);
}

Module1::~Module1() {
    if (process_) {
        // Disconnected first, or the kill below would call onProcessFinished on an object being
        // destroyed.
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    restorePointer();
}

// Whether the program's folder can be written to is found by creating a temporary file there,
// which is removed again when probe goes out of scope.
QString Module1::workingFolder() const {
    // An installed program sits in a folder of the system that the user
    // cannot write to, or must not (root may write there, but the files of
    // a run do not belong among the system's programs).
    if (!isInSystemFolder(applicationFolder_, systemProgramFolders())) {
        QTemporaryFile probe(applicationFolder_ + QStringLiteral("/.shoalrun-write-test-XXXXXX"));
        if (probe.open()) return applicationFolder_;
    }
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(userFolder);
    return userFolder;
}

QString Module1::modelPath() const { return applicationFolder_ + QLatin1Char('/') + modelFileName(); }

bool Module1::checkModelPresent(QWidget* parent) {
    // A folder of that name does not count as the program.
    if (QFileInfo(modelPath()).isFile()) return true;
    const QString name = modelFileName();
    showError(parent, name + QStringLiteral(" was not found.") + QStringLiteral("\n\n") +
                          QStringLiteral("The ") + QStringLiteral("Shoalrun92") +
                          QStringLiteral("-program ") + name +
                          QStringLiteral(" must be in the directory ") +
                          QDir::toNativeSeparators(applicationFolder_) +
                          QStringLiteral(" before calculations can be made."));
    return false;
}

// Sets the run number, grain size, method and friction; the other fields of input_ must be filled
// before the call. On success the wait pointer stays up, through the model run too, until
// restorePointer is called.
bool Module1::writeIndata(QWidget* parent, const QString& grainSizeText, int method,
                          int frictionMethod) {
    input_.run_number = runCounter_;
    // The counter is kept to 16 bits: after 32767 the cast wraps it to -32768.
    runCounter_ = static_cast<qint16>(runCounter_ + 1);
    input_.grain_size = valueOfText(grainSizeText) / 1000.0;
    input_.method = method;
    input_.friction = frictionMethod;

    if (!waitPointer_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitPointer_ = true;
    }

    runFolder_ = workingFolder();
    const QString& folder = runFolder_;
    // QSaveFile writes to a temporary file and replaces INDATA only at commit(), so a failed write
    // leaves the earlier file as it was.
    QSaveFile file(folder + QStringLiteral("/INDATA"));
    bool written = QDir(folder).exists() && file.open(QIODevice::WriteOnly);
    if (written) {
        const QByteArray text = QByteArray(kIndataHeader) + "\r\n" +
                                indataRunLine(input_).toLatin1() +
                                "\r\n" +
                                "0 0 0 0 0\r\n";
        // A write that fails (a full disk) may show only when the buffer is
        // flushed, and commit() alone would still put the short file in place.
        written = file.write(text) == text.size() && file.flush() && file.commit();
    }
    if (!written) {
        file.cancelWriting();
        showError(parent, QStringLiteral("Error during writing to the file INDATA"));
        restorePointer();
        return false;
    }
    return true;
}

bool Module1::startModel(QWidget* parent) {
    const QString& folder = runFolder_;
    // Results of an earlier run must not be shown as this run's.
    QFile::remove(folder + QStringLiteral("/OUTDATA"));
    QFile::remove(folder + QStringLiteral("/SEDOUT"));

    auto* process = new QProcess(this);
    process->setProgram(modelPath());
    process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted(10000)) {
        delete process;
        showError(parent, QStringLiteral("Could not run the file ") +
                              QDir::toNativeSeparators(modelPath()));
        restorePointer();
        return false;
    }
    // Set only once the process has started, so isModelRunning stays false after a failed start.
    process_ = process;
    timedOut_ = false;
    connect(process, &QProcess::finished, this, &Module1::onProcessFinished);
    timeLimitTimer_.start(timeLimitMs_);
    return true;
}

bool Module1::isModelRunning() const { return process_ != nullptr; }

// The flag makes repeated calls harmless and keeps this from removing an override pointer set
// elsewhere.
void Module1::restorePointer() {
    if (waitPointer_) {
        QApplication::restoreOverrideCursor();
        waitPointer_ = false;
    }
}

void Module1::onProcessFinished(int exitCode, QProcess::ExitStatus status) {
    timeLimitTimer_.stop();
    ModelOutcome outcome;
    outcome.exitCode = exitCode;
    outcome.consoleOutput = QString::fromLocal8Bit(process_->readAll());
    // The time limit is tested first, since a killed process can also be reported as a crash.
    if (timedOut_)
        outcome.kind = ModelOutcome::Kind::TimedOut;
    else if (status == QProcess::CrashExit)
        outcome.kind = ModelOutcome::Kind::Crashed;
    else if (exitCode != 0)
        outcome.kind = ModelOutcome::Kind::ExitStatus;
    // This runs inside a signal of the process, which therefore must not be deleted at once.
    // Clearing process_ before finished is emitted lets a receiver see that no model is running.
    process_->deleteLater();
    process_ = nullptr;
    // The wave cycle and the run's values come from the library, once
    // SHRBATCH has read the whole INDATA (a run it rejected has a result of
    // its own, which says why).
    const bool batchCompleted = outcome.kind == ModelOutcome::Kind::Normal ||
                                (outcome.kind == ModelOutcome::Kind::ExitStatus &&
                                 outcome.exitCode == kModelStatusWithWarnings);
    if (batchCompleted) {
        // runFolder_ is the folder this run was written to; workingFolder() would probe again and
        // could answer differently.
        outcome.library = computeIndataRun(runFolder_ + QStringLiteral("/INDATA"));
    } else {
        outcome.library.problem = QStringLiteral("%1 did not complete the calculation. There is no "
                                                 "wave cycle to draw.")
                                      .arg(modelFileName());
    }
    emit finished(outcome);
}

// A timeout that arrives after the run has ended finds process_ null and does nothing. Otherwise
// the flag must be set before the kill, for onProcessFinished to read.
void Module1::onTimeLimit() {
    if (!process_) return;
    timedOut_ = true;
    process_->kill();
}

}  // namespace shoalrun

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

QString indataRunLine(const InputValues& values, double grainSizeMetres, int frictionMethod) {
    QString line;
    for (int index = 0; index <= 15; ++index) {
        if (index == 10 || index == 11) continue;  // ripple length and bed slope are not model inputs
        const double value = index == 8 ? grainSizeMetres : values[index];
        line += indataNumberText(value) + QStringLiteral("  ");
    }
    // IP2 and one more value, which the model ignores.
    line += QString::number(frictionMethod) + QStringLiteral("  0  ");
    return line;
}

Module1::Module1(const QString& applicationFolder, QObject* parent)
    : QObject(parent), applicationFolder_(QDir::cleanPath(applicationFolder)) {
    qRegisterMetaType<ModelOutcome>();
    timeLimitTimer_.setSingleShot(true);
    connect(&timeLimitTimer_, &QTimer::timeout, this, &Module1::onTimeLimit);
}

Module1::~Module1() {
    for (QProcess* process : {process_, commandLine_}) {
        if (!process) continue;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    restorePointer();
}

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

QString Module1::commandLinePath() const {
    return applicationFolder_ + QLatin1Char('/') + commandLineFileName();
}

bool Module1::checkModelPresent(QWidget* parent) {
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

bool Module1::writeIndata(QWidget* parent, const QString& grainSizeText, int method,
                          int frictionMethod) {
    inputValues_[0] = runCounter_;
    runCounter_ = static_cast<qint16>(runCounter_ + 1);
    const double grainSizeMetres = valueOfText(grainSizeText) / 1000.0;
    inputValues_[15] = method;
    frictionMethod_ = frictionMethod;

    if (!waitPointer_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitPointer_ = true;
    }

    runFolder_ = workingFolder();
    const QString& folder = runFolder_;
    QSaveFile file(folder + QStringLiteral("/INDATA"));
    bool written = QDir(folder).exists() && file.open(QIODevice::WriteOnly);
    if (written) {
        const QByteArray text = QByteArray(kIndataHeader) + "\r\n" +
                                indataRunLine(inputValues_, grainSizeMetres, frictionMethod).toLatin1() +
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
    QFile::remove(folder + QLatin1Char('/') + QLatin1String(kCycleFileName));
    QFile::remove(folder + QLatin1Char('/') + QLatin1String(kRunTableFileName));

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
    process_ = process;
    timedOut_ = false;
    connect(process, &QProcess::finished, this, &Module1::onProcessFinished);
    timeLimitTimer_.start(timeLimitMs_);
    return true;
}

bool Module1::isModelRunning() const { return process_ != nullptr || commandLine_ != nullptr; }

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
    if (timedOut_)
        outcome.kind = ModelOutcome::Kind::TimedOut;
    else if (status == QProcess::CrashExit)
        outcome.kind = ModelOutcome::Kind::Crashed;
    else if (exitCode != 0)
        outcome.kind = ModelOutcome::Kind::ExitStatus;
    process_->deleteLater();
    process_ = nullptr;
    pending_ = outcome;
    // The wave cycle and the table come from the command line, once SHRBATCH
    // has read the whole INDATA (a run it rejected has a line of its own).
    const bool batchCompleted = outcome.kind == ModelOutcome::Kind::Normal ||
                                (outcome.kind == ModelOutcome::Kind::ExitStatus &&
                                 outcome.exitCode == kModelStatusWithWarnings);
    if (!batchCompleted) {
        const QString why = QStringLiteral("%1 did not complete the calculation.").arg(modelFileName());
        pending_.cycleProblem = why + QStringLiteral(" There is no wave cycle to draw.");
        pending_.runTableProblem = why;
        emit finished(pending_);
        return;
    }
    startCommandLine(CommandStep::Cycle);
}

void Module1::startCommandLine(CommandStep step) {
    commandStep_ = step;
    const QString name = commandLineFileName();
    const QString folder = QDir::toNativeSeparators(applicationFolder_);
    if (!QFileInfo(commandLinePath()).isFile()) {
        const QString why = QStringLiteral("The program %1 was not found in %2.").arg(name, folder);
        pending_.cycleProblem = why + QStringLiteral(" The wave cycle comes from it and cannot be drawn.");
        pending_.runTableProblem = why;
        emit finished(pending_);
        return;
    }
    auto* process = new QProcess(this);
    process->setProgram(commandLinePath());
    const QString output = runFolder_ + QLatin1Char('/') +
                           QLatin1String(step == CommandStep::Cycle ? kCycleFileName : kRunTableFileName);
    if (step == CommandStep::Cycle) {
        process->setArguments({QStringLiteral("cycle"), QStringLiteral("INDATA"), QStringLiteral("--format"),
                               QStringLiteral("csv")});
        process->setStandardOutputFile(output, QIODevice::Truncate);
    } else {
        process->setArguments({QStringLiteral("run"), QStringLiteral("INDATA"), QStringLiteral("--format"),
                               QStringLiteral("csv"), QStringLiteral("-o"),
                               QLatin1String(kRunTableFileName)});
    }
    process->setWorkingDirectory(runFolder_);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted(10000)) {
        const QString error = process->errorString();
        delete process;
        QFile::remove(output);
        finishCommandLine(QStringLiteral("The program %1 could not be started: %2")
                              .arg(QDir::toNativeSeparators(commandLinePath()), error));
        return;
    }
    commandLine_ = process;
    commandTimedOut_ = false;
    connect(process, &QProcess::finished, this, &Module1::onCommandLineFinished);
    timeLimitTimer_.start(timeLimitMs_);
}

void Module1::onCommandLineFinished(int exitCode, QProcess::ExitStatus status) {
    timeLimitTimer_.stop();
    const QString errors = QString::fromLocal8Bit(commandLine_->readAllStandardError()).trimmed();
    commandLine_->deleteLater();
    commandLine_ = nullptr;
    const QString command = commandLineFileName() +
                            (commandStep_ == CommandStep::Cycle ? QStringLiteral(" cycle") : QStringLiteral(" run"));
    QString problem;
    if (commandTimedOut_)
        problem = QStringLiteral("%1 had not finished after %2 s and was stopped.")
                      .arg(command)
                      .arg(timeLimitMs_ / 1000.0);
    else if (status == QProcess::CrashExit)
        problem = QStringLiteral("%1 stopped early: it crashed.").arg(command);
    else if (exitCode != 0 && exitCode != 2)  // 2: a batch with runs it could not compute
        problem = QStringLiteral("%1 stopped with exit status %2.").arg(command).arg(exitCode);
    if (!problem.isEmpty()) {
        if (!errors.isEmpty()) {
            QStringList lines = errors.split(QLatin1Char('\n'));
            if (lines.size() > 6) lines = lines.mid(lines.size() - 6);
            problem += QLatin1Char(' ') + lines.join(QLatin1Char(' '));
        }
        QFile::remove(runFolder_ + QLatin1Char('/') +
                      QLatin1String(commandStep_ == CommandStep::Cycle ? kCycleFileName : kRunTableFileName));
    }
    finishCommandLine(problem);
}

void Module1::finishCommandLine(const QString& problem) {
    if (commandStep_ == CommandStep::Cycle) {
        pending_.cycleProblem = problem;
        startCommandLine(CommandStep::RunTable);
        return;
    }
    pending_.runTableProblem = problem;
    emit finished(pending_);
}

void Module1::onTimeLimit() {
    if (commandLine_) {
        commandTimedOut_ = true;
        commandLine_->kill();
        return;
    }
    if (!process_) return;
    timedOut_ = true;
    process_->kill();
}

}  // namespace shoalrun

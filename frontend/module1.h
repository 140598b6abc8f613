// Module1: the run control of the front end. It keeps the input values and
// the run counter, checks that the model program is present, writes INDATA
// and runs SHRBATCH as a separate process in the working folder. The report
// shown is the one SHRBATCH writes; the wave cycle and the run's values at
// full precision, which SHRBATCH does not write, come from the model library,
// which computes the run of the same INDATA once.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include "shoalrun/cycle.h"
#include "shoalrun/run.h"

class QWidget;

namespace shoalrun {

// The model program's file name on this platform.
QString modelFileName();
// The command line's file name on this platform (named in messages and in
// the columns of the saved table, which are the same as its CSV's).
QString commandLineFileName();

// The files kept with each run: its wave cycle and its row of every input
// and result at full precision, both computed by the model library.
inline const char* const kCycleFileName = "CYCLE.csv";
inline const char* const kRunTableFileName = "RUN.csv";

// The number of samples of a wave cycle over one period.
constexpr int kCycleSamples = 100;

// The run of an INDATA file as the model library reads and computes it: the
// run's values, its result and its wave cycle. `problem` says why there is
// none (the file cannot be read, or holds no run).
struct LibraryRun {
    bool computed = false;
    RunInput input;
    WaveCycle cycle;  // cycle.result is the run's result
    QString problem;
};
// Reads the first run of an INDATA file with the batch reader's rules and
// computes it once with the library.
LibraryRun computeIndataRun(const QString& indataPath);

// The form's input boxes by their index, 1 to 14, as fields of the run:
// 1 depth, 2 current speed, 3 current height, 4 current direction, 5 wave
// height, 6 wave period, 7 wave direction, 8 grain size (in mm in the box,
// in metres in the run), 9 roughness height, 12 fraction, 13 sediment
// density, 14 water density; 10 and 11, the ripple length and the bed
// slope, are no values of the model.
// The value box `box` shows for the run (the grain size in mm, to the 15
// digits that INDATA carries; 0 for 10 and 11).
double boxValue(const RunInput& input, int box);
// Sets the field of box `box` from the box's value (nothing for 10 and 11).
void setBoxValue(RunInput& input, int box, double value);

// The header line of INDATA.
inline const char* const kIndataHeader =
    " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2";

// The run line of INDATA for the run's values: its number, the thirteen
// values of the boxes, the transport method (IP1) and the friction method
// for waves with a current (IP2: 1 Grant and Madsen, 2 Smith), without its
// line end.
QString indataRunLine(const RunInput& input);

// The model's exit status for a calculation that read all of INDATA but
// rejected a run, dropped it or could not compute it (0: every run computed;
// anything else: the model did not finish its calculation).
constexpr int kModelStatusWithWarnings = 2;

// How a model run ended.
struct ModelOutcome {
    enum class Kind { Normal, ExitStatus, Crashed, TimedOut } kind = Kind::Normal;
    int exitCode = 0;
    QString consoleOutput;  // what the model wrote to its console
    // The run as the library computed it from the same INDATA, once SHRBATCH
    // had completed its batch; library.problem says why there is none.
    LibraryRun library;
};

class Module1 : public QObject {
    Q_OBJECT

public:
    // applicationFolder: the folder that holds the front end and SHRBATCH.
    explicit Module1(const QString& applicationFolder, QObject* parent = nullptr);
    ~Module1() override;

    QString applicationFolder() const { return applicationFolder_; }
    // The folder of INDATA, OUTDATA and SEDOUT: the application folder when it
    // is writable and no system folder of programs (the installed bin, /usr,
    // Program Files), otherwise the user's data folder for the program.
    QString workingFolder() const;
    QString modelPath() const;

    // The run's values as the boxes last accepted them and as the last
    // INDATA was written (its run number, method and friction method).
    RunInput& input() { return input_; }
    const RunInput& input() const { return input_; }
    int runCounter() const { return runCounter_; }
    void setRunCounter(int value) { runCounter_ = static_cast<qint16>(value); }

    // True when the model program exists; otherwise shows the "was not found"
    // error box and returns false.
    bool checkModelPresent(QWidget* parent);

    // Writes the one-run INDATA for the current input values, the grain size
    // text of its box (in mm) and the chosen method; true when written. Puts
    // up the wait pointer, which stays up for the model run.
    bool writeIndata(QWidget* parent, const QString& grainSizeText, int method,
                     int frictionMethod = 1);
    // The friction method of the last INDATA written.
    int frictionMethod() const { return input_.friction; }

    // Starts SHRBATCH in the working folder; false (after the error box) when
    // it cannot be started. When SHRBATCH has completed its batch, the library
    // computes the same INDATA for the wave cycle and the run's values;
    // finished() follows.
    bool startModel(QWidget* parent);

    bool isModelRunning() const;

    // The working folder in which the last INDATA was written and the model
    // runs.
    QString runFolder() const { return runFolder_; }

    // A model run that takes longer than this is stopped.
    void setTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
    int timeLimit() const { return timeLimitMs_; }

    // Takes down the wait pointer if it is up.
    void restorePointer();

signals:
    void finished(const shoalrun::ModelOutcome& outcome);

private:
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onTimeLimit();

    QString applicationFolder_;
    QString runFolder_;
    RunInput input_;
    qint16 runCounter_ = 1;
    QProcess* process_ = nullptr;
    QTimer timeLimitTimer_;
    int timeLimitMs_ = 60000;
    bool timedOut_ = false;
    bool waitPointer_ = false;
};

}  // namespace shoalrun

Q_DECLARE_METATYPE(shoalrun::ModelOutcome)

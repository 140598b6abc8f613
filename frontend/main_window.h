// Main_window: the one window of the front end. The form on the left with
// the runs table under it, the results on the right, the split between them
// adjustable; menus for files, the calculation and help; the last inputs are
// remembered between sessions, and leaving with runs not saved asks once.
#pragma once

#include <QMainWindow>
#include <QString>

#include "shoalrun/run.h"

class QAction;
class QSplitter;

namespace shoalrun {

class Input_form;
class Output_form;

// The folder that holds the user documentation beside the program (docs/ in
// the build tree and on Windows, share/doc/shoalrun in a Unix install);
// empty when there is none.
QString documentationFolder(const QString& applicationFolder);

// Runs SHRBATCH (modelPath) in `folder` on the INDATA there and waits for it
// at most timeoutMs, the window drawing itself meanwhile; an empty text when
// it completed its batch, else why not.
QString runBatchInFolder(const QString& modelPath, const QString& folder, int timeoutMs);

// The runs of an INDATA file: SHRBATCH computes the file in a folder of its
// own under the working folder's runs/SESSION, each run of the file becomes a
// run of the table with its line of SEDOUT and the batch's report, and the
// library computes each run once for its cycle and values. `firstNumber` is
// the number the table gives the first run.
struct OpenedFile {
    QList<struct RunRecord> runs;
    QString problem;  // why the file gave no runs (or fewer than it holds)
};
OpenedFile openIndataFile(const QString& path, const QString& modelPath, const QString& keepFolder,
                          int timeoutMs);

class Main_window : public QMainWindow {
    Q_OBJECT

public:
    // applicationFolder: where SHRBATCH and the documentation are looked for.
    // remember: the last inputs are put back at start and kept at the
    // end (off for tests).
    explicit Main_window(const QString& applicationFolder, bool remember = true,
                         QWidget* parent = nullptr);
    ~Main_window() override;

    // The start-up: the form's start-up, the runs of earlier sessions.
    void load();

    Input_form* form() const { return form_; }
    Output_form* output() const { return output_; }
    QSplitter* splitter() const { return splitter_; }
    // The left part: the form, and the runs table under it.
    QWidget* leftPart() const { return left_; }

    void openIndata(const QString& path);
    void openIndata_Click();
    // Opens a page of the documentation (conventions.md, frontend.md) in
    // the help viewer; false when the page is not found (after a message).
    bool openHelp(const QString& page);
    QWidget* helpWindow() const { return help_; }

    QAction* a_open;
    QAction* a_saveAll;
    QAction* a_saveSelected;
    QAction* a_saveChart;
    QAction* a_exportChart;
    QAction* a_exit;
    QAction* a_start;
    QAction* a_compare;
    QAction* a_conventions;
    QAction* a_guide;
    QAction* a_about;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitLeftWidth();
    void relayoutLeft();
    void buildMenus();
    void rememberInputs() const;
    void restoreInputs();

    QString applicationFolder_;
    bool remember_;
    Input_form* form_;
    Output_form* output_;
    QSplitter* splitter_;
    QWidget* left_;
    QWidget* help_ = nullptr;
    int openedFiles_ = 0;
};

}  // namespace shoalrun

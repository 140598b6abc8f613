/*
 * Builds the window around the form and the results, and computes whole INDATA files for it.
 * load() starts the form, puts back the last inputs, lists the kept runs and shows the window. An
 * opened file goes from openIndata to openIndataFile, which copies it to a folder of its own, lets
 * runBatchInFolder run SHRBATCH there and reads the runs back for the table. The inputs go to
 * QSettings when a calculation starts and when the window closes. Layout requests of the form come
 * through an event filter, which has the left part laid out again a moment later.
 */
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "icon.h"
#include "input_form.h"
#include "messages.h"
#include "numeric_text.h"
#include "output_form.h"
#include "run_history.h"

namespace shoalrun {

namespace {

// The settings keys of the remembered inputs.
const QString kBoxKey = QStringLiteral("inputs/box%1");
// restoreInputs takes this key as the sign that inputs were saved, so it must be written together
// with the boxes.
const QString kMethodKey = QStringLiteral("inputs/method");
const QString kFrictionKey = QStringLiteral("inputs/friction");

}  // namespace

// The page conventions.md marks the right folder; a docs folder without it is passed over. For a
// program in /usr/bin the second candidate is /usr/share/doc/shoalrun once cleanPath has resolved
// the dots.
QString documentationFolder(const QString& applicationFolder) {
    for (const QString& candidate :
         {applicationFolder + QStringLiteral("/docs"), applicationFolder + QStringLiteral("/../share/doc/shoalrun")}) {
        if (QFileInfo::exists(candidate + QStringLiteral("/conventions.md"))) return QDir::cleanPath(candidate);
    }
    return QString();
}

// Waits in a local event loop, so other events of the program are handled before this returns. The
// caller must keep the user from starting anything else meanwhile, as openIndata does.
QString runBatchInFolder(const QString& modelPath, const QString& folder, int timeoutMs) {
    QProcess process;
    process.setProgram(modelPath);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A read from standard input ends at once instead of waiting for a user who has no console.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(10000))
        return QStringLiteral("%1 could not be started: %2").arg(QDir::toNativeSeparators(modelPath),
                                                                  process.errorString());
    // The window keeps drawing itself while the batch runs.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Whichever comes first, the end of the process or the limit, leaves the loop; the state of
    // the process then tells which it was.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    // A process that is already over does not send finished again, and the loop would last the
    // whole limit.
    if (process.state() != QProcess::NotRunning) loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Killing takes a moment; the process should be gone before the QProcess is destroyed on
        // return.
        process.waitForFinished(2000);
        // Dividing by 1000.0 keeps the fraction: 1500 ms is reported as 1.5 s.
        return QStringLiteral("%1 had not finished after %2 s and was stopped.")
            .arg(modelFileName())
            .arg(timeoutMs / 1000.0);
    }
    // The crash is tested first because the exit code means nothing after one.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("%1 stopped early: it crashed.").arg(modelFileName());
    // A batch that ends with kModelStatusWithWarnings is complete too, and its results are used.
    if (process.exitCode() != 0 && process.exitCode() != kModelStatusWithWarnings)
        return QStringLiteral("%1 stopped early (exit status %2).").arg(modelFileName()).arg(process.exitCode());
    return QString();
}

// SHRBATCH works on copies in keepFolder, not beside the user's file. The folder must belong to
// this opening alone, since a failed copy removes it with all it holds. Runs and a problem can
// both come back.
OpenedFile openIndataFile(const QString& path, const QString& modelPath, const QString& keepFolder,
                          int timeoutMs) {
    OpenedFile opened;
    if (!QDir().mkpath(keepFolder)) {
        opened.problem = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(keepFolder));
        return opened;
    }
    // The file and its cohesive parameters, as SHRBATCH reads them from its folder.
    const QFileInfo source(path);
    // QFile::copy does not overwrite, so an INDATA already in the folder would make the copy fail.
    QFile::remove(keepFolder + QStringLiteral("/INDATA"));
    if (!QFile::copy(path, keepFolder + QStringLiteral("/INDATA"))) {
        QDir(keepFolder).removeRecursively();
        opened.problem = QStringLiteral("%1 could not be read.").arg(QDir::toNativeSeparators(path));
        return opened;
    }
    const QString cohesive = source.dir().filePath(QStringLiteral("COHESIVE"));
    if (QFileInfo::exists(cohesive)) QFile::copy(cohesive, keepFolder + QStringLiteral("/COHESIVE"));
    const QString batchProblem = runBatchInFolder(modelPath, keepFolder, timeoutMs);
    if (!batchProblem.isEmpty()) {
        // The folder stays as the batch left it, but no run is read from it.
        opened.problem = batchProblem;
        return opened;
    }
    opened.runs = runsOfBatchFolder(keepFolder, source.fileName(), &opened.problem);
    // A problem set by runsOfBatchFolder is kept; this general text only fills the gap when there
    // are neither runs nor a reason.
    if (opened.runs.isEmpty() && opened.problem.isEmpty())
        opened.problem = QStringLiteral("%1 holds no run.").arg(QDir::toNativeSeparators(path));
    return opened;
}

Main_window::Main_window(const QString& applicationFolder, bool remember, QWidget* parent)
    : QMainWindow(parent), applicationFolder_(applicationFolder), remember_(remember) {
    setWindowTitle(QStringLiteral("Shoalrun92"));
    setWindowIcon(programIcon());

    splitter_ = new QSplitter(Qt::Horizontal, this);
    left_ = new QWidget(splitter_);
    form_ = new Input_form(applicationFolder, left_);
    output_ = new Output_form(splitter_);
    // The runs table under the form, where the form leaves room.
    auto* leftLayout = new QVBoxLayout(left_);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(form_, 0);
    leftLayout->addSpacing(6);
    // output_ still points to the panel, but from here left_ is its parent and destroys it.
    output_->runsPanel->setParent(left_);
    output_->runsPanel->setContentsMargins(6, 0, 6, 6);
    leftLayout->addWidget(output_->runsPanel, 1);
    // The order of these two calls fixes the indexes used below: 0 is the left part, 1 the
    // results, which take the extra width.
    splitter_->addWidget(left_);
    splitter_->addWidget(output_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    setCentralWidget(splitter_);
    form_->setOutputForm(output_);
    connect(form_, &Input_form::helpRequested, this, [this](const QString& page) { openHelp(page); });
    // Saving at each start keeps the inputs even when the session does not end through closeEvent.
    connect(form_, &Input_form::calculationStarted, this, [this] { rememberInputs(); });
    buildMenus();
    fitLeftWidth();
    form_->installEventFilter(this);
    // As large as the screen allows, up to 1600 by 1000, with room for the
    // window's frame.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    // An available area of 1920 by 1040 gives 1600 by 992; the fallback of 1280 by 720 gives 1264
    // by 672.
    resize(std::min(1600, area.width() - 16), std::min(1000, area.height() - 48));
}

Main_window::~Main_window() = default;

// The menus own the actions and the members only point to them. Some entries connect straight to
// the form or the results, so both must exist before this is called.
void Main_window::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    a_open = file->addAction(QStringLiteral("&Open INDATA\u2026"), this, &Main_window::openIndata_Click);
    a_open->setShortcut(QKeySequence::Open);
    a_saveAll = file->addAction(QStringLiteral("&Save results (all runs)\u2026"), this,
                                [this] { output_->saveResults(false); });
    a_saveAll->setShortcut(QKeySequence::Save);
    a_saveSelected = file->addAction(QStringLiteral("Save results (s&elected runs)\u2026"), this,
                                     [this] { output_->saveResults(true); });
    file->addSeparator();
    a_saveChart = file->addAction(QStringLiteral("Save c&hart\u2026"), output_, &Output_form::b_saveChart_Click);
    a_exportChart = file->addAction(QStringLiteral("E&xport chart data\u2026"), output_,
                                    &Output_form::b_exportChart_Click);
    file->addSeparator();
    // close() goes through closeEvent, so leaving by the menu also asks about unsaved runs.
    a_exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    a_exit->setShortcut(QKeySequence::Quit);

    QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
    a_start = run->addAction(QStringLiteral("&Start calculation"), form_, &Input_form::b_start_Click);
    a_start->setShortcut(Qt::Key_F5);
    a_compare = run->addAction(QStringLiteral("&Compare methods"), form_, &Input_form::b_compare_Click);
    a_compare->setShortcut(Qt::Key_F6);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    a_conventions = help->addAction(QStringLiteral("&Conventions (what the numbers mean)"), this,
                                    [this] { openHelp(QStringLiteral("conventions.md")); });
    a_conventions->setShortcut(QKeySequence::HelpContents);
    a_guide = help->addAction(QStringLiteral("The &front end"), this,
                              [this] { openHelp(QStringLiteral("frontend.md")); });
    a_about = help->addAction(QStringLiteral("&About Shoalrun"), form_, &Input_form::b_about_Click);
}

// Acts only when the form's width hint differs from the minimum set before, so a split the user
// has dragged is otherwise left alone. With a hint of 500 in a window 1600 wide, the left part
// gets 500 and the results 1100, and the window cannot become narrower than 900.
void Main_window::fitLeftWidth() {
    // The form is never narrower than its boxes; the results take the rest
    // of the width.
    const int formWidth = form_->sizeHint().width();
    if (left_->minimumWidth() != formWidth) {
        left_->setMinimumWidth(formWidth);
        setMinimumWidth(std::max(minimumWidth(), formWidth + 400));
        const int total = std::max(width(), formWidth + 400);
        splitter_->setSizes({formWidth, total - formWidth});
    }
}

// The event is only watched and goes on to the form. The filter runs before the form handles the
// request, so the relayout waits for the next turn of the event loop.
bool Main_window::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == QEvent::LayoutRequest) {
        // The checks under the form come and go: the runs table gives way.
        QTimer::singleShot(0, this, &Main_window::relayoutLeft);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Main_window::relayoutLeft() {
    // The form's height changes once its fonts are settled and when the
    // checks under it come and go: the runs table under it gives way.
    form_->layout()->activate();
    // The hint is current only after activate() above. Fixing the height leaves the rest of the
    // left part to the runs table.
    form_->setFixedHeight(form_->layout()->totalSizeHint().height());
    left_->layout()->invalidate();
    left_->layout()->activate();
    fitLeftWidth();
}

// load() lays out the left part before the window is shown, so it is done once more afterwards.
void Main_window::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    QTimer::singleShot(0, this, &Main_window::relayoutLeft);
}

// The form starts first because restoreInputs falls back on the text its boxes hold. The window is
// shown last, with the inputs and the kept runs in place.
void Main_window::load() {
    form_->load();
    if (remember_) restoreInputs();
    relayoutLeft();
    // The runs kept by earlier sessions, so that they can be found again.
    const QList<RunRecord> kept = keptRuns(form_->module1().workingFolder(), form_->session());
    output_->addKeptRuns(kept);
    output_->setWorkingFolder(form_->module1().workingFolder());
    show();
}

bool Main_window::openHelp(const QString& page) {
    const QString folder = documentationFolder(applicationFolder_);
    const QString path = folder + QLatin1Char('/') + page;
    // The empty folder needs its own test: the path would then be the page at the root of the file
    // system.
    if (folder.isEmpty() || !QFileInfo::exists(path)) {
        showError(this, QStringLiteral("The page %1 was not found: the documentation belongs in %2.")
                            .arg(page, QDir::toNativeSeparators(applicationFolder_ + QStringLiteral("/docs"))));
        return false;
    }
    // One viewer serves all pages: help_ is null at the first call, the cast gives null, and the
    // viewer is made then.
    auto* browser = qobject_cast<QTextBrowser*>(help_);
    if (!browser) {
        browser = new QTextBrowser;
        // Closing only hides the viewer, so help_ stays valid for the next page.
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        browser->setWindowTitle(QStringLiteral("Shoalrun help"));
        browser->setOpenExternalLinks(true);
        browser->resize(900, 700);
        help_ = browser;
        // The viewer has no parent, which makes it a window of its own, so its end is tied to the
        // main window here.
        connect(this, &QObject::destroyed, browser, &QObject::deleteLater);
    }
    // Relative links in a page are looked up in this folder.
    browser->setSearchPaths({folder});
    browser->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    browser->show();
    browser->raise();
    return true;
}

void Main_window::openIndata_Click() {
    const QString path = choosePath(this, PathKind::OpenFile, QStringLiteral("Open INDATA"),
                                    form_->module1().workingFolder(), QStringLiteral("INDATA files (INDATA* *)"));
    if (!path.isEmpty()) openIndata(path);
}

void Main_window::openIndata(const QString& path) {
    if (!form_->module1().checkModelPresent(this)) return;
    const QString working = form_->module1().workingFolder();
    // The counter gives each opening its own folder, even for the same file twice: INDATA opened
    // as the second file goes to file-2-INDATA.
    const QString keep = QStringLiteral("%1/runs/%2/file-%3-%4")
                             .arg(working, form_->session())
                             .arg(++openedFiles_)
                             .arg(QFileInfo(path).fileName());
    // Nothing else is started while the file's batch runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The local loop in runBatchInFolder still delivers clicks, hence the disabled widgets and
    // menus.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    const OpenedFile opened =
        openIndataFile(path, form_->module1().modelPath(), keep, form_->module1().timeLimit());
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!opened.runs.isEmpty()) {
        output_->addKeptRuns(opened.runs);
        output_->showRun(static_cast<int>(output_->runs().size()) - 1);
    }
    // Shown also when some runs were read, and only after the pointer and the widgets are back to
    // normal.
    if (!opened.problem.isEmpty())
        showError(this, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), opened.problem));
}

// The boxes, numbered from 1, are stored as the text they show; restoreInputs turns it into
// numbers. Friction is 2 when the second button is checked, else 1.
void Main_window::rememberInputs() const {
    if (!remember_) return;
    QSettings settings;
    for (int i = 1; i <= 14; ++i) settings.setValue(kBoxKey.arg(i), form_->inputval[i]->text());
    settings.setValue(kMethodKey, form_->chosenMethod());
    settings.setValue(kFrictionKey, form_->Frictionmethod[2]->isChecked() ? 2 : 1);
}

void Main_window::restoreInputs() {
    QSettings settings;
    if (!settings.contains(kMethodKey)) return;
    RunInput values;
    for (int i = 1; i <= 14; ++i) {
        // A stored text that gives no number leaves the box its present value. Boxes 10 and 11
        // have no field in RunInput, and setBoxValue drops their values.
        const std::optional<double> number = numberFromText(settings.value(kBoxKey.arg(i)).toString());
        setBoxValue(values, i, number ? *number : valueOfText(form_->inputval[i]->text()));
    }
    values.method = settings.value(kMethodKey).toInt();
    values.friction = settings.value(kFrictionKey).toInt();
    form_->setInputs(values);
}

// Any answer but Yes keeps the window open, before the inputs are saved or the help is closed.
void Main_window::closeEvent(QCloseEvent* event) {
    if (output_->hasUnsavedRuns()) {
        const auto answer = showMessage(
            this, MessageKind::Question, kAppTitle,
            QStringLiteral("The runs of this session have not been saved with \"Save results\". They are "
                           "kept in the working folder (runs/%1) and listed again at the next start. "
                           "Leave now?")
                .arg(form_->session()));
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    rememberInputs();
    // The viewer is a separate window and would otherwise stay open and keep the program running.
    if (help_) help_->close();
    event->accept();
}

}  // namespace shoalrun

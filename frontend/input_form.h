// Input_form: the form of the front end, on the left of the main window. It
// holds one run's inputs, filters every keystroke (saying under the box what
// it refused and why), checks each value when its box is left, says at the
// boxes what the model will refuse or leave out of these values (computed by
// the library, before the run), and starts the calculation through Module1.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "module1.h"
#include "numeric_text.h"
#include "shoalrun/fields.h"
#include "shoalrun/run.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWindow;

namespace shoalrun {

class Output_form;

// A warning before the run, at a box (1 to 14) or at the method or friction
// frame.
constexpr int kMethodBox = 100;
constexpr int kFrictionBox = 101;
struct BoxCheck {
    int box;
    QString text;
};

class Input_form : public QWidget {
    Q_OBJECT

public:
    // applicationFolder: where SHRBATCH is looked for. Without a parent the
    // form is a window of its own and makes its results window when needed.
    explicit Input_form(const QString& applicationFolder, QWidget* parent = nullptr);
    ~Input_form() override;

    // The start-up: default values, showing the window, the presence check of
    // the model and the relabelling of the designed form.
    void load();

    // What happens when the user leaves box `index`.
    enum class Leave {
        Stay,          // a message was answered with Retry: the focus stays
        Move,          // the value was accepted and stored
        MoveAfterCancel,  // a message was answered with Cancel: stored value put back
    };
    Leave leaveBox(int index);

    // The check of box `index` on its current text: the message, or an empty
    // text when the value passes (then *value holds it).
    QString checkBox(int index, double* value) const;

    // The label of box `index` as the form shows it (without its access
    // key), "Calculation method" or "Friction method" for kMethodBox and
    // kFrictionBox.
    QString boxLabel(int box) const;
    // A value the model's table of rules refuses, in the form's words: the
    // box's label, the value as the box shows it and the rule ("Wave period
    // Tp (s): 0 must be above 0 when Wave height Hs (m) is above 0.").
    QString faultSentence(const InputFault& fault) const;
    // The value and the rule alone: "0 must be above 0 when Wave height Hs
    // (m) is above 0.".
    QString faultRule(const InputFault& fault) const;

    Module1& module1() { return module1_; }
    // The results the form's runs are shown in; standing alone, the form
    // makes its own on the first calculation (null before).
    Output_form* outputForm() const { return output_; }
    // Shows the runs in `output` (nullptr: a results window of the form's own).
    void setOutputForm(Output_form* output);

    // The run of the boxes as they stand (partial text counts as 0), with
    // the chosen methods and the next run number.
    RunInput formInput() const;
    int chosenMethod() const;
    // What the model will refuse or leave out of the values in the boxes,
    // from the library's run of them.
    QList<BoxCheck> checks() const;
    // Shows the checks at the boxes and in the list under the form.
    void updateChecks();
    // Puts a run's values back into the boxes and the method buttons.
    void setInputs(const RunInput& values);
    // The session folder of this program's runs (runs/SESSION).
    QString session() const { return session_; }

    std::array<QLineEdit*, 15> inputval{};
    std::array<QLabel*, 15> l_input{};   // the label of each box (none for 0 and 12)
    QLabel* l_mm;                         // the bold unit beside the grain size
    QGroupBox* f_current;
    QGroupBox* f_waves;
    QGroupBox* f_sediment;
    QGroupBox* f_method;
    std::array<QRadioButton*, 8> Calmethod{};  // 1 to 7
    // The friction method for waves with a current (IP2), 1 and 2.
    QGroupBox* f_friction;
    std::array<QRadioButton*, 3> Frictionmethod{};
    QPushButton* b_start;
    QPushButton* b_compare;
    QPushButton* b_about;
    QPushButton* b_exit;
    // The checks before the run, in words.
    QLabel* l_checks = nullptr;
    // Under each box: why the box refused what was typed or pasted into it
    // (hidden while nothing was refused).
    std::array<QLabel*, 15> l_refused{};

    void b_start_Click();
    void b_compare_Click();
    void b_about_Click();
    void b_exit_Click();

signals:
    // The results of a calculation are shown (or could not be read).
    void resultsShown();
    // A calculation was started (INDATA written).
    void calculationStarted();
    // F1 in a box: the page of the documentation to open.
    void helpRequested(const QString& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The form's height is that of its boxes, whatever its width: the
    // word-wrapped checks under it are sized by its own layout.
    bool hasHeightForWidth() const override { return false; }

private:
    void buildDesignedForm();
    void keystrokeFilter(int index);
    // Says under box `index` what it refused and why, and what was not added
    // after it.
    void showRefusal(int index);
    void clearRefusal(int index);
    int boxIndexOf(const QObject* object) const;
    int focusedBox() const;
    bool mouseDownOnWindow(QObject* watched, QEvent* event);
    void showModelResults(const ModelOutcome& outcome);
    // Keeps the calculation's files in the working folder and shows it at the
    // top of the runs table.
    void keepAndShowRun(const ModelOutcome& outcome, const QString& folder, bool reportRead,
                        bool tableRead);

    Module1 module1_;
    QString session_;       // names the folder of this program's runs in the working folder
    bool sessionChecked_ = false;
    Output_form* output_ = nullptr;
    std::unique_ptr<Output_form> ownedOutput_;
    QWindow* watchedWindow_ = nullptr;
    std::array<QString, 15> lastGoodText_;
    std::array<int, 15> lastGoodCaret_{};
    bool restoring_ = false;
    // After a refused character the box holds its text: the characters typed
    // next are not added (they would join the number on either side of the
    // refused one into another number) until the user types the character
    // meant instead or corrects the text (a key that types nothing:
    // Backspace, Delete, an arrow).
    std::array<bool, 15> holding_{};
    std::array<Refusal, 15> refusal_;
    std::array<QString, 15> heldText_;
};

}  // namespace shoalrun

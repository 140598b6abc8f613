// Input_form: the main window of the front end. It holds one run's inputs,
// filters every keystroke, checks each value when its box is left, and
// starts the calculation through Module1.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "module1.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shoalrun {

class Output_form;

class Input_form : public QWidget {
    Q_OBJECT

public:
    // applicationFolder: where SHRBATCH is looked for.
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

    Module1& module1() { return module1_; }
    // Created on the first calculation; null before.
    Output_form* outputForm() const { return output_; }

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
    QPushButton* b_about;
    QPushButton* b_exit;

    void b_start_Click();
    void b_about_Click();
    void b_exit_Click();

signals:
    // The results of a calculation are shown (or could not be read).
    void resultsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildDesignedForm();
    void keystrokeFilter(int index);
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
    std::array<QString, 15> lastGoodText_;
    std::array<int, 15> lastGoodCaret_{};
    bool restoring_ = false;
};

}  // namespace shoalrun

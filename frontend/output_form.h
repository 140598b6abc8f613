// Output_form: the results window. It shows the report OUTDATA with its
// indentation reduced and the run's values of the table SEDOUT.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shoalrun {

// One reading of SEDOUT: the tokens of its first line (names) and of its
// second line (values), at most fifteen each, and the number of tokens of the
// last line split.
struct TableSlot {
    std::array<QString, 15> names;
    std::array<QString, 15> values;
    int count = 0;
};

// A report line with its indentation reduced: seven leading blanks are
// dropped, else three; any other line is kept.
QString reduceReportLine(const QString& line);

// A table name as shown: USTCS1 -> U*cs1, QS -> Qs, UB -> Ub, AB -> Ab,
// FCWS -> Fcws, Z0 -> Zo, Z0C -> Zoc; others unchanged.
QString displayName(const QString& name);

// The lines "name value" of a slot, from its second name to its count, each
// name padded to six characters, joined by CR LF.
QString tableBoxText(const TableSlot& slot);

// The text of the abbreviations box: nine lines of a name, a tab and its
// meaning.
QString abbreviationsText();

class Output_form : public QWidget {
    Q_OBJECT

public:
    explicit Output_form(QWidget* parent = nullptr);

    // Reads folder/OUTDATA into the report text; on failure shows the error box,
    // leaves the report text empty and returns false.
    bool readReport(const QString& folder);
    // Reads folder/SEDOUT into slot 1 or 2; on failure shows the error box
    // (unless quiet) and returns false.
    bool readTable(const QString& folder, int slot, bool quiet = false);
    // Puts the texts into the boxes, shows the window and places the caret.
    void showResults();

    // The report as read, with CR LF line ends.
    const QString& reportText() const { return reportText_; }
    const TableSlot& tableSlot(int slot) const { return slots_[slot - 1]; }

    std::array<QPlainTextEdit*, 3> t_output{};
    std::array<QLabel*, 3> Label1{};
    QPushButton* b_abbreviations;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void load();
    void b_abbreviations_Click();
    void applySizeRules();
    void makeFullHeight();

    QString reportText_;
    std::array<TableSlot, 2> slots_;
    bool adjusting_ = false;
};

}  // namespace shoalrun

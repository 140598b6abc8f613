// About_form: the about box of the front end.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace shoalrun {

class About_form : public QDialog {
    Q_OBJECT

public:
    explicit About_form(QWidget* parent = nullptr);

    QLabel* picIcon;
    QLabel* l_intro;
    QLabel* l_reference;
    QLabel* l_warning;
    QLabel* l_units;
    QLabel* l_interface1;
    QLabel* l_interface2;
    QPushButton* cmdOK;

private:
    void load();
};

}  // namespace shoalrun

// shoalrun-input: the desktop front end of the model. It writes INDATA for one
// run, starts SHRBATCH from its own folder and shows OUTDATA and SEDOUT.
#include <QApplication>

#include "icon.h"
#include "input_form.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("shoalrun-input"));
    QApplication::setWindowIcon(shoalrun::programIcon());
    shoalrun::Input_form form(QApplication::applicationDirPath());
    form.load();
    return app.exec();
}

// shoalrun-input: the desktop front end of the model. One window: the form
// for one run on the left, the results and every run kept on the right.
#include <QApplication>

#include "icon.h"
#include "main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Shoalrun"));
    QApplication::setApplicationName(QStringLiteral("shoalrun-input"));
    QApplication::setWindowIcon(shoalrun::programIcon());
    shoalrun::Main_window window(QApplication::applicationDirPath());
    window.load();
    return app.exec();
}

// The folder of a run's files when the front end is installed among the
// system's programs: never the program's folder there, even for a user who
// may write to it (root), and still the program's own folder for a copy in
// a folder of the user's.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "module1.h"
#include "program_folder.h"

using namespace shoalrun;

class ProgramFolderTest : public QObject {
    Q_OBJECT

private slots:
    void systemFoldersByPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<bool>("inside");
        const QStringList roots = {"/usr", "/bin", "/opt", "/srv/shoalrun/bin"};
        QTest::newRow("the Debian package's bin") << "/usr/bin" << roots << true;
        QTest::newRow("a local install") << "/usr/local/bin" << roots << true;
        QTest::newRow("a folder of /opt") << "/opt/shoalrun/bin" << roots << true;
        QTest::newRow("the install prefix's bin") << "/srv/shoalrun/bin" << roots << true;
        QTest::newRow("a name that only begins alike") << "/usrx/bin" << roots << false;
        QTest::newRow("a build tree") << "/work/build/bin" << roots << false;
        QTest::newRow("a trailing slash and dots") << "/usr/lib/../bin/" << roots << true;
        QTest::newRow("the root is never a system folder by itself") << "/work/bin" << QStringList{"/"}
                                                                      << false;
    }
    void systemFoldersByPath() {
        QFETCH(QString, folder);
        QFETCH(QStringList, system);
        QFETCH(bool, inside);
        QCOMPARE(isInSystemFolder(folder, system), inside);
    }

    void symbolicLinkIntoASystemFolderCounts() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("bin");
        QVERIFY(QFile::link(QStringLiteral("/usr/bin"), link));
        QVERIFY(isInSystemFolder(link, {QStringLiteral("/usr")}));
        QVERIFY(!isInSystemFolder(dir.path(), {QStringLiteral("/usr")}));
    }

    void defaultsHoldTheSystemsFoldersAndTheInstallBin() {
        const QStringList folders = systemProgramFolders();
#ifdef Q_OS_WIN
        QVERIFY(!folders.isEmpty());
#else
        for (const char* f : {"/usr", "/bin", "/opt"}) QVERIFY2(folders.contains(QString::fromLatin1(f)), f);
        QVERIFY(isInSystemFolder(QStringLiteral("/usr/bin"), folders));
        QVERIFY(!isInSystemFolder(QDir::tempPath(), folders));
#endif
    }

#ifndef Q_OS_WIN
    void installedFrontEndWritesIntoTheUsersFolder() {
        // /usr/bin: writable for root, as this test may well run; the run's
        // files go to the user's data folder all the same.
        QStandardPaths::setTestModeEnabled(true);
        const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        Module1 installed(QStringLiteral("/usr/bin"));
        QCOMPARE(installed.workingFolder(), userFolder);
        // A copy in a folder of the user's: its own folder.
        QTemporaryDir own;
        QVERIFY(own.isValid());
        Module1 copy(own.path());
        QCOMPARE(copy.workingFolder(), QDir::cleanPath(own.path()));
        QDir(userFolder).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
    }
#endif
};

QTEST_MAIN(ProgramFolderTest)
#include "program_folder_test.moc"

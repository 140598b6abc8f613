/*
 * Tests whether a folder lies under a root by comparing path text, so both sides are first brought
 * to one cleaned, slash-separated form.
 */
#include "program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace shoalrun {

namespace {

QString canonical(const QString& folder) {
    // The canonical path is empty for a folder that does not exist; the given spelling then stands
    // in, links unresolved.
    const QString c = QFileInfo(folder).canonicalFilePath();
    return QDir::cleanPath(QDir::fromNativeSeparators(c.isEmpty() ? folder : c));
}

}  // namespace

QStringList systemProgramFolders() {
    QStringList folders;
#ifdef SHOALRUN_INSTALL_BINDIR
    folders << QStringLiteral(SHOALRUN_INSTALL_BINDIR);
#endif
#if defined(Q_OS_WIN)
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) folders << value;
    }
#else
    folders << QStringLiteral("/usr") << QStringLiteral("/bin") << QStringLiteral("/sbin")
            << QStringLiteral("/lib") << QStringLiteral("/lib64") << QStringLiteral("/opt");
#endif
    return folders;
}

bool isInSystemFolder(const QString& folder, const QStringList& systemFolders) {
#if defined(Q_OS_WIN)
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    const QString f = canonical(folder);
    for (const QString& s : systemFolders) {
        // An empty root would give the prefix "/" below and match every absolute Unix path.
        if (s.isEmpty()) continue;
        // Where /bin links to /usr/bin, a missing /bin/x keeps its spelling and matches only the
        // unresolved root.
        for (const QString& root : {canonical(s), QDir::cleanPath(QDir::fromNativeSeparators(s))}) {
            if (root == QStringLiteral("/")) continue;  // the root itself holds every folder
            // The added slash keeps /optional from matching /opt.
            if (f.compare(root, cs) == 0 || f.startsWith(root + QLatin1Char('/'), cs)) return true;
        }
    }
    return false;
}

}  // namespace shoalrun

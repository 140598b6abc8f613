// Where the front end may write its INDATA, OUTDATA and SEDOUT: beside the
// program when it is a copy of the user's own, never in the system's folder
// of programs, even where the user may write there (root, an administrator).
#pragma once

#include <QString>
#include <QStringList>

namespace shoalrun {

// The folders that hold installed programs: the install prefix's bin of
// this build, and the system's own (/usr, /bin, /sbin, /lib, /lib64, /opt;
// on Windows the Program Files folders and the Windows folder).
QStringList systemProgramFolders();

// Whether `folder` is one of `systemFolders` or lies inside one (after
// symbolic links are followed; letter case ignored on Windows).
bool isInSystemFolder(const QString& folder, const QStringList& systemFolders);

}  // namespace shoalrun

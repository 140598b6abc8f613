// The program icon: a wave over a rippled sand bed, drawn at any size.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace shoalrun {

QPixmap programPixmap(int size);
QIcon programIcon();

}  // namespace shoalrun

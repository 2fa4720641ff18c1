#pragma once
// The program's version, as shown in its title and windows.
#include <QString>

namespace ztr {

inline const QString Versione = QStringLiteral("1.03");

} // namespace ztr

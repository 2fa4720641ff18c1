#pragma once
// Windows-1252, the single-byte code page of the files the registry reads
// and writes for other programs.
#include <QByteArray>
#include <QString>

namespace ztr {

// Characters outside the code page become '?'.
QByteArray InWindows1252(const QString &testo);
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page leaves
// undefined, are read as the C1 controls of the same value.
QString DaWindows1252(const QByteArray &byte);

} // namespace ztr

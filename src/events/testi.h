#pragma once
// Texts of the search and the export that the message table does not hold,
// in the four languages (1 Italian, 2 English, 3 French, 4 German).
#include <QString>
#include <QStringList>

namespace ztr {

// Days whose archive could not be read, one "DD/MM/YYYY" a line after the text.
QString TestoGiorniIlleggibili(int lingua, const QStringList &giorni);
// A result too large for an Excel 97-2003 sheet.
QString TestoTroppeRigheXls(int lingua, qint64 righe);
// Filters of the save dialog after the Excel 97-2003 one.
QString FiltroXlsx(int lingua);
QString FiltroCsv(int lingua);

} // namespace ztr

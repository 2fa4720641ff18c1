#pragma once
// A small table of days with known attendance, for the engine, the files,
// ztr-report and the search window: 31/01/2025 to 03/02/2025 with the day
// before and the day after.
#include <QString>

namespace ztr::test {

// The registry (5 TX Rossi Mario, 5 DKS Bianchi Anna, 8 TX Verdi) and the
// day archives below the program folder:
//  30-01  an event of that day (outside the range) and 5 TX at 00:00:00
//         dated 31-01 (stored before the change of day was noticed)
//  31-01  5 TX 12:00:00 and 17:30:15, 5 DKS 09:00:00 alone, the unregistered
//         77 TX at 23:59:59, and 5 DKS 00:00:05 / 5 TX 00:00:10 dated 01-02
//  01-02, 02-02  no archive
//  03-02  8 TX 00:00:00 and 23:59:59, 5 TX 08:15:00 and 16:45:30, and
//         5 TX dated 04-02 (after the range)
//  04-02  5 TX 10:00:00 (after the range)
void CreaTabellaPresenze(const QString &cartella, const QString &password);

} // namespace ztr::test

#pragma once
// The computer's clock, behind a seam that tests can set.
#include <QDateTime>
#include <functional>

namespace ztr {

QDateTime Adesso();
// Replaces the clock; an empty function restores the system clock.
void ImpostaOrologio(std::function<QDateTime()> orologio);

QString DataDiSistema();   // MM-DD-YYYY
QString OraDiSistema();    // HH:MM:SS, 24-hour clock
int GiornoSettimana();     // 1 = Sunday ... 7 = Saturday

} // namespace ztr

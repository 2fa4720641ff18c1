#pragma once
// Truncated codes: the trailing digits of a code that fit the data field of
// the interface's reader protocol, and the report of users whose truncated
// codes collide.
#include <QByteArray>
#include <QString>
#include <QVector>

#include "registry/righe.h"
#include "registry/windows1252.h"

namespace ztr {

// The truncated code of codice (decimal digits, no leading zeros) under the
// protocol number; empty when the code fits or the protocol has no rule.
QString CodiceTroncato(const QString &codice, int protocollo);
// Protocols 1, 3, 4, 7, 8, 10 and 15 have a truncation rule.
bool ProtocolloConRegola(int protocollo);

// Report of colliding truncated codes, one line per user, as text lines
// (without line ends). righe must be the users with a truncated code, ordered
// by truncated code then code. The header texts are put in capitals here.
// Empty when no two users share a truncated code.
QStringList RigheDoppioni(const QVector<RigaUtente> &righe, const QString &intestazioneReale,
                          const QString &intestazioneTroncato);

// "RepDoppioni.txt" bytes: each line in Windows-1252, ended by CR LF.
QByteArray FileDoppioni(const QStringList &righe);

} // namespace ztr

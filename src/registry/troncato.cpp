/*
 * Derives truncated codes from full ones and builds the text of the report on users who share one.
 * Both work on plain values, without touching the archive. The report compares stored truncated
 * codes and does not compute them again, so they must be up to date beforehand.
 */
#include "registry/troncato.h"

namespace ztr {

namespace {

QString Ultime(const QString &codice, int n)
{
    return codice.right(n);
}

// Right-aligned in 20: twenty blanks and the text, of which the last 20.
QString ADestra20(const QString &t)
{
    return (QString(20, QLatin1Char(' ')) + t).right(20);
}

QString RigaReport(const QString &codice, const QString &troncato)
{
    return ADestra20(codice) + QStringLiteral(" |") + ADestra20(troncato);
}

} // namespace

bool ProtocolloConRegola(int protocollo)
{
    switch (protocollo) {
    case 1: case 3: case 4: case 7: case 8: case 10: case 15:
        return true;
    default:
        return false;
    }
}

QString CodiceTroncato(const QString &codice, int protocollo)
{
    bool ok = false;
    const qulonglong valore = codice.toULongLong(&ok);
    // Empty text, non-digits or a number past 64 bits give no truncated code.
    if (!ok)
        return {};
    // Limit and the two widths of the trailing digits.
    auto taglia = [&](qulonglong limite, int lungo, int corto) -> QString {
        // With limit 65535 and widths 5 and 4, 65535 gives nothing, 123456 gives 23456, and 70000
        // gives 0000 because its last five digits still exceed the limit.
        if (valore <= limite)
            return {};
        const QString t = Ultime(codice, lungo);
        return t.toULongLong() > limite ? Ultime(codice, corto) : t;
    };
    switch (protocollo) {
    case 1:
        return taglia(16777215, 8, 7);
    case 3: case 4:
        return taglia(65535, 5, 4);
    case 7: case 8:
        return taglia(524287, 6, 5);
    case 10:
        return valore <= 99999999 ? QString() : Ultime(codice, 8);
    case 15:
        // This rule yields five hexadecimal digits even for a small code: 255 becomes 000FF.
        return (QStringLiteral("00000") + QString::number(valore, 16).toUpper()).right(5);
    default:
        return {};
    }
}

QStringList RigheDoppioni(const QVector<RigaUtente> &righe, const QString &intestazioneReale,
                          const QString &intestazioneTroncato)
{
    QStringList corpo;
    QString codicePrec, troncPrec, ultimoScritto;
    for (const RigaUtente &r : righe) {
        // Only neighbours are compared, hence the required order; an empty truncated code in the
        // first row would match the initial empty value.
        if (r.CodTronc == troncPrec) {
            // The first user of a group is written when the second is found; from the third on,
            // the previous line is already there.
            if (codicePrec != ultimoScritto)
                corpo << RigaReport(codicePrec, troncPrec);
            corpo << RigaReport(r.Codice, r.CodTronc);
            ultimoScritto = r.Codice;
        }
        codicePrec = r.Codice;
        troncPrec = r.CodTronc;
    }
    if (corpo.isEmpty())
        return {};
    QStringList testo;
    testo << ADestra20(intestazioneReale.toUpper()) + QStringLiteral(" |")
            + ADestra20(intestazioneTroncato.toUpper());
    // Spans both columns and the separator: 20 + 2 + 20.
    testo << QString(42, QChar(0xAD));
    return testo + corpo;
}

QByteArray FileDoppioni(const QStringList &righe)
{
    QByteArray b;
    for (const QString &r : righe)
        b += InWindows1252(r) + "\r\n";
    return b;
}

} // namespace ztr

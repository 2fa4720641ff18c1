/*
 * Looks up and replaces single lines of a settings file, keeping no state between calls. Reading
 * and writing load the whole file through Righe and pick lines with the same test, Corrisponde, so
 * the line a read would find is also one that a write replaces. Writes put the complete list of
 * lines back through one atomic replacement.
 */
#include "archive/impostazioni.h"
#include "archive/file.h"
#include "archive/nomi.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace ztr {

namespace {

// The lines of the file; false when it is there but cannot be read.
bool Righe(const QString &file, QStringList *risultato, QString *errore = nullptr)
{
    risultato->clear();
    QFile f(file);
    // A missing file counts as one without lines, so the first write creates it.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = f.fileName() + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QByteArray dati = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (errore)
            *errore = f.fileName() + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QStringList righe = QString::fromUtf8(dati).split(QLatin1Char('\n'));
    // "A=1\r\nB=2\r\n" splits into three pieces, the last one empty; kept, it would add a blank
    // line at every rewrite.
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    for (QString &r : righe)
        if (r.endsWith(QLatin1Char('\r')))
            r.chop(1);
    *risultato = righe;
    return true;
}

// A line belongs to key k when it contains k "=". Device lines "COMn=" are
// never taken for one of the other keys.
bool Corrisponde(const QString &riga, const QString &chiave)
{
    static const QRegularExpression dispositivo(QStringLiteral("^\\s*COM[0-9]+="));
    if (!riga.contains(chiave + QLatin1Char('=')))
        return false;
    // The key "M1" is contained in "COM1=/dev/x", but that is a device line and "M1" is no device
    // key, so it does not match; the key "COM1" does.
    const bool chiaveDispositivo = dispositivo.match(chiave + QLatin1Char('=')).hasMatch();
    return chiaveDispositivo || !dispositivo.match(riga).hasMatch();
}

bool Scrivi(const QString &file, const QStringList &righe, QString *errore)
{
    QByteArray testo;
    for (const QString &r : righe)
        testo += r.toUtf8() + "\r\n";
    return ScriviFileAtomico(file, testo, errore);
}

} // namespace

QString FileImpostazioni(const Contesto &ctx)
{
    return ctx.Percorso(nomi::Impostazioni());
}

QString LeggiImpostazioneDi(const QString &file, const QString &chiave)
{
    QStringList righe;
    // The result is dropped: an unreadable file gives an empty value, like an absent key.
    Righe(file, &righe);
    for (const QString &r : righe)
        if (Corrisponde(r, chiave))
            return r.mid(r.indexOf(QLatin1Char('=')) + 1).trimmed();
    return {};
}

bool ScriviImpostazioneIn(const QString &file, const QString &chiave, const QString &riga, QString *errore)
{
    QStringList righe;
    if (!Righe(file, &righe, errore))
        return false;
    bool trovata = false;
    // The loop goes on after a match, so duplicates of the key all become riga.
    for (QString &r : righe)
        if (Corrisponde(r, chiave)) {
            r = riga;
            trovata = true;
        }
    if (!trovata)
        righe << riga;
    return Scrivi(file, righe, errore);
}

bool ScriviImpostazioni(const QString &file, const QStringList &righe, QString *errore)
{
    return Scrivi(file, righe, errore);
}

QString DispositivoComDi(const QString &file, int n)
{
    // Without a "COM3=" line, or with an empty one, port 3 gives "/dev/ttyS2".
    const QString d = LeggiImpostazioneDi(file, QStringLiteral("COM") + QString::number(n));
    return d.isEmpty() ? QStringLiteral("/dev/ttyS") + QString::number(n - 1) : d;
}

} // namespace ztr

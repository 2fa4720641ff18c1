/*
 * Builds the lines of the recovery journal and reads a whole file back into numbered events,
 * announced numbers and byte counts. Reading is tolerant: a line it does not recognise is counted
 * and skipped, and only a file that cannot be opened gives false.
 */
#include "link/recupero.h"

#include <QFile>
#include <QList>

namespace ztr {

QByteArray RigaRecupero(const EventoDaRegistrare &e)
{
    return QStringList{e.codice, e.data, e.ora, e.tipo, e.canale, e.abCh, e.ztrDis, e.dataOrd}
               .join(QLatin1Char(';')).toUtf8() + "\r\n";
}

QByteArray SegnoRecupero(int riga, qint64 progressivo)
{
    return "#;" + QByteArray::number(riga) + ';' + QByteArray::number(progressivo) + "\r\n";
}

bool LeggiRecupero(const QString &percorso, LetturaRecupero *l, QString *errore)
{
    *l = {};
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = percorso + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QByteArray testo = f.readAll();
    l->dimensione = testo.size();
    l->chiuso = testo.isEmpty() || testo.endsWith('\n');
    // For ABC, CR, LF, DE the size is 7 and completo is 5; DE is cut short, so it is not parsed
    // and counts as one in scartate. Without any line feed the search gives -1 and completo is 0.
    l->completo = testo.lastIndexOf('\n') + 1;
    QList<QByteArray> righe = testo.split('\n');
    righe.removeLast();   // after the last line feed: empty, or a line cut short
    if (!l->chiuso)
        ++l->scartate;
    const QByteArray intestazione = QByteArray(IntestazioneRecupero).trimmed();
    for (QByteArray riga : righe) {
        if (riga.endsWith('\r'))
            riga.chop(1);
        const QList<QByteArray> campi = riga.split(';');
        bool ok1 = false, ok2 = false;
        if (campi.size() == 3 && campi[0] == "#") {
            const int n = campi[1].toInt(&ok1);
            const qint64 p = campi[2].toLongLong(&ok2);
            // A mark such as #;0;5 fails this test and ends up among the discarded lines.
            if (ok1 && ok2 && n > 0 && p > 0) {
                // A later mark for the same event replaces the earlier one.
                l->segni.insert(n, p);
                continue;
            }
        } else if (campi.size() == 8 && riga != intestazione) {
            EventoDaRegistrare e;
            QString *destinazioni[] = {&e.codice, &e.data, &e.ora, &e.tipo, &e.canale, &e.abCh, &e.ztrDis, &e.dataOrd};
            for (int k = 0; k < 8; ++k)
                *destinazioni[k] = QString::fromUtf8(campi[k]);
            // The number counts events only, so header, event, mark, event gives numbers 1 and 2.
            // A discarded line takes no number.
            l->eventi.push_back({int(l->eventi.size()) + 1, e});
            continue;
        } else if (riga == intestazione || riga.isEmpty()) {
            continue;
        }
        ++l->scartate;
    }
    return true;
}

} // namespace ztr

#include "registry/importazione.h"
#include "registry/windows1252.h"

#include "util/aiuti.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace ztr {

namespace {

constexpr int kLunghezzaTesto = 15;

bool SoloCifreNonVuoto(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString Taglia(const QString &t, bool &tagliato)
{
    if (t.size() <= kLunghezzaTesto)
        return t;
    tagliato = true;
    return t.left(kLunghezzaTesto);
}

// A field for the file: quoted when it holds the separator, a quote, a line
// break or blanks at its ends, which a reader would otherwise lose.
QString Campo(const QString &t)
{
    const bool quota = t.contains(QLatin1Char(';')) || t.contains(QLatin1Char(','))
        || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
        || t.contains(QLatin1Char('\r')) || t != t.trimmed();
    if (!quota)
        return t;
    QString q = t;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QString TestoDaFile(const QByteArray &dati)
{
    if (dati.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(dati.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = utf8(dati);
    return utf8.hasError() ? DaWindows1252(dati) : t;
}

QChar SeparatoreCsv(const QString &testo)
{
    int puntiEVirgola = 0, virgole = 0;
    bool tra = false;
    for (const QChar c : testo) {
        if (c == QLatin1Char('"'))
            tra = !tra;
        else if (!tra && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!tra && c == QLatin1Char(';'))
            ++puntiEVirgola;
        else if (!tra && c == QLatin1Char(','))
            ++virgole;
    }
    return virgole > puntiEVirgola ? QLatin1Char(',') : QLatin1Char(';');
}

QVector<QStringList> LeggiCsv(const QString &testo, QChar separatore, QVector<int> *righe)
{
    QVector<QStringList> record;
    QStringList campi;
    QString campo;
    bool tra = false, quotato = false;
    int riga = 1, inizio = 1;
    auto chiudiCampo = [&] {
        campi << (quotato ? campo : campo.trimmed());
        campo.clear();
        quotato = false;
    };
    auto chiudiRecord = [&] {
        chiudiCampo();
        const bool vuoto = campi.size() == 1 && campi[0].isEmpty();
        if (!vuoto) {
            record << campi;
            if (righe)
                *righe << inizio;
        }
        campi.clear();
    };
    const qsizetype n = testo.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = testo[i];
        if (tra) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && testo[i + 1] == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    tra = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++riga;
                campo += c;
            }
        } else if (c == QLatin1Char('"') && campo.trimmed().isEmpty() && !quotato) {
            tra = quotato = true;
            campo.clear();
        } else if (c == separatore) {
            chiudiCampo();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && testo[i + 1] == QLatin1Char('\n'))
                ++i;
            chiudiRecord();
            inizio = ++riga;
        } else if (!quotato) {
            campo += c;
        }
    }
    if (!campo.isEmpty() || !campi.isEmpty() || quotato)
        chiudiRecord();
    return record;
}

EsitoImportazione EsaminaCsv(const QByteArray &dati,
                             const std::function<bool(const QString &, const QString &)> &esiste)
{
    EsitoImportazione esito;
    const QString testo = TestoDaFile(dati);
    QVector<int> righe;
    const QVector<QStringList> record = LeggiCsv(testo, SeparatoreCsv(testo), &righe);
    QSet<QString> visti;   // code + type of the rows taken so far
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QStringList &f = record[i];
        auto campo = [&](int k) { return k < f.size() ? f[k] : QString(); };
        const QString scritto = campo(0);
        QString tipo = campo(1).toUpper();
        // A first row without a digit in its code is a header.
        if (i == 0 && tipo != QLatin1String("TX") && tipo != QLatin1String("DKS")
            && !scritto.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
            esito.intestazione = true;
            continue;
        }
        const int riga = righe[i];
        auto scarta = [&](Scarto m) { esito.scartate.push_back({riga, scritto, m}); };
        if (tipo.isEmpty())
            tipo = QStringLiteral("TX");   // as the code entry preselects
        if (!SoloCifreNonVuoto(scritto)) {
            scarta(Scarto::CodiceNonValido);
            continue;
        }
        const QString codice = TogliZeriIniziali(scritto);
        if (codice.isEmpty() || codice == QLatin1String("0")) {
            scarta(Scarto::CodiceNonValido);
            continue;
        }
        if (tipo != QLatin1String("TX") && tipo != QLatin1String("DKS")) {
            scarta(Scarto::TipoSconosciuto);
            continue;
        }
        const qint64 limite = tipo == QLatin1String("TX") ? MassimoCodiceTX : MassimoCodiceDKS;
        if (codice.size() > 9 || codice.toLongLong() > limite) {
            scarta(Scarto::CodiceTroppoGrande);
            continue;
        }
        const QString chiave = codice + QLatin1Char('\n') + tipo;
        if (visti.contains(chiave) || (esiste && esiste(codice, tipo))) {
            scarta(Scarto::GiaPresente);
            continue;
        }
        visti.insert(chiave);
        bool tagliato = false;
        RigaUtente u;
        u.Codice = codice;
        u.Tipo = tipo;
        u.Cognome = Taglia(campo(2), tagliato);
        u.Nome = Taglia(campo(3), tagliato);
        u.Note = Taglia(campo(4), tagliato);
        if (tagliato)
            esito.tagliate << riga;
        esito.daAggiungere << u;
    }
    return esito;
}

QByteArray ScriviCsv(const QVector<RigaUtente> &utenti)
{
    QString t = QStringLiteral("Codice;Tipo;Cognome;Nome;Note\r\n");
    for (const RigaUtente &u : utenti)
        t += Campo(u.Codice) + QLatin1Char(';') + Campo(u.Tipo) + QLatin1Char(';') + Campo(u.Cognome)
             + QLatin1Char(';') + Campo(u.Nome) + QLatin1Char(';') + Campo(u.Note) + QStringLiteral("\r\n");
    return "\xEF\xBB\xBF" + t.toUtf8();
}

} // namespace ztr

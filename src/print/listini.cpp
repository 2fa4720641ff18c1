#include "print/listini.h"

#include "events/righe.h"
#include "lang/messaggi.h"
#include "registry/righe.h"
#include "util/aiuti.h"

namespace ztr {

namespace {

constexpr Regola S = Regola::Sinistra, D = Regola::Destra, C = Regola::Centro;

// Today's events and last events share their columns.
const QVector<Colonna> ColonneEventiNumerati = {
    {nullptr, "N°", false, D, Campo::ProgEv, D, 7, &msgNr, 700},
    {&msgType, nullptr, false, C, Campo::Tipo, C, 5, nullptr, 600},
    {&msgUserSurname, nullptr, true, C, Campo::Cognome, S, 16, nullptr, 1700},
    {&msgUserFirstName, nullptr, true, C, Campo::Nome, S, 16, nullptr, 1700},
    {&msgCh, nullptr, false, C, Campo::Canale, C, 3, nullptr, 400},
    {&msgChDis, nullptr, true, C, Campo::AbCh, C, 5, nullptr, 600},
    {&msgDate2, nullptr, false, C, Campo::Data, S, 10, nullptr, 1000},
    {&msgTime, nullptr, false, C, Campo::Ora, S, 8, nullptr, 800},
    {&msgZtrDis, nullptr, true, C, Campo::ZtrDis, C, 5, nullptr, 600},
};

const QVector<int> CorniceEventiNumerati = {0, 8, 14, 31, 48, 52, 58, 69, 78, 84};

} // namespace

const DescrizioneListino ListinoEventiOdierni = {
    &msgLastEvents3, 84, 84, CorniceEventiNumerati, ColonneEventiNumerati, false};

const DescrizioneListino ListinoUltimiEventi = {
    &msgLastEvents3, 84, 84, CorniceEventiNumerati, ColonneEventiNumerati, false};

const DescrizioneListino ListinoRicercaEventi = {
    &msgEventSearch, 76, 76, {0, 17, 34, 40, 44, 50, 61, 70, 76},
    {
        {&msgUserSurname, nullptr, true, C, Campo::Cognome, S, 16, nullptr, 0},
        {&msgUserFirstName, nullptr, true, C, Campo::Nome, S, 16, nullptr, 0},
        {&msgType, nullptr, false, C, Campo::Tipo, C, 5, nullptr, 0},
        {&msgCh, nullptr, false, C, Campo::Canale, C, 3, nullptr, 0},
        {&msgChDis, nullptr, true, C, Campo::AbCh, C, 5, nullptr, 0},
        {&msgDate2, nullptr, false, C, Campo::Data, S, 10, nullptr, 0},
        {&msgTime, nullptr, false, C, Campo::Ora, S, 8, nullptr, 0},
        {&msgZtrDis, nullptr, true, C, Campo::ZtrDis, C, 5, nullptr, 0},
    },
    false};

const DescrizioneListino ListinoUtenti = {
    &msgUserList2, 75, 17, {11, 17, 33, 49, 65, 75},
    {
        {&msgCode3, nullptr, false, C, Campo::Codice, D, 10, nullptr, 0},
        {&msgType, nullptr, false, C, Campo::Tipo, C, 5, nullptr, 0},
        {&msgUserSurname, nullptr, true, C, Campo::Cognome, S, 15, nullptr, 0},
        {&msgUserFirstName, nullptr, true, C, Campo::Nome, S, 15, nullptr, 0},
        {&msgAdditionalInformation, nullptr, true, C, Campo::Note, S, 15, nullptr, 0},
        {&msgTruncatedCode, nullptr, true, C, Campo::CodTronc, D, 9, nullptr, 0},
    },
    true};

QString Colonna::Intestazione() const
{
    return intestazione ? *intestazione : QString::fromUtf8(letterale);
}

QString Colonna::IntestazioneGriglia() const
{
    return intestazioneGriglia ? *intestazioneGriglia : Intestazione();
}

QString Adatta(const QString &testo, Regola regola, int n)
{
    const QString vuoti(n, QLatin1Char(' '));
    switch (regola) {
    case Regola::Sinistra:
        return (testo + vuoti).left(n);
    case Regola::Destra:
        return (vuoti + testo).right(n);
    case Regola::Centro:
        return Centra(testo, n);
    case Regola::Vuoto:
        break;
    }
    return vuoti;
}

std::pair<QString, QString> DividiIntestazione(const QString &testo)
{
    const qsizetype i = testo.indexOf(QLatin1Char(' '));
    if (i >= 0)
        return {testo.left(i), testo.mid(i + 1)};
    // One word: at its first inner hyphen, which stays on the first line.
    const qsizetype t = testo.indexOf(QLatin1Char('-'), 1);
    if (t > 0 && t + 1 < testo.size())
        return {testo.left(t + 1), testo.mid(t + 1)};
    return {testo, QString()};
}

std::pair<QString, QString> RigheIntestazione(const DescrizioneListino &d)
{
    QString uno, due;
    for (const Colonna &c : d.colonne) {
        QString a = c.Intestazione(), b;
        if (c.divisa)
            std::tie(a, b) = DividiIntestazione(a);
        uno += QLatin1Char(' ') + Adatta(a, c.intestazioneRegola, c.larghezza);
        due += QLatin1Char(' ') + Adatta(b, c.intestazioneRegola, c.larghezza);
    }
    return {uno, due};
}

std::pair<QString, QString> PartiRiga(const DescrizioneListino &d, const QStringList &valori)
{
    QString prima, resto;
    for (int i = 0; i < d.colonne.size(); ++i) {
        const Colonna &c = d.colonne[i];
        const QString cella = Adatta(valori.value(i), c.regola, c.larghezza);
        if (i == 0 && d.primaParteGrassetto)
            prima = cella + QLatin1Char(' ');
        else
            resto += QLatin1Char(' ') + cella;
    }
    return {prima, resto};
}

QString TestoRiga(const DescrizioneListino &d, const QStringList &valori)
{
    const auto [prima, resto] = PartiRiga(d, valori);
    return prima + resto;
}

QString ValoreCampo(Campo c, const RigaEvento &r)
{
    switch (c) {
    case Campo::ProgEv: return r.ProgEv;
    case Campo::Codice: return r.Codice;
    case Campo::Tipo: return r.Tipo;
    case Campo::Cognome: return r.Cognome;
    case Campo::Nome: return r.Nome;
    case Campo::Canale: return r.Canale;
    case Campo::AbCh: return r.AbCh;
    case Campo::Data: return r.Data;
    case Campo::Ora: return r.Ora;
    case Campo::ZtrDis: return r.ZtrDis;
    case Campo::Note:
    case Campo::CodTronc: break;
    }
    return {};
}

QString ValoreCampo(Campo c, const RigaUtente &r)
{
    switch (c) {
    case Campo::Codice: return r.Codice;
    case Campo::Tipo: return r.Tipo;
    case Campo::Cognome: return r.Cognome;
    case Campo::Nome: return r.Nome;
    case Campo::Note: return r.Note;
    case Campo::CodTronc: return r.CodTronc;
    default: break;
    }
    return {};
}

namespace {
template <class R>
QStringList Valori(const DescrizioneListino &d, const R &r)
{
    QStringList v;
    v.reserve(d.colonne.size());
    for (const Colonna &c : d.colonne)
        v << ValoreCampo(c.campo, r);
    return v;
}
template <class R>
QVector<QStringList> Tutte(const DescrizioneListino &d, const QVector<R> &righe)
{
    QVector<QStringList> v;
    v.reserve(righe.size());
    for (const R &r : righe)
        v << Valori(d, r);
    return v;
}
} // namespace

QStringList ValoriRiga(const DescrizioneListino &d, const RigaEvento &r) { return Valori(d, r); }
QStringList ValoriRiga(const DescrizioneListino &d, const RigaUtente &r) { return Valori(d, r); }
QVector<QStringList> ValoriRighe(const DescrizioneListino &d, const QVector<RigaEvento> &righe) { return Tutte(d, righe); }
QVector<QStringList> ValoriRighe(const DescrizioneListino &d, const QVector<RigaUtente> &righe) { return Tutte(d, righe); }

} // namespace ztr

#include "app/avvio.h"
#include "app/globali.h"
#include "app/impostazioni.h"
#include "archive/archivio.h"
#include "archive/file.h"
#include "archive/nomi.h"
#include "lang/messaggi.h"
#include "util/aiuti.h"

#include <QRegularExpression>
#include <limits>

namespace ztr {

namespace {

int16_t Corto(int v)
{
    return static_cast<int16_t>(std::clamp<int>(v, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
}

bool Intero(const QString &t, int16_t &valore)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]{1,5}$"));
    if (!numero.match(t).hasMatch())
        return false;
    valore = Corto(t.toInt());
    return true;
}

QString Errore(const QString &dettaglio)
{
    return msgMissingDamagedFileReinstall + QStringLiteral("\r\n\r\n") + dettaglio;
}

// The archive password tried on the templates and the registry before any
// day archive is opened: with a wrong one (a lost "Chiave.stp" made again)
// every archive would read as damaged and the days would be set aside.
QString ProvaPassword(const QString &archivi)
{
    QStringList file;
    for (const QString &m : NomiModelli())
        file << archivi + QLatin1Char('/') + m;
    if (const QString registro = Percorso(nomi::Registro()); EsisteFile(registro))
        file << registro;
    QString illeggibile;
    int aperti = 0;
    for (const QString &f : file) {
        Archivio db;
        if (db.Apri(f, PasswordArchivi))
            ++aperti;
        else if (illeggibile.isEmpty())
            illeggibile = f + QStringLiteral(": ") + db.UltimoErrore();
    }
    if (aperti == 0)
        return msgCorruptFilePassword + QStringLiteral("\r\n\r\n") + archivi + QLatin1Char('/') + nomi::Chiave();
    return illeggibile.isEmpty() ? QString() : Errore(illeggibile);
}

QString Preparazione()
{
    // Until the settings are read, messages speak the system's language.
    CaricaMessaggi(LinguaDiSistema());
    const QString archivi = Percorso(nomi::Archivi());
    if (!EsisteCartella(archivi))
        return Errore(archivi);
    for (const QString &m : NomiModelli())
        if (!EsisteFile(archivi + QLatin1Char('/') + m))
            return Errore(archivi + QLatin1Char('/') + m);
    PasswordArchivi = LeggiPasswordArchivi(archivi);
    if (PasswordArchivi.isEmpty())
        return Errore(archivi + QLatin1Char('/') + nomi::Chiave());
    if (const QString e = ProvaPassword(archivi); !e.isEmpty())
        return e;

    const QString backup = Percorso(nomi::Backup());
    if (!EsisteCartella(backup))
        CreaCartella(backup);
    // First run: the default settings, in the system's language.
    if (!EsisteFile(PercorsoImpostazioni())) {
        Lingua = LinguaDiSistema();
        if (!ScriviImpostazioniPredefinite(Lingua))
            return Errore(PercorsoImpostazioni());
    }
    const QString com = LeggiImpostazione(QStringLiteral("COM"));
    if (!Intero(com, PortaCom))
        return Errore(PercorsoImpostazioni() + QStringLiteral(": COM=") + com);
    const QString lingua = LeggiImpostazione(QStringLiteral("LINGUA"));
    if (!Intero(lingua, Lingua))
        return Errore(PercorsoImpostazioni() + QStringLiteral(": LINGUA=") + lingua);
    NumEventiOdierni = Corto(ValoreIntero(LeggiImpostazione(QStringLiteral("NUMEVOD"))));
    MinutiControllo = Corto(ValoreIntero(LeggiImpostazione(QStringLiteral("CHECK"))));
    IndiceStampante = Corto(ValoreIntero(LeggiImpostazione(QStringLiteral("PRN"))));
    Protocollo = Corto(ValoreIntero(LeggiImpostazione(QStringLiteral("PRTC"))));
    // The printer is chosen by the caller, which knows the printers.
    // Missing working archives come back from their templates.
    const struct { QString lavoro, modello; } copie[] = {
        {nomi::Registro(), nomi::ModelloRegistro()},
        {nomi::Fasce(), nomi::ModelloFasce()},
        {nomi::Ferie(), nomi::ModelloFerie()},
    };
    for (const auto &c : copie) {
        const QString lavoro = Percorso(c.lavoro);
        if (!EsisteFile(lavoro) && !CopiaFile(Percorso(nomi::InArchivi(c.modello)), lavoro))
            return Errore(lavoro);
    }
    // A language the program does not know reads as the system's.
    CaricaMessaggi(Lingua >= 1 && Lingua <= 4 ? Lingua : LinguaDiSistema());
    return {};
}

} // namespace

bool PreparaAvvio(QString *errore)
{
    const QString e = Preparazione();
    if (errore)
        *errore = e;
    return e.isEmpty();
}

} // namespace ztr

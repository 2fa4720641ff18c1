#pragma once
// The schedule in force: the band and holiday archives, open while no editor
// holds them, and what they decide for the interface now (enabled or held
// through the RTS line).
#include "archive/archivio.h"
#include "archive/contesto.h"
#include "schedule/orari.h"

#include <optional>

namespace ztr {

// minutiOra: minutes since midnight; giornoSettimana: 1 = Sunday ... 7 =
// Saturday; oggiOrd: YYYYMMDD. fasce ordered by Da, ferie by DalGiornoOrd.
bool InFasciaAbilitata(int minutiOra, int giornoSettimana, const QString &oggiOrd,
                       const QVector<Fascia> &fasce, const QVector<Periodo> &ferie);

// The same at the computer's clock.
bool InFasciaAbilitata(const QVector<Fascia> &fasce, const QVector<Periodo> &ferie);

class ProgrammaOrario {
public:
    void ImpostaContesto(const Contesto &ctx) { ctx_ = ctx; }

    // "Archivi/Fascie.orv" and "Archivi/Ferie.orv"; a failure names the file.
    bool ApriFasce();
    bool ApriFerie();
    // An editor is about to change the archive.
    void ChiudiFasce();
    void ChiudiFerie();
    void Chiudi();
    bool FasceAperte() const { return dbFasce_.Aperto(); }
    bool FerieAperte() const { return dbFerie_.Aperto(); }
    // The holiday periods as loaded, in their order.
    QVector<Periodo> Ferie();

    // Enabled now by the bands and holidays; empty when either archive is
    // not open (unreadable bands are not "no bands").
    std::optional<bool> Abilitata();
    // The RTS line for a decision: raised holds the interface outside the schedule.
    static bool RtsAlzato(bool abilitata) { return !abilitata; }

    QString UltimoErrore() const { return errore_; }

private:
    bool Apri(Archivio &db, Recordset &rs, const QString &relativo, const char *istruzione);
    Contesto ctx_;
    Archivio dbFasce_, dbFerie_;
    Recordset rsFasce_, rsFerie_;
    QString errore_;
};

} // namespace ztr

#pragma once
// A program folder whose registry holds given users, for the registry tests.
#include "archive/contesto.h"
#include "registry/righe.h"
#include "support/cartella_temp.h"

#include <QVector>
#include <functional>

namespace ztr::test {

struct Utente {
    Utente(const char *codice, const char *tipo = "TX", const char *cognome = "",
           const char *nome = "", const char *note = "", const char *codTronc = "")
        : codice(codice), tipo(tipo), cognome(cognome), nome(nome), note(note), codTronc(codTronc)
    {
    }
    QString codice, tipo, cognome, nome, note, codTronc;
};

class RegistroTemp {
public:
    explicit RegistroTemp(const QVector<Utente> &utenti = {});
    Contesto ctx;
    CartellaTemp dir;
    // Adds users to the archive at the relative path.
    void Aggiungi(const QString &relativo, const QVector<Utente> &utenti) const;
    // Every user of the archive in code order.
    QVector<RigaUtente> Utenti(const QString &relativo = QStringLiteral("Archivi/Anagrafico.orv")) const;

    // The same on any archive file.
    static void AggiungiA(const QString &archivio, const QString &password, const QVector<Utente> &utenti);
    // Every user in code (then type) order.
    static void Leggi(const QString &archivio, const QString &password,
                      const std::function<void(const RigaUtente &)> &f);
};

} // namespace ztr::test

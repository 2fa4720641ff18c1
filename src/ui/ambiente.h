#pragma once
// The application context handed to every window at construction: the
// program folder and the engines' Contesto, the language, the settings with
// typed getters and a save that reports failure, the interface state and the
// interface link. The values are the app layer's own: windows read them here
// and change them only through Imposta, which saves "Impost.stp" first and
// tells the change with Cambiato(key).
#include "archive/contesto.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace ztr {

class Collegamento;

class Ambiente : public QObject {
    Q_OBJECT
public:
    // Keys of the typed settings, as written in the settings file.
    static inline const QString COM = QStringLiteral("COM");
    static inline const QString LINGUA = QStringLiteral("LINGUA");
    static inline const QString NUMEVOD = QStringLiteral("NUMEVOD");
    static inline const QString CHECK = QStringLiteral("CHECK");
    static inline const QString PRN = QStringLiteral("PRN");
    static inline const QString PRTC = QStringLiteral("PRTC");

    using QObject::QObject;
    ~Ambiente() override;

    // ---- the program folder and the archives
    virtual QString CartellaProgramma() const = 0;
    // Absolute path of a file given relative to the program folder.
    QString Percorso(const QString &relativo) const;
    // What the engines are given: the program folder and the archive password.
    virtual Contesto ContestoArchivi() const = 0;

    // ---- typed settings, as in memory
    int16_t PortaCom() const { return Valore(COM); }
    int16_t Lingua() const { return Valore(LINGUA); }
    int16_t NumEventiOdierni() const { return Valore(NUMEVOD); }
    int16_t MinutiControllo() const { return Valore(CHECK); }
    // Index of the listings' printer in the system's list; -1 without printers.
    int16_t IndiceStampante() const { return Valore(PRN); }
    int16_t Protocollo() const { return Valore(PRTC); }
    virtual int16_t Valore(const QString &chiave) const = 0;
    // Name of the printer the listings go to; empty = the system default.
    virtual QString StampanteCorrente() const = 0;

    // Saves chiave=valore in the settings file and, once saved, the value in
    // memory; then Cambiato(chiave). The language's texts are loaded before
    // its change is told. false, with nothing changed, when it cannot be saved.
    bool Imposta(const QString &chiave, int16_t valore, QString *errore = nullptr);
    // A value in memory only, the settings file left as it is (what the
    // interface has just reported); then Cambiato(chiave).
    void Aggiorna(const QString &chiave, int16_t valore);
    // The listings' printer: PRN saved, then the name in memory.
    bool ImpostaStampante(int16_t indice, const QString &nome, QString *errore = nullptr);

    // ---- the settings file itself
    virtual QString FileImpostazioni() const = 0;
    // Value of a line of the settings file; empty when none.
    virtual QString Impostazione(const QString &chiave) const = 0;
    // Replaces (or appends) the line of chiave by riga, atomically; for keys
    // without a value in memory.
    virtual bool ScriviImpostazione(const QString &chiave, const QString &riga, QString *errore = nullptr) = 0;
    // Serial device behind port number n (1 to 8).
    virtual QString DispositivoCom(int n) const = 0;

    // ---- the interface: its state (0 on line, 1 not on line, 2 port not
    // available) and the link object
    virtual int16_t StatoInterfaccia() const = 0;
    virtual Collegamento &Link() = 0;

signals:
    void Cambiato(const QString &chiave);

protected:
    // The app layer keeps the value (the settings file has it already).
    virtual void Memorizza(const QString &chiave, int16_t valore) = 0;
    virtual void MemorizzaStampante(const QString &nome) = 0;
};

} // namespace ztr

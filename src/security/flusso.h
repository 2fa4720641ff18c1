#pragma once
// The password flow without windows: what is asked before the main program,
// the user list and the diagnostics, what follows a right password or a
// cancel, what a menu entry offers and what is stored. The program keeps the
// verifiers in use (a CustodePassword) and hears the outcome by signals;
// the password windows only show and report.
#include "archive/contesto.h"
#include "security/passwords.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace ztr {

// Where the verifiers in use are kept, in step with the registry archive.
class CustodePassword {
public:
    virtual ~CustodePassword() = default;
    // The archives the verifiers are stored in.
    virtual Contesto Ctx() const = 0;
    // The verifier in use of a kind (1 main, 2 user list, 3 diagnostics).
    virtual QString Verificatore(int16_t tipo) const = 0;

    bool Impostata(int16_t tipo) const;
    // Reads the three verifiers from the registry archive; false, with
    // nothing changed, when it cannot.
    bool Leggi(QString *errore = nullptr);
    // Sets (an empty text: clears) a password in the archive and, once
    // stored, in memory. On failure nothing changes.
    bool Imposta(int16_t tipo, const QString &digitata, QString *errore = nullptr);
    bool Rimuovi(int16_t tipo, QString *errore = nullptr);

protected:
    // Keeps a verifier that the archive now holds.
    virtual void Conserva(int16_t tipo, const QString &verificatore) = 0;
};

class FlussoPassword : public QObject {
    Q_OBJECT
public:
    // How a password prompt ended.
    enum Modo : int16_t { Accesso = 1, AccessoAnnullato = 2, Rimozione = 3, RimozioneAnnullata = 4 };
    // What setting a new password gave.
    enum class Nuova { Impostata, Diverse, Errore };

    explicit FlussoPassword(CustodePassword &custode, QObject *genitore = nullptr);

    CustodePassword &Custode() const { return custode_; }
    // The verifier a prompt of that kind expects.
    QString Verificatore(int16_t tipo) const { return custode_.Verificatore(tipo); }
    // Whether the entry of a kind offers to remove its password.
    bool OffreRimozione(int16_t tipo) const;

    // Reads the verifiers (false: the registry cannot be read, the program ends).
    bool Leggi(QString *errore = nullptr) { return custode_.Leggi(errore); }
    // Every entry offers what its password's state allows (Voce).
    void AggiornaVoci();
    // Once started: the port opens at once, or after the main password.
    void Avvio();
    // The user list and the diagnostics, asked for by their menu entries.
    void RichiestaListaUtenti();
    void RichiestaDiagnostica();
    // The password entry of a kind: to set the password, or to remove it.
    void VoceScelta(int16_t tipo);

    // A password window opens or closes: the Data menu is closed meanwhile.
    void FinestraAperta();
    void FinestraChiusa();
    // The outcome of a prompt; false with errore when a removal could not be stored.
    bool Esito(int16_t tipo, int16_t modo, QString *errore = nullptr);
    // A new password typed twice.
    Nuova ImpostaNuova(int16_t tipo, const QString &password, const QString &conferma,
                       QString *errore = nullptr);

signals:
    // What the main window does.
    void MenuPrincipali(bool abilitati);
    void Anagrafica(bool abilitata);
    void Diagnostica(bool abilitata);
    void Voce(int16_t tipo, bool offreRimozione);
    void ApriPorta();
    void Termina();
    void MostraListaUtenti();
    void MostraDiagnostica();
    // A prompt for the password of a kind: to enter, or to remove it.
    void ChiediPassword(int16_t tipo, bool rimozione);
    // The window that sets a new password of a kind.
    void ChiediNuovaPassword(int16_t tipo);

private:
    void ImpostaVoce(int16_t tipo, bool offreRimozione);
    CustodePassword &custode_;
    bool rimozione_[3] = {};
};

} // namespace ztr

#include "security/ui/password_ui.h"

#include "ui/finestra.h"
#include "app/ui/mdiform1.h"
#include "lang/messaggi.h"
#include "app/verificatori.h"
#include "security/passwords.h"
#include "security/ui/frminspass.h"
#include "security/ui/frmpassprog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

namespace ztr {

namespace {
void Rimuovi(MDIForm1 &m, int16_t tipo)
{
    QString errore;
    if (!RimuoviPassword(tipo, &errore)) {
        Messaggio(errore, QMessageBox::Critical);
        return;
    }
    m.ImpostaVocePassword(tipo, false);
}
} // namespace

void ImpostaTestiPassword(MDIForm1 &m)
{
    for (int16_t t = PassPrincipale; t <= PassDiagnostica; ++t)
        m.ImpostaVocePassword(t, PasswordImpostata(t));
}

void MostraPasswordImpostata(MDIForm1 &m, int16_t tipo)
{
    m.ImpostaVocePassword(tipo, true);
}

QLineEdit *CasellaPassword(QWidget *finestra, const char *nome)
{
    auto *t = new QLineEdit(finestra);
    t->setObjectName(QLatin1String(nome));
    t->setEchoMode(QLineEdit::Password);
    // An asterisk per character, whatever the style's own mask.
    t->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    t->setMaxLength(LunghezzaPassword);
    t->setFixedWidth(Px(1800));
    return t;
}

QHBoxLayout *PulsantiOkAnnulla(QWidget *finestra, QPushButton *&ok, QPushButton *&annulla)
{
    ok = new QPushButton(finestra);
    ok->setObjectName(QStringLiteral("cmdOk"));
    annulla = new QPushButton(finestra);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    for (QPushButton *b : {ok, annulla}) {
        b->setMinimumWidth(Px(1200));
        riga->addWidget(b);
    }
    riga->addStretch();
    return riga;
}

void PosizionaFinestraPassword(QWidget *finestra)
{
    MDIForm1 *m = MDIForm1::Istanza();
    auto *sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    if (!m || !sub)
        return;
    const QSize area = m->Area()->viewport()->size();
    const QSize fuori = sub->frameGeometry().size();
    sub->move(std::max(0, (area.width() - fuori.width()) / 2),
              std::max(0, (area.height() - fuori.height()) / 3));
}

void ApriPassProg(MDIForm1 &m, int16_t tipo, bool disattiva)
{
    auto *f = new frmPassProg;
    f->TipoPass = tipo;
    f->DisattivaPW = disattiva;
    m.objPassProg = f;
    QObject::connect(f, &frmPassProg::Chiudi, &m,
                     [&m](int16_t modo, int16_t t) { objPassProg_Chiudi(m, modo, t); });
    f->Apri();
}

void objPassProg_Chiudi(MDIForm1 &m, int16_t Modo, int16_t TipoPass)
{
    if (Modo == 3) {
        Rimuovi(m, TipoPass);
        return;
    }
    if (Modo == 4)
        return;
    const bool accesso = Modo == 1;
    switch (TipoPass) {
    case PassPrincipale:
        if (accesso) {
            m.AbilitaMenuPrincipali(true);
            m.ApriPorta();
        } else {
            m.ChiudiDaProgramma();
        }
        break;
    case PassUtenti:
        m.AbilitaAnagrafica(true);
        if (accesso)
            m.MostraListaUtenti();
        break;
    case PassDiagnostica:
        m.AbilitaDiagnostica(true);
        if (accesso)
            m.MostraDiagnostica();
        break;
    }
}

void mnuAttPass_Click(MDIForm1 &m, int16_t tipo)
{
    if (tipo < PassPrincipale || tipo > PassDiagnostica)
        return;
    if (!m.VocePasswordOffreAttivazione(tipo)) {
        ApriPassProg(m, tipo, true);
        return;
    }
    frmInsPass *f = nullptr;
    for (frmInsPass *w : m.findChildren<frmInsPass *>())
        if (!w->Chiusa())
            f = w;
    if (!f)
        f = new frmInsPass;
    f->TipoPass = tipo;
    f->Apri();
}

} // namespace ztr

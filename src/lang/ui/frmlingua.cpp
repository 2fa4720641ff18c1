/*
 * Shows a window with one radio button per language, preselects the stored setting and saves the
 * choice on OK. Button index i stands for language i + 1 throughout. The code here only hands the
 * number to Imposta and does not call CaricaMessaggi itself.
 */
#include "lang/ui/frmlingua.h"
#include "lang/messaggi.h"
#include "ui/ambiente.h"
#include "util/aiuti.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ztr {

struct frmLingua::Dati {
    QRadioButton *optLingua[4] = {};
};

// Defaulted here, where Dati is complete, because destroying d_ needs the full type.
frmLingua::~frmLingua() = default;

frmLingua::frmLingua(Ambiente &ambiente, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    auto &optLingua = d_->optLingua;
    setObjectName(QStringLiteral("frmLingua"));
    auto *v = new QVBoxLayout(this);
    auto *lbl = new QLabel(msgChooseLanguage, this);
    lbl->setObjectName(QStringLiteral("lblLingua"));
    v->addWidget(lbl);
    auto *gruppo = new QButtonGroup(this);
    // Each name is in its own language and not a message key, so users can find theirs whatever is
    // loaded.
    const QString nomi[4] = {QStringLiteral("Italiano"), QStringLiteral("English"),
                             QStringLiteral("Fran\u00e7ais"), QStringLiteral("Deutsch")};
    for (int i = 0; i < 4; ++i) {
        optLingua[i] = new QRadioButton(nomi[i], this);
        optLingua[i]->setObjectName(QStringLiteral("optLingua%1").arg(i));
        gruppo->addButton(optLingua[i], i);
        v->addWidget(optLingua[i]);
    }
    auto *h = new QHBoxLayout();
    const auto [ok, annulla] = PulsantiOkAnnulla(this, h);
    v->addLayout(h);
    connect(ok, &QPushButton::clicked, this, &frmLingua::cmdOk_Click);
    connect(annulla, &QPushButton::clicked, this, [this] { ChiudiFinestra(); });
    setWindowTitle(msgLanguage3);

    const int n = ValoreIntero(Amb().Impostazione(Ambiente::LINGUA));
    // Any other stored value leaves all four buttons unchecked.
    if (n >= 1 && n <= 4)
        optLingua[n - 1]->setChecked(true);
}

void frmLingua::Apri()
{
    if (Sotto()) {
        Attiva();
        return;
    }
    const QSize s = sizeHint();
    const QMdiArea *area = AreaFinestre();
    // With an area of 800 by 600 and a window of 200 by 200, this gives x = 300 and y = 100.
    Mostra((area->width() - s.width()) / 2, (area->height() - s.height()) / 4, FissaImmobile);
    Attiva();
}

void frmLingua::cmdOk_Click()
{
    // Italian is stored when no button is checked.
    int n = 1;
    for (int i = 0; i < 4; ++i)
        if (d_->optLingua[i]->isChecked()) {
            n = i + 1;
            break;
        }
    QString errore;
    if (!Amb().Imposta(Ambiente::LINGUA, int16_t(n), &errore)) {
        Messaggio(msgSettingsNotSaved + QStringLiteral("\r\n\r\n") + errore, QMessageBox::Critical);
        // The window stays open after a failed save, keeping the choice for another try.
        return;
    }
    ChiudiFinestra();
}

} // namespace ztr

/*
 * Lets the operator pick one of eight COM numbers, test its connection and map numbers to detected
 * serial devices. Apri shows the window disabled and starts a timer; the tick scans the devices,
 * enables the options whose port is available, preselects one if it can and only then lets input
 * in. Mappings made here wait in associazioni, where the test already uses them, until OK writes
 * them to the settings. The outcome leaves through the signal Chiudi, raised before the window
 * closes.
 */
#include "link/ui/frmimpcom.h"
#include "lang/messaggi.h"
#include "link/dispositivi.h"
#include "link/rilevamento.h"
#include "ui/ambiente.h"
#include "util/aiuti.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ztr {

struct frmImpCom::Dati {
    Ambiente *ambiente = nullptr;
    // On the first run Cancel is disabled, the close control is refused and the first available
    // port is preselected.
    bool prima = false;
    // Index i in these arrays is the row of COM i + 1.
    QRadioButton *Com[8] = {};
    QLabel *lblDispositivo[8] = {};
    QLabel *lblDettagli[8] = {};
    QComboBox *cboCom = nullptr, *cboDispositivo = nullptr;
    QPushButton *cmdAssocia = nullptr;
    // As found by the scan at opening; Associa takes its details from this list without scanning
    // again.
    QVector<DispositivoSeriale> rilevati;
    QButtonGroup *gruppo = nullptr;
    QPushButton *cmdOk = nullptr, *cmdAnnulla = nullptr, *cmdProva = nullptr;
    QTimer tmrLoad;
    bool pronta = false;
    // Mappings made in the window, "COMn=" lines by number: stored by OK.
    QMap<int, QString> associazioni;
    // The device of COM number n as the window has it.
    QString Dispositivo(int n) const
    {
        // A mapping made in the window wins over the stored one. The value starts after the first
        // "=", so "COM3=/dev/ttyUSB0" gives "/dev/ttyUSB0", and a later "=" would stay part of the
        // path.
        const auto it = associazioni.constFind(n);
        return it == associazioni.constEnd() ? ambiente->DispositivoCom(n) : it->mid(it->indexOf(QLatin1Char('=')) + 1);
    }
};

frmImpCom::frmImpCom(Ambiente &ambiente, bool prima, QWidget *genitore)
    : FinestraFiglia(ambiente, genitore), d_(std::make_unique<Dati>())
{
    d_->ambiente = &ambiente;
    d_->prima = prima;
    setObjectName(QStringLiteral("frmImpCom"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout();
    d_->gruppo = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        auto *o = new QRadioButton(QStringLiteral("COM") + QString::number(i + 1), this);
        o->setObjectName(QStringLiteral("Com%1").arg(i));
        // Stays disabled until the scan has tried the port behind it.
        o->setEnabled(false);
        d_->gruppo->addButton(o, i);
        // The device behind the number, so that any serial device can be used.
        auto *l = new QLabel(Amb().DispositivoCom(i + 1), this);
        l->setObjectName(QStringLiteral("lblDispositivo%1").arg(i));
        l->setBuddy(o);
        l->setEnabled(false);   // greyed with its option
        g->addWidget(o, i, 0);
        g->addWidget(l, i, 1);
        d_->Com[i] = o;
        d_->lblDispositivo[i] = l;
        // What the system knows of it: description, maker, serial number.
        d_->lblDettagli[i] = new QLabel(this);
        d_->lblDettagli[i]->setObjectName(QStringLiteral("lblDettagli%1").arg(i));
        // Empty for now: the details come from the list of detected devices, which the scan fills.
        g->addWidget(d_->lblDettagli[i], i, 2);
    }
    v->addLayout(g);
    // A COM number mapped to any detected device.
    auto *a = new QHBoxLayout();
    d_->cboCom = new QComboBox(this);
    d_->cboCom->setObjectName(QStringLiteral("cboCom"));
    // Filled in order, because cmdAssocia_Click takes the list index plus one as the COM number.
    for (int i = 0; i < 8; ++i)
        d_->cboCom->addItem(QStringLiteral("COM") + QString::number(i + 1));
    d_->cboDispositivo = new QComboBox(this);
    d_->cboDispositivo->setObjectName(QStringLiteral("cboDispositivo"));
    d_->cboDispositivo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    d_->cboCom->setAccessibleName(msgComPortName);
    d_->cboDispositivo->setAccessibleName(msgSerialDeviceName);
    d_->cmdAssocia = new QPushButton(msgMapDevice, this);
    d_->cmdAssocia->setObjectName(QStringLiteral("cmdAssocia"));
    a->addWidget(d_->cboCom);
    a->addWidget(d_->cboDispositivo, 1);
    a->addWidget(d_->cmdAssocia);
    v->addLayout(a);
    connect(d_->cmdAssocia, &QPushButton::clicked, this, &frmImpCom::cmdAssocia_Click);
    auto *h = new QHBoxLayout();
    const OkAnnulla pulsanti = PulsantiOkAnnulla(this, h);
    d_->cmdOk = pulsanti.ok;
    d_->cmdAnnulla = pulsanti.annulla;
    d_->cmdProva = new QPushButton(msgConnectionTest, this);
    d_->cmdProva->setObjectName(QStringLiteral("cmdProva"));
    h->addWidget(d_->cmdProva);
    v->addLayout(h);
    connect(d_->cmdOk, &QPushButton::clicked, this, &frmImpCom::cmdOk_Click);
    connect(d_->cmdAnnulla, &QPushButton::clicked, this, &frmImpCom::cmdAnnulla_Click);
    connect(d_->cmdProva, &QPushButton::clicked, this, &frmImpCom::cmdProva_Click);
    setWindowTitle(msgSerialLineSettings);

    d_->tmrLoad.setObjectName(QStringLiteral("tmrLoad"));
    // A short wait, so that the window can appear before the scan occupies the event loop.
    d_->tmrLoad.setInterval(50);
    connect(&d_->tmrLoad, &QTimer::timeout, this, &frmImpCom::tmrLoad_Timer);
}

frmImpCom::~frmImpCom() = default;

void frmImpCom::Apri()
{
    d_->cmdAnnulla->setEnabled(!d_->prima);
    // No input until the scan has run.
    setEnabled(false);
    QMdiSubWindow *sub = Mostra(0, 0, FissaImmobile);
    if (!sub)
        return;
    sub->move(InFrazione(GeometriaPrincipale().size(), sub->size(), 3, 4));
    d_->tmrLoad.start();
}

bool frmImpCom::Pronta() const
{
    return d_->pronta;
}

namespace {

// The details of the detected device behind path; empty when none is.
QString Dettagli(const QString &percorso, const QVector<DispositivoSeriale> &rilevati)
{
    // Links are resolved on both sides, so a stable name that links to /dev/ttyUSB0 matches a
    // device listed as /dev/ttyUSB0. The result is empty for a path that doesn't exist; without
    // the test below, two missing paths would count as the same device.
    const QString reale = QFileInfo(percorso).canonicalFilePath();
    if (reale.isEmpty())
        return {};
    for (const DispositivoSeriale &d : rilevati) {
        if (QFileInfo(d.percorso).canonicalFilePath() != reale)
            continue;
        // Empty parts are skipped, so no stray commas appear: a description "USB Serial", no maker
        // and serial number 123 give "USB Serial, S/N 123".
        QStringList t;
        for (const QString &x : {d.descrizione, d.produttore})
            if (!x.isEmpty())
                t << x;
        if (!d.numeroSerie.isEmpty())
            t << QStringLiteral("S/N ") + d.numeroSerie;
        return t.join(QStringLiteral(", "));
    }
    return {};
}

} // namespace

void frmImpCom::tmrLoad_Timer()
{
    // One scan per opening: the timer would otherwise repeat it every 50 ms.
    d_->tmrLoad.stop();
    d_->rilevati = DispositiviRilevati();
    d_->cboDispositivo->clear();
    for (const DispositivoSeriale &r : d_->rilevati) {
        const QString info = Dettagli(r.percorso, d_->rilevati);
        // The visible text carries the details in brackets, while the item's data holds the bare
        // name, the part that cmdAssocia_Click maps.
        d_->cboDispositivo->addItem(info.isEmpty() ? r.DaMemorizzare() : r.DaMemorizzare() + QStringLiteral(" (") + info + QLatin1Char(')'),
                                    r.DaMemorizzare());
    }
    d_->cmdAssocia->setEnabled(!d_->rilevati.isEmpty());
    for (int i = 0; i < 8; ++i)
        d_->lblDettagli[i]->setText(Dettagli(Amb().DispositivoCom(i + 1), d_->rilevati));
    // The window itself is still disabled: availability is kept apart.
    bool disponibile[8];
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // the options are cleared.
    d_->gruppo->setExclusive(false);
    {
        CursoreOccupato occupato;
        for (int i = 0; i < 8; ++i) {
            d_->Com[i]->setChecked(false);
            disponibile[i] = PortaDisponibile(Amb().DispositivoCom(i + 1));
            d_->Com[i]->setEnabled(disponibile[i]);
            d_->lblDispositivo[i]->setEnabled(disponibile[i]);
        }
    }
    // Back on before an option is chosen, so that at most one can be checked from here on.
    d_->gruppo->setExclusive(true);
    if (d_->prima) {
        for (int i = 0; i < 8; ++i)
            if (disponibile[i]) {
                // The lowest available number wins: with COM1 unavailable and COM2 and COM4
                // available, COM2 is checked.
                d_->Com[i]->setChecked(true);
                break;
            }
    } else {
        // The saved number counts only from 1 to 8 and with its port available; 3 checks the
        // option at index 2. Otherwise nothing is checked, and OK and the test ask for a choice.
        const int n = ValoreIntero(Amb().Impostazione(Ambiente::COM));
        if (n >= 1 && n <= 8 && disponibile[n - 1])
            d_->Com[n - 1]->setChecked(true);
    }
    // Input opens only now, when options and selection are settled; Pronta turns true after it and
    // stays so.
    setEnabled(true);
    d_->pronta = true;
}

int frmImpCom::Selezionata() const
{
    for (int i = 0; i < 8; ++i)
        if (d_->Com[i]->isChecked())
            return i;
    return -1;
}

// Tries the device as the window has it, so a new mapping can be tested before OK stores it.
// Nothing is written and the window stays open.
void frmImpCom::cmdProva_Click()
{
    const int i = Selezionata();
    if (i < 0) {
        Messaggio(msgChooseComPort, QMessageBox::Warning);
        return;
    }
    bool risponde = false;
    {
        // The block gives the normal cursor back before the result is shown.
        CursoreOccupato occupato;
        risponde = ProvaInterfaccia(d_->Dispositivo(i + 1));
    }
    if (risponde)
        Messaggio(msgOkConnectionCarriedOut, QMessageBox::Information);
    else
        Messaggio(msgCannotConnectInterface, QMessageBox::Warning);
}

void frmImpCom::cmdOk_Click()
{
    const int i = Selezionata();
    if (i < 0) {
        Messaggio(msgChooseComPort, QMessageBox::Warning);
        return;
    }
    // Mappings are stored before the signal, so whoever receives the port number finds its new
    // device in the settings. The key is the text before "=", such as "COM3", and the value passed
    // is the whole line. If the second of two writes fails, the first is already stored; the map
    // still holds both, and the next OK writes both again.
    for (auto it = d_->associazioni.cbegin(); it != d_->associazioni.cend(); ++it) {
        QString errore;
        if (!Amb().ScriviImpostazione(it->left(it->indexOf(QLatin1Char('='))), *it, &errore)) {
            // The window stays open with its choices.
            Messaggio(msgCannotWriteFile.arg(QDir::toNativeSeparators(Amb().FileImpostazioni()))
                          + QStringLiteral("\r\n") + errore,
                      QMessageBox::Critical);
            return;
        }
    }
    // From here Dispositivo falls back on the stored settings.
    d_->associazioni.clear();
    // Raised before the closing; closeEvent sees a closing made by code and adds no cancellation.
    emit Chiudi(static_cast<int16_t>(i + 1), 1);
    ChiudiFinestra();
}

bool frmImpCom::Associa(int com, const QString &dispositivo)
{
    QString errore;
    // An empty line means refusal, and nothing in the window has changed yet.
    const QString riga = RigaCom(com, dispositivo, &errore);
    if (riga.isEmpty()) {
        Messaggio(msgChooseComPort, QMessageBox::Warning);
        return false;
    }
    // A second mapping of the same number replaces the first.
    d_->associazioni.insert(com, riga);
    // Indexes the eight rows, so RigaCom must have refused any number outside 1 to 8 by this
    // point.
    const int i = com - 1;
    // Read back from the line just stored, because it may name the device differently from the
    // path passed in.
    const QString d = d_->Dispositivo(com);
    d_->lblDispositivo[i]->setText(d);
    d_->lblDettagli[i]->setText(Dettagli(d, d_->rilevati));
    const bool disponibile = PortaDisponibile(d);
    // A selected option whose new device is unavailable loses its mark; left checked, OK would
    // still confirm it. Exclusivity is lifted for the same reason as in the scan.
    if (!disponibile && d_->Com[i]->isChecked()) {
        d_->gruppo->setExclusive(false);
        d_->Com[i]->setChecked(false);
        d_->gruppo->setExclusive(true);
    }
    d_->Com[i]->setEnabled(disponibile);
    d_->lblDispositivo[i]->setEnabled(disponibile);
    return true;
}

void frmImpCom::cmdAssocia_Click()
{
    // Empty when the list has no current item.
    const QString dispositivo = d_->cboDispositivo->currentData().toString();
    if (dispositivo.isEmpty())
        return;
    Associa(d_->cboCom->currentIndex() + 1, dispositivo);
}

void frmImpCom::cmdAnnulla_Click()
{
    // Pending mappings are left unwritten, which is all that dropping them takes.
    emit Chiudi(0, 2);
    ChiudiFinestra();
}

void frmImpCom::closeEvent(QCloseEvent *e)
{
    // The buttons have raised Chiudi already when they close the window, so only a closing by the
    // operator raises it here.
    if (!ChiusuraDaCodice()) {
        // The operator's close control.
        if (d_->prima) {
            // The first run must end with a port, so the window stays open and no signal is
            // raised.
            e->ignore();
            return;
        }
        emit Chiudi(0, 2);
    }
    d_->tmrLoad.stop();
    FinestraFiglia::closeEvent(e);
}

} // namespace ztr

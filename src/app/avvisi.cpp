/*
 * Turns reports from the link, the storage and the forwarder into notices, a tray picture and a
 * tooltip. The reporting methods update fields, and a flag per kind of outage silences repeats
 * until that outage ends. The picture and the tooltip are worked out from the fields at each call.
 */
#include "app/avvisi.h"
#include "lang/messaggi.h"

namespace ztr {

QString TestoStatoInterfaccia(int16_t stato)
{
    switch (stato) {
    case 0: return msgMultiprotocolInterfaceLine.trimmed();
    case 1: return msgMultiprotocolInterfaceNotLine.trimmed();
    case 2: return msgConfiguredSerialPortNot.trimmed();
    default: return {};
    }
}

QString Avvisi::Stato(int16_t stato)
{
    stato_ = stato;
    if (stato == 0)
        silenzioDetto_ = false;
    // State 1 re-arms the lost-port notice but leaves the no-answer notice spent; only state 0
    // re-arms that one.
    if (stato != 2)
        perditaDetta_ = false;
    return {};
}

QString Avvisi::NonRisponde()
{
    if (silenzioDetto_)
        return {};
    silenzioDetto_ = true;
    return TestoStatoInterfaccia(1);
}

QString Avvisi::PortaPerduta()
{
    // Set here so that the picture and the tooltip follow at once; NonRisponde leaves the state as
    // it was.
    stato_ = 2;
    if (perditaDetta_)
        return {};
    perditaDetta_ = true;
    return TestoStatoInterfaccia(2);
}

QString Avvisi::RegistrazioneGuasta()
{
    guasta_ = true;
    if (guastoDetto_)
        return {};
    guastoDetto_ = true;
    return msgEventsNotStored;
}

void Avvisi::EventiSospesi(int numero)
{
    sospesi_ = numero;
    if (numero == 0)
        guasta_ = guastoDetto_ = false;
}

QString Avvisi::Immagine() const
{
    // Storage trouble outranks the line state: with events waiting, the warning picture shows even
    // in state 0.
    if (guasta_ || sospesi_ > 0)
        return QStringLiteral("Immagini/Attenzione.bmp");
    return stato_ == 0 ? QStringLiteral("Immagini/Led_V.bmp") : QStringLiteral("Immagini/Led_R.bmp");
}

void Avvisi::Inoltro(const QStringList &nonRaggiunte, qint64 inAttesa)
{
    nonRaggiunte_ = nonRaggiunte;
    daInoltrare_ = inAttesa;
}

QString Avvisi::Suggerimento() const
{
    QString t = msgMultiprotocolInterface + QLatin1Char('\n') + TestoStatoInterfaccia(stato_);
    if (guasta_)
        t += QLatin1Char('\n') + msgEventsNotStored;
    if (sospesi_ > 0)
        t += QLatin1Char('\n') + msgEventsPending + QString::number(sospesi_);
    // The destinations by their names in the set-up window, in the language shown.
    QStringList nomi;
    for (const QString &d : nonRaggiunte_)
        nomi << (d == QLatin1String("postgresql") ? msgFwdCentral : d == QLatin1String("mqtt") ? msgFwdFeed : d);
    if (!nomi.isEmpty())
        t += QLatin1Char('\n') + msgFwdTrayDown.arg(nomi.join(QStringLiteral(", ")));
    if (daInoltrare_ > 0)
        t += QLatin1Char('\n') + msgFwdTrayBacklog.arg(daInoltrare_);
    return t;
}

} // namespace ztr

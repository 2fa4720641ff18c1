#pragma once
// A listing from a window: to the chosen printer with the printing notice,
// in a print preview, or saved as a PDF file. The refusals that come before
// (no printer, nothing to print) belong to each caller, in its own order.
#include <QString>
#include <QStringList>
#include <QVector>

class QTimer;
class QWidget;

namespace ztr {

struct DescrizioneListino;

// Prints on the printer named stampante (empty: the system default), showing the notice over chiamante until
// tmrStampa fires (3000 ms). A failure shows the system's description.
bool StampaListinoSuStampante(QWidget *chiamante, QTimer &tmrStampa, const QString &stampante,
                              const DescrizioneListino &d, const QVector<QStringList> &righe);

// The print preview, laid out for stampante when it is installed; it also
// saves the listing as PDF, and works without any installed printer.
void AnteprimaListino(QWidget *chiamante, const QString &stampante, const DescrizioneListino &d,
                      const QVector<QStringList> &righe);

// Saves the listing as a PDF file; with an empty file name the operator is
// asked for one. A failure shows the system's description.
bool SalvaListinoPdf(QWidget *chiamante, const DescrizioneListino &d, const QVector<QStringList> &righe,
                     QString file = {});

} // namespace ztr

/*
 * Defines the shared values with their starting contents and resolves paths against one program
 * folder. The folder is either set explicitly or, at the first request, taken from the
 * executable's place; later calls reuse it.
 */
#include "app/globali.h"

#include <QCoreApplication>
#include <QDir>

namespace ztr {

int16_t PortaCom = 0;
int16_t Lingua = 0;
int16_t NumEventiOdierni = 0;
int16_t MinutiControllo = 0;
int16_t IndiceStampante = 0;
int16_t Protocollo = 0;
int16_t StatoInterfaccia = 1;
bool DiagnosticaAperta = false;
bool MessaggioAperto = false;
bool ChiusuraDaProgramma = false;
QString PasswordPrincipale;
QString PasswordUtenti;
QString PasswordDiagnostica;
QString PasswordArchivi;
QString StampanteCorrente;

namespace {
QString &cartella()
{
    static QString c;
    return c;
}
} // namespace

QString CartellaProgramma()
{
    // Needs the QCoreApplication object to exist already, unless a folder was set before.
    if (cartella().isEmpty())
        cartella() = QCoreApplication::applicationDirPath();
    return cartella();
}

void ImpostaCartellaProgramma(const QString &c)
{
    cartella() = QDir(c).absolutePath();
}

QString Percorso(const QString &relativo)
{
    return CartellaProgramma() + QLatin1Char('/') + relativo;
}

Contesto ContestoProgramma()
{
    return Contesto{CartellaProgramma(), PasswordArchivi};
}

} // namespace ztr

/*
 * Switches start at login on and off by creating or deleting one desktop file, whose presence is
 * the whole state. The check, the removal and the writing all take the path from the same
 * function, so they agree on the file. The command line needs the most care, since it passes
 * through two layers of escaping before it is written.
 */
#include "app/avvioautomatico.h"
#include "archive/file.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace ztr {

QString CartellaAvvioAutomatico()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString FileAvvioAutomatico(const QString &cartella)
{
    return cartella + QStringLiteral("/ztr.desktop");
}

bool AvvioAutomaticoAttivo(const QString &cartella)
{
    return QFile::exists(FileAvvioAutomatico(cartella));
}

// Each part is escaped on its own, then the joined line once more. The argument a$b c first
// becomes "a\$b c" and ends as "a\\$b c"; 50% becomes 50%% without quotes, since % is not among
// the reserved characters.
QString RigaExec(const QString &programma, const QStringList &argomenti)
{
    QStringList parti;
    for (const QString &a : QStringList{programma} + argomenti) {
        // Reserved characters need quotes; inside them ", `, $ and \ are
        // escaped. A literal % is always doubled.
        static const QString riservati = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
        QString p = a;
        p.replace(QLatin1Char('%'), QStringLiteral("%%"));
        // An empty argument must still be quoted, or it would vanish between two spaces.
        if (p.isEmpty() || std::any_of(p.begin(), p.end(), [](QChar c) { return riservati.contains(c); })) {
            QString q;
            for (QChar c : p) {
                if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                    q += QLatin1Char('\\');
                q += c;
            }
            p = QLatin1Char('"') + q + QLatin1Char('"');
        }
        parti << p;
    }
    // The desktop file's own escape of a backslash comes on top.
    return parti.join(QLatin1Char(' ')).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

bool ImpostaAvvioAutomatico(bool attivo, const QString &cartella, const QString &programma,
                            const QStringList &argomenti, QString *errore)
{
    const QString file = FileAvvioAutomatico(cartella);
    if (!attivo) {
        QFile f(file);
        // A file that is already absent counts as removed, so switching off twice succeeds.
        if (!f.exists() || f.remove())
            return true;
        if (errore)
            *errore = file + QStringLiteral(": ") + f.errorString();
        return false;
    }
    if (!QDir().mkpath(cartella)) {
        if (errore)
            *errore = cartella + QStringLiteral(": cannot create the folder");
        return false;
    }
    const QByteArray voce = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=ztr\n"
                            "Comment=Logs the codes received by the ZTR multiprotocol interface\n"
                            "Exec=" + RigaExec(programma, argomenti).toUtf8() + "\n"
                            "Icon=ztr\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n";
    return ScriviFileAtomico(file, voce, errore);
}

} // namespace ztr

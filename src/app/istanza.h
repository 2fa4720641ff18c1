#pragma once
// One program per program folder: a lock file in the folder and a local
// socket. The first start holds both; a later start on the same folder asks
// the first to bring its window forward and ends without touching anything.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace ztr {

class IstanzaUnica : public QObject
{
    Q_OBJECT
public:
    enum Esito {
        Prima,        // this process owns the folder
        GiaAttiva,    // another process owns it and was asked to come forward
        Irraggiungibile, // another process owns it but did not answer
        SenzaBlocco,  // the lock cannot be made (read-only folder): runs unguarded
    };

    explicit IstanzaUnica(QObject *genitore = nullptr);
    ~IstanzaUnica() override;

    // Takes the folder. A lock left by a process that no longer runs is
    // taken over. attesaMs: how long to try to reach the owner.
    Esito Acquisisci(const QString &cartella, int attesaMs = 5000);
    QString UltimoErrore() const { return errore_; }

    // Lock file and socket name of a folder.
    static QString FileBlocco(const QString &cartella);
    static QString NomeSocket(const QString &cartella);

signals:
    // A later start on the same folder asked for the window.
    void MostraRichiesta();

private:
    void Connessione();

    std::unique_ptr<QLockFile> blocco_;
    QLocalServer server_;
    QString errore_;
};

} // namespace ztr

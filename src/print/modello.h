#pragma once
// A grid's rows as a table model built from a listing description: the same
// columns and headers as the printed listing. Rows are plain texts in the
// description's column order; a row may be empty (a grid of fixed size).
#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>
#include <QVector>

namespace ztr {

struct DescrizioneListino;

class ModelloListino : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModelloListino(const DescrizioneListino &d, QObject *genitore = nullptr);

    const DescrizioneListino &Descrizione() const { return d_; }

    // Replaces every row.
    void ImpostaRighe(const QVector<QStringList> &righe);
    // Keeps the first n rows and adds empty ones up to n.
    void ImpostaNumeroRighe(int n);
    // Sets the texts of one row (0-based); false outside the model.
    bool ImpostaRiga(int riga, const QStringList &valori);
    // Empties every cell, keeping the number of rows.
    void Svuota();
    QStringList Riga(int riga) const { return righe_.value(riga); }
    const QVector<QStringList> &Righe() const { return righe_; }
    QString Testo(int riga, int colonna) const { return righe_.value(riga).value(colonna); }

    // Cell alignment; by default the column's fitting rule decides.
    void ImpostaAllineamento(int colonna, Qt::Alignment a);
    // Cells may be edited in place (texts cut at the column's width when taglia).
    void ImpostaModificabile(bool modificabile, bool taglia = false);
    // The headers have changed language.
    void AggiornaIntestazioni();
    // The face of the headers (shown in bold).
    void ImpostaCarattereIntestazioni(const QFont &f);

    int rowCount(const QModelIndex &genitore = {}) const override;
    int columnCount(const QModelIndex &genitore = {}) const override;
    QVariant data(const QModelIndex &i, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &i) const override;
    bool setData(const QModelIndex &i, const QVariant &valore, int ruolo = Qt::EditRole) override;

signals:
    // An edit of the operator changed a cell.
    void CellaModificata(int riga, int colonna, const QString &testo);

private:
    const DescrizioneListino &d_;
    QVector<QStringList> righe_;
    QVector<Qt::Alignment> allineamenti_;
    bool modificabile_ = false, taglia_ = false;
    QFont fontHeader_;
};

} // namespace ztr

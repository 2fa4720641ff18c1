#pragma once
// The user list grid and its model: six columns over the list's record set
// in code order; surname, name and notes editable, at most 15 characters.
#include <QAbstractTableModel>
#include <QTableView>

class QLineEdit;

namespace ztr {

class ListaUtenti;

class ModelloUtenti : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModelloUtenti(ListaUtenti &lista, QObject *genitore = nullptr);
    int rowCount(const QModelIndex &p = {}) const override;
    int columnCount(const QModelIndex &p = {}) const override;
    QVariant data(const QModelIndex &i, int ruolo) const override;
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override;
    Qt::ItemFlags flags(const QModelIndex &i) const override;
    bool setData(const QModelIndex &i, const QVariant &v, int ruolo) override;
    // The record set was re-read or changed in its rows.
    void Ricarica();

signals:
    // After a row was written: the error text when it could not be.
    void Scritta(const QString &errore);

private:
    ListaUtenti &lista_;
};

class GrigliaUtenti : public QTableView {
    Q_OBJECT
public:
    explicit GrigliaUtenti(QWidget *genitore = nullptr);
    // Stores an edit still open in a cell (before a button acts).
    void ConfermaModifica();

signals:
    // Every change of an edited cell's text.
    void CellaCambiata(QLineEdit *cella);
};

} // namespace ztr

#pragma once
// Diagnostic window: shows the last code received, its channel and type.
#include "ui/finestra.h"

class QLineEdit;

namespace ztr {

class frmUtility : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmUtility(QWidget *genitore = nullptr);
    ~frmUtility() override;
    void Apri();
    void MostraEvento(const QString &codice, const QString &canale, const QString &tipo);
protected:
    void closeEvent(QCloseEvent *e) override;
public:
    QLineEdit *txtCodice, *txtCanale, *txtTipo;
};

} // namespace ztr

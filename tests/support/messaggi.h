#pragma once
// The operator of a test: answers every modal message box as soon as it
// shows, with the given button, and notes its text and icon.
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace ztr::test {

class RispostaMessaggi {
public:
    explicit RispostaMessaggi(QMessageBox::StandardButton risposta = QMessageBox::Ok);
    QStringList testi;
    QList<QMessageBox::Icon> icone;
    QMessageBox::StandardButton risposta;
    // Texts seen since the last call.
    QStringList prendi();
    // While suspended, boxes stay open (to see that the program goes on).
    void sospendi(bool s) { s ? timer_.stop() : timer_.start(); }

private:
    QTimer timer_;
};

} // namespace ztr::test

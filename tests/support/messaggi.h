#pragma once
// Answers the program's modal message boxes during a test and records their texts.
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace ztr::test {

class RispostaMessaggi {
public:
    explicit RispostaMessaggi(QMessageBox::StandardButton risposta = QMessageBox::Ok);
    QStringList testi;
    QMessageBox::StandardButton risposta;

private:
    QTimer timer_;
};

} // namespace ztr::test

#pragma once
// A shown main window and a helper that answers the message boxes.
#include "app/ui/mdiform1.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace ztr::test {

struct Principale {
    MDIForm1 m;
    Principale()
    {
        m.resize(1200, 900);
        m.show();
        QApplication::processEvents();
    }
};

// Answers every modal message box as soon as it is shown, noting text and icon.
class MessaggiConIcona {
public:
    MessaggiConIcona()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                testi.append(b->text());
                icone.append(b->icon());
                b->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    QStringList testi;
    QList<QMessageBox::Icon> icone;

private:
    QTimer timer_;
};

} // namespace ztr::test

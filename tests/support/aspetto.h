#pragma once
// How a window looks to the operator: buttons whose text would touch their
// edges, and where the message boxes were shown.
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <optional>

class QWidget;

namespace ztr::test {

// Names and texts of the window's buttons narrower than their text with
// 150 twips of room on each side; empty when every text has room.
QStringList PulsantiStretti(QWidget *finestra);

// Access letters that more than one control of the window has (buttons,
// check and option boxes, labels with a buddy), each as "P: STAM&PA |
// NUOVI &PRECODIFICATI"; empty when every letter opens one control.
QStringList LettereDoppie(QWidget *finestra);

// While it lives, notes the centre of each message box as it closes, and
// whether the busy cursor was showing over it.
class PosizioneMessaggi : public QObject {
public:
    PosizioneMessaggi();
    ~PosizioneMessaggi() override;
    std::optional<QPoint> centro;   // of the last box
    bool cursoreOccupato = false;   // over any box
protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// Distance, in pixels along both axes, between the last box's centre and the
// centre of the child window that holds w; -1 when no box was shown.
int DistanzaDalCentro(const PosizioneMessaggi &p, QWidget *w);

} // namespace ztr::test

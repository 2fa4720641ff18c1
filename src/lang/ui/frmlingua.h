#pragma once
// Language window: Italiano, English, Français, Deutsch.
#include "ui/finestra.h"

#include <memory>

namespace ztr {

// The choices are the radio buttons "optLingua0" to "optLingua3".
class frmLingua : public FinestraFiglia {
    Q_OBJECT
public:
    explicit frmLingua(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmLingua() override;
    void Apri();
    void cmdOk_Click();

private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

} // namespace ztr

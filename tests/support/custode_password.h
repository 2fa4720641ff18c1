#pragma once
// Password verifiers kept in memory for a test, as the program keeps its
// globals; header only, for the tests that link the security library.
#include "security/flusso.h"

namespace ztr::test {

class CustodeProva final : public CustodePassword {
public:
    explicit CustodeProva(Contesto ctx) : ctx_(std::move(ctx)) {}
    Contesto Ctx() const override { return ctx_; }
    QString Verificatore(int16_t tipo) const override { return v_[tipo & 3]; }
    int conservati = 0;   // verifiers kept so far

protected:
    void Conserva(int16_t tipo, const QString &verificatore) override
    {
        v_[tipo & 3] = verificatore;
        ++conservati;
    }

private:
    Contesto ctx_;
    QString v_[4];
};

} // namespace ztr::test

#include "util/orologio.h"

namespace ztr {

namespace {
std::function<QDateTime()> &orologio()
{
    static std::function<QDateTime()> f;
    return f;
}
} // namespace

QDateTime Adesso()
{
    return orologio() ? orologio()() : QDateTime::currentDateTime();
}

void ImpostaOrologio(std::function<QDateTime()> f)
{
    orologio() = std::move(f);
}

QString DataDiSistema()
{
    return Adesso().date().toString(QStringLiteral("MM-dd-yyyy"));
}

QString OraDiSistema()
{
    return Adesso().time().toString(QStringLiteral("HH:mm:ss"));
}

int GiornoSettimana()
{
    return Adesso().date().dayOfWeek() % 7 + 1; // Qt: 1 = Monday ... 7 = Sunday
}

} // namespace ztr

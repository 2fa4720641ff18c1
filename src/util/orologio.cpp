#include "util/orologio.h"

#include <mutex>

namespace ztr {

namespace {
// Read by the link's thread as well as the GUI's.
std::mutex mutexOrologio;
std::function<QDateTime()> &orologio()
{
    static std::function<QDateTime()> f;
    return f;
}
} // namespace

QDateTime Adesso()
{
    std::function<QDateTime()> f;
    {
        std::lock_guard blocco(mutexOrologio);
        f = orologio();
    }
    return f ? f() : QDateTime::currentDateTime();
}

void ImpostaOrologio(std::function<QDateTime()> f)
{
    std::lock_guard blocco(mutexOrologio);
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

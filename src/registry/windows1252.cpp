#include "registry/windows1252.h"

namespace ztr {

namespace {

// The code points of bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr char16_t kAlti1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

QByteArray InWindows1252(const QString &testo)
{
    QByteArray b;
    b.reserve(testo.size());
    for (QChar c : testo) {
        const char16_t u = c.unicode();
        // Latin-1 as it stands, and the five undefined bytes read back as they were.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u <= 0x9F && !kAlti1252[u - 0x80])) {
            b += char(u);
            continue;
        }
        char uscita = '?';
        for (int i = 0; i < 32; ++i)
            if (kAlti1252[i] == u) {
                uscita = char(0x80 + i);
                break;
            }
        b += uscita;
    }
    return b;
}

QString DaWindows1252(const QByteArray &byte)
{
    QString t;
    t.reserve(byte.size());
    for (char ch : byte) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x80 && u <= 0x9F && kAlti1252[u - 0x80])
            t += QChar(kAlti1252[u - 0x80]);
        else
            t += QChar(u);
    }
    return t;
}

} // namespace ztr

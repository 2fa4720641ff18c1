/*
 * Describes the printed user list as a table of columns and supplies the text of each column for
 * one user. The Campo value in a column is the key that ValoreCampo turns into the matching field.
 */
#include "registry/listini.h"

#include "lang/messaggi.h"

namespace ztr {

namespace {
constexpr Regola C = Regola::Centro, D = Regola::Destra, S = Regola::Sinistra;
} // namespace

// Each stop is the previous one plus the column width plus one: 10 + 1 = 11, then 11 + 5 + 1 = 17.
const DescrizioneListino ListinoUtenti = {
    &msgUserList2, 75, 17, {11, 17, 33, 49, 65, 75},
    {
        {&msgCode3, nullptr, false, C, Campo::Codice, D, 10, nullptr, 0},
        {&msgType, nullptr, false, C, Campo::Tipo, C, 5, nullptr, 0},
        {&msgUserSurname, nullptr, true, C, Campo::Cognome, S, 15, nullptr, 0},
        {&msgUserFirstName, nullptr, true, C, Campo::Nome, S, 15, nullptr, 0},
        {&msgAdditionalInformation, nullptr, true, C, Campo::Note, S, 15, nullptr, 0},
        {&msgTruncatedCode, nullptr, true, C, Campo::CodTronc, D, 9, nullptr, 0},
    },
    true};

QString ValoreCampo(Campo c, const RigaUtente &r)
{
    switch (c) {
    case Campo::Codice: return r.Codice;
    case Campo::Tipo: return r.Tipo;
    case Campo::Cognome: return r.Cognome;
    case Campo::Nome: return r.Nome;
    case Campo::Note: return r.Note;
    case Campo::CodTronc: return r.CodTronc;
    // A field that a user row does not have prints as empty text.
    default: break;
    }
    return {};
}

} // namespace ztr

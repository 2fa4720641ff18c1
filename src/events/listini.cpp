/*
 * Lays out the event listings as constant tables and gives the text of a row for a given column. A
 * listing joins a title, the positions of its vertical rules and its columns, and each column
 * names the Campo that ValoreCampo turns into a text of RigaEvento. The tables are plain data, so
 * widths and frame positions have to be kept in step by hand.
 */
#include "events/listini.h"

#include "lang/messaggi.h"

namespace ztr {

namespace {

constexpr Regola S = Regola::Sinistra, D = Regola::Destra, C = Regola::Centro;

// Today's events and last events share their columns.
const QVector<Colonna> ColonneEventiNumerati = {
    {nullptr, "N°", false, D, Campo::ProgEv, D, 7, &msgNr, 700},
    {&msgType, nullptr, false, C, Campo::Tipo, C, 5, nullptr, 600},
    {&msgUserSurname, nullptr, true, C, Campo::Cognome, S, 16, nullptr, 1700},
    {&msgUserFirstName, nullptr, true, C, Campo::Nome, S, 16, nullptr, 1700},
    {&msgCh, nullptr, false, C, Campo::Canale, C, 3, nullptr, 400},
    {&msgChDis, nullptr, true, C, Campo::AbCh, C, 5, nullptr, 600},
    {&msgDate2, nullptr, false, C, Campo::Data, S, 10, nullptr, 1000},
    {&msgTime, nullptr, false, C, Campo::Ora, S, 8, nullptr, 800},
    {&msgZtrDis, nullptr, true, C, Campo::ZtrDis, C, 5, nullptr, 600},
};

// One position more than there are columns: neighbouring positions differ by the column's width
// plus one for the rule. The first column is 7 wide, so 0 is followed by 8; the next is 5 wide, so
// 8 is followed by 14. The last position, 84, is also the width given in the listings below. These
// tables stand before the listings because objects of one source file are initialized in order of
// definition.
const QVector<int> CorniceEventiNumerati = {0, 8, 14, 31, 48, 52, 58, 69, 78, 84};

} // namespace

const DescrizioneListino ListinoEventiOdierni = {
    &msgLastEvents3, 84, 84, CorniceEventiNumerati, ColonneEventiNumerati, false};

const DescrizioneListino ListinoUltimiEventi = {
    &msgLastEvents3, 84, 84, CorniceEventiNumerati, ColonneEventiNumerati, false};

// Without the number column the row ends at 76 instead of 84, and the type comes after the names.
const DescrizioneListino ListinoRicercaEventi = {
    &msgEventSearch, 76, 76, {0, 17, 34, 40, 44, 50, 61, 70, 76},
    {
        {&msgUserSurname, nullptr, true, C, Campo::Cognome, S, 16, nullptr, 0},
        {&msgUserFirstName, nullptr, true, C, Campo::Nome, S, 16, nullptr, 0},
        {&msgType, nullptr, false, C, Campo::Tipo, C, 5, nullptr, 0},
        {&msgCh, nullptr, false, C, Campo::Canale, C, 3, nullptr, 0},
        {&msgChDis, nullptr, true, C, Campo::AbCh, C, 5, nullptr, 0},
        {&msgDate2, nullptr, false, C, Campo::Data, S, 10, nullptr, 0},
        {&msgTime, nullptr, false, C, Campo::Ora, S, 8, nullptr, 0},
        {&msgZtrDis, nullptr, true, C, Campo::ZtrDis, C, 5, nullptr, 0},
    },
    false};

QString ValoreCampo(Campo c, const RigaEvento &r)
{
    // Without a default branch a compiler can warn when a new Campo is not handled here.
    switch (c) {
    case Campo::ProgEv: return r.ProgEv;
    case Campo::Codice: return r.Codice;
    case Campo::Tipo: return r.Tipo;
    case Campo::Cognome: return r.Cognome;
    case Campo::Nome: return r.Nome;
    case Campo::Canale: return r.Canale;
    case Campo::AbCh: return r.AbCh;
    case Campo::Data: return r.Data;
    case Campo::Ora: return r.Ora;
    case Campo::ZtrDis: return r.ZtrDis;
    case Campo::Note:
    case Campo::CodTronc:
    case Campo::Presenza: break;
    }
    return {};
}

} // namespace ztr

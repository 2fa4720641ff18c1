#pragma once
// The attendance listings (events, per person per day, per person per
// month) and their PDF file, laid out as the other listings.
#include "events/fogliopresenze.h"
#include "print/listini.h"

#include <memory>

namespace ztr {

extern const DescrizioneListino ListinoPresenzeEventi;
extern const DescrizioneListino ListinoPresenzeGiorno;
extern const DescrizioneListino ListinoPresenzeMese;

// A PDF of the chosen listings, one after the other. The first streams
// into the document; the rows of the others wait in a temporary file.
std::unique_ptr<FilePresenze> CreaPdfPresenze(QChar decimale);

} // namespace ztr

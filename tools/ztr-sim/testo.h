#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Printable ASCII stays as is; backslash, CR, LF, TAB and every other byte
// become C escapes (\\ \r \n \t \xNN), so a report always fits on one line.
std::string escape(std::string_view bytes);

// Inverse of escape(), also accepting \0, \a, \e and \x with one or two hex
// digits. An unknown escape keeps the character after the backslash.
std::string unescape(std::string_view text);

std::vector<std::string> words(std::string_view line);
std::string_view trim(std::string_view s);

// "R A 12345 X ." -> "R/A-000012345X..\r\n". Empty when the words do not
// form an event (code not 1..9 digits, fields not single characters).
std::optional<std::string> eventLine(const std::vector<std::string> &w);

std::string eventLine(char source, char channel, unsigned long code,
                      char channelState, char interfaceState);

} // namespace sim

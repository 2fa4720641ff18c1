/*
 * Converts between raw bytes, command text and event lines, keeping no state between calls.
 * Commands pass through trim() and words(), and an event command then goes to eventLine(), which
 * checks the words and formats the line to send. unescape() turns typed text into bytes, and
 * escape() makes bytes printable for the reports.
 */
#include "testo.h"

#include <cstdio>

namespace sim {

std::string escape(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Unsigned, because a negative char would reach the %02x format as ffffff80 instead of 80.
    for (unsigned char c : bytes) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                out += char(c);
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            }
        }
    }
    return out;
}

// Returns -1 for a non-hex character, which ends the digit loop in unescape().
static int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        // Takes no further digits: "\012" gives a zero byte followed by "12".
        case '0': out += '\0'; break;
        case 'a': out += '\a'; break;
        case 'e': out += '\x1b'; break;
        case 'x': {
            int v = 0, digits = 0;
            // Stops after two digits, so "\x414" is "A" followed by "4". This keeps the output of
            // escape() reversible when a hex digit follows an escaped byte.
            while (digits < 2 && i + 1 < text.size() && hexValue(text[i + 1]) >= 0) {
                v = v * 16 + hexValue(text[++i]);
                ++digits;
            }
            if (digits == 0)
                out += 'x';
            else
                out += char(v);
            break;
        }
        default: out += e; break;
        }
    }
    return out;
}

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line, so no empty word is added.
        if (i > start) w.emplace_back(line.substr(start, i - start));
    }
    return w;
}

// Returns a view into the caller's text, which must outlive it. CR is removed at the end only, for
// lines with CRLF endings.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Always fills nine code digits, giving 18 characters with CR and LF. The modulo keeps a larger
// code from widening the field: 1234567890 becomes 234567890.
std::string eventLine(char source, char channel, unsigned long code,
                      char channelState, char interfaceState)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c/%c-%09lu%c%c.\r\n", source, channel,
                  code % 1000000000UL, channelState, interfaceState);
    return buf;
}

std::optional<std::string> eventLine(const std::vector<std::string> &w)
{
    if (w.size() < 3 || w.size() > 5)
        return std::nullopt;
    // Index 2 is left out because the code may be longer. Any single character passes in the other
    // fields, so unusual events can be sent as well.
    for (size_t i : {0u, 1u, 3u, 4u})
        if (i < w.size() && w[i].size() != 1)
            return std::nullopt;
    const std::string &code = w[2];
    // Nine digits at most, checked below to be decimal, so std::stoul cannot throw, even with a
    // 32-bit unsigned long.
    if (code.empty() || code.size() > 9)
        return std::nullopt;
    for (char c : code)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Omitted states default to 'X' and '.': "K B 7" becomes "K/B-000000007X..\r\n".
    return eventLine(w[0][0], w[1][0], std::stoul(code),
                     w.size() > 3 ? w[3][0] : 'X', w.size() > 4 ? w[4][0] : '.');
}

} // namespace sim

/*
 * Turns the texts of pin declarations into numbers, list entries and ranges, and numbers back into
 * text. The list and range readers cut their text at commas and hand each number to parseNumber,
 * so both accept the same forms. In the other direction, panelValueOf and numberText print with
 * more and more digits until the text reads back as the value. shiftDecimal uses no floating-point
 * number and moves the point within the digits themselves.
 */
#include "host/pin_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/error.h"

namespace host {

// Accepts what strtod accepts apart from hex, so "nan" and "inf" pass and "1e999" comes back as
// infinity; a caller that needs a finite or whole number has to test for it, as parseListText
// does.
std::optional<double> parseNumber(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    size_t end = text.find_last_not_of(" \t");
    std::string s = text.substr(begin, end - begin + 1);
    char* stop = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &stop);
    // strtod stops at the first character it cannot use: "5 dB" stops after the 5, short of the
    // end, and is refused.
    if (stop != s.c_str() + s.size() || s.empty()) return std::nullopt;
    if (s.find_first_of("xXpP") != std::string::npos) return std::nullopt;  // no hex forms
    return v;
}

float sampleValueOfPanel(double panelValue) { return static_cast<float>(panelValue / 10.0); }

// For 0.44f the tenfold is about 4.39999998: one digit gives 4, which is not 0.44f after the
// division, and two digits give 4.4, which is, so 4.4 is returned.
double panelValueOf(float sampleValue) {
    const double tenfold = 10.0 * static_cast<double>(sampleValue);
    if (!std::isfinite(tenfold)) return tenfold;
    char buf[32];
    // Nine significant digits always come back to the float (a float needs at most nine).
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, tenfold);
        const double v = std::strtod(buf, nullptr);
        if (sampleValueOfPanel(v) == sampleValue) return v;
    }
    std::snprintf(buf, sizeof buf, "%.9g", tenfold);
    return std::strtod(buf, nullptr);
}

std::string numberText(double v) {
    char buf[32];
    // Whole numbers as they are written ("86400", not "8.64e+04"), up to 2^53.
    if (v == std::floor(v) && std::fabs(v) <= 9007199254740992.0) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // 44100.5 stops at six digits. A NaN equals nothing, so it runs through all the rounds and
    // leaves "nan" in the buffer.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;  // 17 digits always read back (not a NaN)
    }
    return buf;
}

std::vector<ListEntry> parseListText(const std::string& list) {
    std::vector<ListEntry> entries;
    // Without this return the loop would make one entry with an empty text.
    if (list.empty()) return entries;
    // Every instance a host makes reads its lists, some of hundreds of entries: room for all
    // of them at once, and each entry's text cut straight out of the list.
    entries.reserve(static_cast<size_t>(std::count(list.begin(), list.end(), ',')) + 1);
    const std::string_view all(list);
    int next = 0;
    size_t pos = 0;
    while (true) {
        const size_t comma = all.find(',', pos);
        const std::string_view item = all.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        ListEntry entry;
        // The last '=' separates the value, so "x=y=3" is the text "x=y" with the value 3.
        const size_t eq = item.rfind('=');
        if (eq != std::string_view::npos) {
            std::optional<double> v = parseNumber(std::string(item.substr(eq + 1)));
            // A NaN fails the whole-number test and an infinity the range test, so the cast to int
            // below gets only whole values from -32767 to 32767.
            if (!v || *v != std::floor(*v) || std::fabs(*v) > 32767)
                throw Error("bad list entry value in '" + std::string(item) + "'");
            entry.text = item.substr(0, eq);
            entry.value = static_cast<int>(*v);
        } else {
            entry.text = item;
            entry.value = next;
        }
        // Counting goes on from a given value: "A,B=5,C" gives 0, 5, 6. Values may repeat, as in
        // "A=1,B=0,C", where C is 1 again.
        next = entry.value + 1;
        entries.push_back(std::move(entry));
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return entries;
}

std::optional<Range> parseRangeText(const std::string& range) {
    std::vector<double> values;
    size_t pos = 0;
    while (true) {
        size_t comma = range.find(',', pos);
        auto v = parseNumber(range.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (!v) return std::nullopt;
        values.push_back(*v);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    if (values.size() != 4) return std::nullopt;
    // The second pair has to be numbers too, but its values are dropped.
    return Range{values[0], values[1]};
}

// "4.4" moved by -1 has the digits "44" with the point at 1, then at 0; a zero put in front gives
// "044" with the point at 1, hence "0.44".
std::optional<std::string> shiftDecimal(const std::string& text, int places) {
    size_t a = text.find_first_not_of(' ');
    size_t b = text.find_last_not_of(' ');
    if (a == std::string::npos) return std::nullopt;
    std::string t = text.substr(a, b - a + 1);
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.erase(0, 1);
    }
    // The digits, and where the point stands among them.
    std::string digits;
    long point = -1;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && point < 0) {
            point = static_cast<long>(digits.size());
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (point < 0) point = static_cast<long>(digits.size());
    point += places;
    while (point <= 0) {
        digits.insert(digits.begin(), '0');
        ++point;
    }
    while (point > static_cast<long>(digits.size())) digits += '0';
    std::string whole = digits.substr(0, static_cast<size_t>(point));
    std::string fraction = digits.substr(static_cast<size_t>(point));
    // At least one digit stays, so "000" becomes "0".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    // With no digit but zeros, find_last_not_of gives npos, and npos + 1 wraps to 0, which erases
    // the whole fraction.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string out = fraction.empty() ? whole : whole + "." + fraction;
    // A negative zero loses its sign: "-0.0" gives "0".
    if (negative && out != "0") out.insert(out.begin(), '-');
    return out;
}

}  // namespace host

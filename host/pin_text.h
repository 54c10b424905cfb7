// Reading the texts a pin declares: list entries with their values, ranges, defaults.
#ifndef HOST_PIN_TEXT_H
#define HOST_PIN_TEXT_H

#include <optional>
#include <string>
#include <vector>

namespace host {

struct ListEntry {
    std::string text;
    int value = 0;
};

// "A,B=5,C": entries split at commas; "=N" gives a value, an entry without one takes the
// previous value plus one (the first such takes 0). Throws host::Error on a bad value.
std::vector<ListEntry> parseListText(const std::string& list);

// "upper,lower,upper,lower" in panel units; nullopt if the text is not four numbers.
struct Range {
    double upper = 0;
    double lower = 0;
};
std::optional<Range> parseRangeText(const std::string& range);

// A whole-text decimal number (leading/trailing spaces allowed); nullopt otherwise.
std::optional<double> parseNumber(const std::string& text);

// A panel value (ten times the sample value) as the sample value a module receives: divided
// by ten in double, rounded once to a float. modhost turns a typed number so, and the LV2
// bridge a control's value (lv2/control_value.h), so that one number typed in either host
// gives the same samples.
float sampleValueOfPanel(double panelValue);
// Back: the shortest decimal panel value that sampleValueOfPanel turns into `sampleValue`
// (0.001f gives 0.01), as a host shows a sample value. Infinities and NaN give themselves.
double panelValueOf(float sampleValue);

// A decimal text ("4.4", "-0.5", "10") with its point moved `places` to the right (-1
// divides by ten), exactly, in the shortest form ("0.44", "-5", "1"); nullopt for a text
// that is no plain decimal (an exponent, a name). How a panel-unit default becomes the sample
// value's text and back, with no rounding on the way.
std::optional<std::string> shiftDecimal(const std::string& text, int places);

// The shortest decimal text that reads back as `v` ("44100.5", "1e+308", "nan"): how a
// number is shown in a message or handed on as text.
std::string numberText(double v);

}  // namespace host

#endif

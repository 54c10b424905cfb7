/*
 * Turns the text given for a pin into an input plan: segments, each with a start clock and a
 * signal. parsePinValue cuts a timeline into items and hands each value to parseSingle, which
 * reads list entries, numbers or, through parseStream, stream forms. Levels are typed in panel
 * units and divided by ten for stream arithmetic. Errors are host::Error, worded with the pin's
 * name where a pin is being read.
 */
#include "host/patch_language/pin_value.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "host/error.h"
#include "host/patch_language/wav_input.h"
#include "host/pin_text.h"
#include "host/signal_shapes.h"

namespace patchlang {

namespace {

// The largest panel value: a tenth of it, the sample value, must be a finite float.
constexpr double kLargestPanelValue = 10.0 * FLT_MAX;
// Noise seeds are whole numbers a double holds exactly (from 0 to 2^53).
constexpr double kLargestSeed = 9007199254740992.0;

// Empty parts are kept, so that a missing field is noticed later rather than closed up. getline
// yields nothing after a final separator, hence the extra part: "440:" gives "440" and "". An
// empty string gives no parts at all.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::stringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!s.empty() && s.back() == sep) parts.emplace_back();
    return parts;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Infinity and NaN are refused too, since the frequencies and seeds read here go straight into
// signal arithmetic.
double number(const std::string& text, const std::string& what) {
    std::optional<double> v = host::parseNumber(text);
    if (!v || !std::isfinite(*v)) throw host::Error(what + ": '" + text + "' is not a number");
    return *v;
}

// kLargestPanelValue (3.40282e39), shortened for a message.
constexpr const char* kPanelSpan = "within +/-3.4e39 (panel units)";

// A level in panel units: a number whose tenth a float holds, so that no sample becomes
// infinite (nor, further on, NaN).
double panelLevel(const std::string& text, const std::string& what) {
    std::optional<double> v = host::parseNumber(text);
    // Written as a negated "<=" so that NaN, which fails every comparison, is refused along with
    // values out of range.
    if (!v || !(std::fabs(*v) <= kLargestPanelValue))
        throw host::Error(what + ": '" + text + "' is not a finite number " + kPanelSpan);
    return *v;
}
// ... as a sample value, for a stream's arithmetic in double.
double level(const std::string& text, const std::string& what) { return panelLevel(text, what) / 10.0; }

// A wav: channel: "1" to the file's channel count (checked when the file opens).
int channelNumber(const std::string& digits, const std::string& path) {
    // Six digits at most keep std::stoi within an int; a longer number would make it throw an
    // exception that is not a host::Error.
    if (digits.size() > 6) throw host::Error("audio file '" + path + "' has no channel " + digits);
    return std::stoi(digits);
}

// "Linear=0, Analogue=1"; a long list by its length and its values ("256 entries, values 0..255").
std::string describeEntries(const std::vector<host::ListEntry>& entries) {
    constexpr size_t kNamedAtMost = 12;
    std::string text;
    if (entries.size() <= kNamedAtMost) {
        for (const host::ListEntry& e : entries)
            text += (text.empty() ? "" : ", ") + trim(e.text) + "=" + std::to_string(e.value);
        return text;
    }
    std::vector<int> values;
    for (const host::ListEntry& e : entries) values.push_back(e.value);
    // Sorted and without duplicates, neighbouring values can be joined into runs below.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    text = std::to_string(entries.size()) + " entries, values ";
    for (size_t i = 0; i < values.size();) {
        // Extends the run while the next value is one higher: 0, 1, 2, 5 comes out as "0..2, 5".
        size_t run = i;
        while (run + 1 < values.size() && values[run + 1] == values[run] + 1) ++run;
        text += (i == 0 ? "" : ", ") + std::to_string(values[i]) + (run > i ? ".." + std::to_string(values[run]) : "");
        i = run + 1;
    }
    return text;
}

// A stream description, or nullopt if the text is not one. Levels are panel units (sample = /10).
std::optional<host::Signal> parseStream(const std::string& text, const std::string& what,
                                        const RenderClock& clock) {
    const size_t colon = text.find(':');
    // No colon, or a kind not known below, gives nullopt and leaves the caller to try the text as
    // a number. A known kind with bad arguments throws instead.
    if (colon == std::string::npos) return std::nullopt;
    const std::string kind = text.substr(0, colon);
    const double rate = clock.sampleRate;
    if (kind == "wav") {
        std::string rest = text.substr(colon + 1);
        std::string channel = "1";
        // A last part made of digits alone is the channel: "a.wav:2" is channel 2 of a.wav.
        // Otherwise the colon stays in the path, as in "C:\a.wav", and channel 1 is read.
        const size_t last = rest.rfind(':');
        if (last != std::string::npos && last + 1 < rest.size() &&
            rest.find_first_not_of("0123456789", last + 1) == std::string::npos) {
            channel = rest.substr(last + 1);
            rest = rest.substr(0, last);
        }
        std::string path = rest;
        // A relative path that exists from the working folder is taken as it stands; the patch's
        // folder is tried after that. If neither has the file, the path stays as written and
        // opening it reports the error.
        if (!clock.baseDir.empty() && std::filesystem::path(path).is_relative() &&
            !std::filesystem::exists(path)) {
            auto candidate = std::filesystem::path(clock.baseDir) / path;
            if (std::filesystem::exists(candidate)) path = candidate.string();
        }
        // The file's samples are sample values, one per sample clock at the render's rate;
        // zeros after its end.
        try {
            return wavSignal(path, channelNumber(channel, path), clock.sampleRate);
        } catch (const host::Error& e) {
            throw host::Error(what + ": " + e.what());
        }
    }
    std::vector<std::string> args = split(text.substr(colon + 1), ':');
    // Call need() before arg or levelArg: at() throws std::out_of_range on a missing argument,
    // where need() gives a message showing the expected form.
    auto arg = [&](size_t i) { return number(args.at(i), what); };
    auto levelArg = [&](size_t i) { return level(args.at(i), what); };
    auto need = [&](size_t lo, size_t hi, const char* form) {
        if (args.size() < lo || args.size() > hi)
            throw host::Error(what + ": '" + text + "' is not of the form " + form);
    };
    if (kind == "sine") {
        need(2, 3, "sine:HZ:AMP[:OFFSET]");
        const double amplitude = levelArg(1), offset = args.size() > 2 ? levelArg(2) : 0.0;
        // Each level can fit a float while their sum does not: 3e39 and 3e39 in panel units are
        // 3e38 each as samples, but the peak of 6e38 is beyond FLT_MAX.
        if (std::fabs(amplitude) + std::fabs(offset) > FLT_MAX)
            throw host::Error(what + ": '" + text + "' does not stay " + kPanelSpan);
        return host::sineSignal(arg(0), amplitude, offset, rate);
    }
    if (kind == "ramp") {
        need(2, 2, "ramp:FROM:TO");
        return host::rampSignal(levelArg(0), levelArg(1), clock.totalSamples);
    }
    if (kind == "square") {
        need(3, 3, "square:HZ:LOW:HIGH");
        return host::squareSignal(arg(0), levelArg(1), levelArg(2), rate);
    }
    if (kind == "noise") {
        need(1, 2, "noise:AMP[:SEED]");
        const double seed = args.size() > 1 ? arg(1) : 1.0;
        // The range check also keeps the cast to uint64_t below defined. The default seed 1 passes
        // it, so args[1] exists whenever the message is built.
        if (!(seed >= 0 && seed <= kLargestSeed && seed == std::floor(seed)))
            throw host::Error(what + ": noise seed '" + args[1] + "' is not a whole number from 0 to 2^53");
        return host::noiseSignal(levelArg(0), static_cast<uint64_t>(seed));
    }
    return std::nullopt;
}

host::Signal parseSingle(const host::PinInfo& pin, const std::string& raw, const std::string& what,
                         const RenderClock& clock) {
    const std::string text = trim(raw);
    if (pin.isList()) {
        // Entry texts are tried before numbers, so an entry labelled "2" with value 0 gives 0 for
        // the text "2".
        for (const host::ListEntry& e : pin.entries)
            if (e.text == text || trim(e.text) == text) return host::Signal::constant(static_cast<float>(e.value));
        // A number must be one of the list's values: the module has no meaning for another.
        std::optional<double> v = host::parseNumber(text);
        if (!v) throw host::Error(what + ": '" + text + "' is no entry of the list (" + describeEntries(pin.entries) + ")");
        // Compared as doubles without rounding: "1.0" matches the value 1, "1.5" matches none.
        for (const host::ListEntry& e : pin.entries)
            if (*v == e.value) return host::Signal::constant(static_cast<float>(e.value));
        throw host::Error(what + ": " + text + " is no value of the list (" + describeEntries(pin.entries) + ")");
    }
    if (pin.isAudio()) {
        if (auto s = parseStream(text, what, clock)) return *s;
        // Told apart from a number that is too large, which panelLevel refuses on the next line
        // with the allowed span.
        if (!host::parseNumber(text)) throw host::Error(what + ": '" + text + "' is not a number or a stream");
        return host::Signal::constant(host::sampleValueOfPanel(panelLevel(text, what)));
    }
    throw host::Error(what + ": this pin takes no value");
}

}  // namespace

std::pair<std::string, std::string> splitPinAssignment(const std::string& assignment) {
    // The last "=" splits, so "A=B=3" sets pin "A=B" to "3". An empty name is refused, but "Gain="
    // passes with an empty value for the pin's parser to judge.
    const size_t eq = assignment.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw host::Error("pin setting '" + assignment + "' is not NAME=VALUE");
    return {assignment.substr(0, eq), assignment.substr(eq + 1)};
}

int64_t secondsToClock(const std::string& seconds, float sampleRate) {
    std::optional<double> v = host::parseNumber(seconds);
    if (!v || !std::isfinite(*v)) throw host::Error("'" + seconds + "' is not a time in seconds");
    if (*v < 0) throw host::Error("time '" + seconds + "' is negative");
    // Must come before llround, whose result is unspecified for a value that does not fit its
    // type. The limit applies to the product in samples, so the longest time allowed shrinks as
    // the rate rises.
    if (*v * sampleRate > static_cast<double>(kLongestRenderSamples))
        throw host::Error("time '" + seconds + "' is too long");
    return std::llround(*v * sampleRate);
}

host::InputPlan parsePinValue(const host::PinInfo& pin, const std::string& text, const RenderClock& clock) {
    const std::string what = "pin '" + pin.name + "'";
    if (!pin.isInput()) throw host::Error(what + " is an output and takes no value");
    // Without "@" the whole text is one value from clock 0 on. Commas separate items just in a
    // timeline.
    if (text.find('@') == std::string::npos) return {host::Segment{0, parseSingle(pin, text, what, clock)}};
    host::InputPlan plan;
    // Since the text holds an "@", split returns at least one item, and plan.front() below has
    // something to refer to. A trailing comma makes an empty item, which is refused for lack of
    // "@".
    for (const std::string& item : split(text, ',')) {
        const size_t at = item.rfind('@');
        if (at == std::string::npos) throw host::Error(what + ": timeline item '" + item + "' is not VALUE@SECONDS");
        plan.push_back({secondsToClock(item.substr(at + 1), clock.sampleRate),
                        parseSingle(pin, item.substr(0, at), what, clock)});
    }
    // Items may be typed in any order. The stable sort keeps those that round to the same sample
    // in the order typed.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const host::Segment& a, const host::Segment& b) { return a.start < b.start; });
    // Before its first change the pin keeps its default.
    if (plan.front().start > 0) plan.insert(plan.begin(), host::Segment{0, host::Signal::constant(pin.defaultValue())});
    // The plan now starts at clock 0 with ascending starts: "5@1" at 48000 Hz is the default from
    // 0, then 5 from 48000.
    return plan;
}

}  // namespace patchlang

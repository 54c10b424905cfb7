/*
 * Turns the text of a pin setting into the signals that play on the pin. parsePinValue splits a
 * timeline into its changes, secondsToClock puts each on the sample clock, and parseSingle reads
 * each value by the pin's kind: a list entry or whole number for a list, a stream or panel number
 * for audio. parseStream builds the generated signals and the ones read from wave files. Bad text
 * ends in a host::Error, in most places with the pin's name in front.
 */
#include "tools/modhost/pin_value.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "host/error.h"
#include "host/pin_text.h"
#include "host/signal_shapes.h"
#include "tools/modhost/audio_io.h"

namespace modhost {

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::stringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    // getline gives nothing after a final separator, so the empty last part is added here. The
    // timeline "5@0," thus has a second, empty item and is refused instead of passing as "5@0".
    if (!s.empty() && s.back() == sep) parts.emplace_back();
    return parts;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

double number(const std::string& text, const std::string& what) {
    std::optional<double> v = host::parseNumber(text);
    if (!v || !std::isfinite(*v)) throw host::Error(what + ": '" + text + "' is not a number");
    return *v;
}

// A stream description, or nullopt if the text is not one. Levels are panel units (sample = /10).
std::optional<host::Signal> parseStream(const std::string& text, const std::string& what,
                                        const RenderClock& clock) {
    // No colon, or a kind not known below, gives nullopt rather than an error: parseSingle then
    // tries the text as a number.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string kind = text.substr(0, colon);
    const double rate = clock.sampleRate;
    if (kind == "wav") {
        std::string rest = text.substr(colon + 1);
        int channel = 1;
        // Only digits after the last colon are a channel: "wav:take.wav:2" is channel 2 of
        // take.wav, while "wav:C:\a.wav" keeps its colon and means channel 1.
        const size_t last = rest.rfind(':');
        if (last != std::string::npos && last + 1 < rest.size() &&
            rest.find_first_not_of("0123456789", last + 1) == std::string::npos) {
            channel = std::stoi(rest.substr(last + 1));
            rest = rest.substr(0, last);
        }
        std::string path = rest;
        // A file found from the working folder wins over one in baseDir. If neither exists the
        // path stays as written.
        if (!clock.baseDir.empty() && std::filesystem::path(path).is_relative() &&
            !std::filesystem::exists(path)) {
            auto candidate = std::filesystem::path(clock.baseDir) / path;
            if (std::filesystem::exists(candidate)) path = candidate.string();
        }
        // The file's samples are sample values, one per sample clock; zeros after its end.
        return host::Signal::samples(readWavChannel(path, channel));
    }
    std::vector<std::string> args = split(text.substr(colon + 1), ':');
    auto arg = [&](size_t i) { return number(args.at(i), what); };
    // Has to run before arg, whose at() would otherwise throw an error that shows neither the pin
    // nor the expected form.
    auto need = [&](size_t lo, size_t hi, const char* form) {
        if (args.size() < lo || args.size() > hi)
            throw host::Error(what + ": '" + text + "' is not of the form " + form);
    };
    if (kind == "sine") {
        need(2, 3, "sine:HZ:AMP[:OFFSET]");
        // Only the levels are divided by 10, not the frequency: "sine:440:5:1" has amplitude 0.5
        // around 0.1.
        return host::sineSignal(arg(0), arg(1) / 10, args.size() > 2 ? arg(2) / 10 : 0.0, rate);
    }
    if (kind == "ramp") {
        need(2, 2, "ramp:FROM:TO");
        return host::rampSignal(arg(0) / 10, arg(1) / 10, clock.totalSamples);
    }
    if (kind == "square") {
        need(3, 3, "square:HZ:LOW:HIGH");
        return host::squareSignal(arg(0), arg(1) / 10, arg(2) / 10, rate);
    }
    if (kind == "noise") {
        need(1, 2, "noise:AMP[:SEED]");
        // Without a seed it is 1, so two such pins get the same seed.
        return host::noiseSignal(arg(0) / 10, args.size() > 1 ? static_cast<uint64_t>(arg(1)) : 1);
    }
    return std::nullopt;
}

host::Signal parseSingle(const host::PinInfo& pin, const std::string& raw, const std::string& what,
                         const RenderClock& clock) {
    const std::string text = trim(raw);
    if (pin.isList()) {
        // Entry texts are tried before numbers, so an entry labelled "2" is chosen by its label
        // even if its value is not 2. Of equal labels the first wins.
        for (const host::ListEntry& e : pin.entries)
            if (e.text == text || trim(e.text) == text) return host::Signal::constant(static_cast<float>(e.value));
        std::optional<double> v = host::parseNumber(text);
        if (!v) throw host::Error(what + ": '" + text + "' is no entry of the list and not a number");
        // The number need not be the value of an entry; it only has to be whole and in range.
        if (!std::isfinite(*v) || std::fabs(*v) > 32767 || *v != std::floor(*v))
            throw host::Error(what + ": list value '" + text + "' is not a whole number in -32768..32767");
        return host::Signal::constant(static_cast<float>(*v));
    }
    if (pin.isAudio()) {
        if (auto s = parseStream(text, what, clock)) return *s;
        std::optional<double> v = host::parseNumber(text);
        if (!v) throw host::Error(what + ": '" + text + "' is not a number or a stream");
        return host::Signal::constant(host::sampleValueOfPanel(*v));
    }
    throw host::Error(what + ": this pin takes no value");
}

}  // namespace

// Splits at the last '=', so a name may contain one but a value may not: "A=B=3" sets "A=B" to
// "3". An empty value passes here.
std::pair<std::string, std::string> splitPinAssignment(const std::string& assignment) {
    const size_t eq = assignment.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw host::Error("pin setting '" + assignment + "' is not NAME=VALUE");
    return {assignment.substr(0, eq), assignment.substr(eq + 1)};
}

int64_t secondsToClock(const std::string& seconds, float sampleRate) {
    std::optional<double> v = host::parseNumber(seconds);
    if (!v || !std::isfinite(*v)) throw host::Error("'" + seconds + "' is not a time in seconds");
    if (*v < 0) throw host::Error("time '" + seconds + "' is negative");
    // The limit lies just below 2^53, up to which a double holds each whole sample number exactly,
    // and well inside int64_t.
    if (*v * sampleRate > 9.0e15) throw host::Error("time '" + seconds + "' is too long");
    return std::llround(*v * sampleRate);
}

host::InputPlan parsePinValue(const host::PinInfo& pin, const std::string& text, const RenderClock& clock) {
    const std::string what = "pin '" + pin.name + "'";
    if (!pin.isInput()) throw host::Error(what + " is an output and takes no value");
    if (text.find('@') == std::string::npos) return {host::Segment{0, parseSingle(pin, text, what, clock)}};
    host::InputPlan plan;
    for (const std::string& item : split(text, ',')) {
        const size_t at = item.rfind('@');
        if (at == std::string::npos) throw host::Error(what + ": timeline item '" + item + "' is not VALUE@SECONDS");
        plan.push_back({secondsToClock(item.substr(at + 1), clock.sampleRate),
                        parseSingle(pin, item.substr(0, at), what, clock)});
    }
    // Items may be written in any order; front() below must be the earliest. The sort is stable,
    // so changes at the same time keep their written order. The plan is not empty, since the text
    // holds an '@'.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const host::Segment& a, const host::Segment& b) { return a.start < b.start; });
    // Before its first change the pin keeps its default.
    if (plan.front().start > 0) plan.insert(plan.begin(), host::Segment{0, host::Signal::constant(pin.defaultValue())});
    return plan;
}

}  // namespace modhost

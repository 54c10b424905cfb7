/*
 * Feeds chosen input pins of an instance from outside, block by block: it writes their samples
 * into the pin buffers and reports each pin's status to match. Pins are added first and values set
 * between blocks; render then fills, watches and runs the instance. A summed pin is a constant
 * plus optional samples: it counts as static while those samples hold one value, and becomes
 * static again after a long enough run of equal ones.
 */
#include "host/external_inputs.h"

#include <algorithm>
#include <cstring>

#include "host/error.h"

namespace host {

namespace {

// Values are compared by these bits, so a NaN equals itself and +0 differs from -0.
uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float fromBits(uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

constexpr uint32_t kZeroBits = 0;  // +0.0f: what absent samples carry

}  // namespace

// The static run is at least one block long, which keeps staticRun_ - count in watch from going
// negative. Slot -1 marks a pin that is not fed.
ExternalInputs::ExternalInputs(Instance& instance)
    : instance_(instance),
      staticRun_(std::max(instance.blockSize(), kMinStaticRun)),
      slotOfPin_(instance.pins().size(), -1) {}

void ExternalInputs::add(int pin, Kind kind) {
    const auto i = static_cast<size_t>(pin);
    if (i >= instance_.pins().size()) throw Error("module '" + instance_.name() + "' has no pin " + std::to_string(pin));
    const PinInfo& info = instance_.pins()[i];
    if (info.isList() != (kind == Kind::List) || !(info.isList() || info.isAudio()))
        throw Error("pin '" + info.name + "' of '" + instance_.name() + "' cannot be fed that way");
    if (slotOfPin_[i] >= 0) throw Error("pin '" + info.name + "' of '" + instance_.name() + "' is added twice");
    instance_.feedExternally(pin);
    Input in;
    in.pin = pin;
    in.kind = kind;
    // Pin order, so that the statuses of one clock go out in pin order.
    auto at = std::upper_bound(inputs_.begin(), inputs_.end(), pin,
                               [](int p, const Input& x) { return p < x.pin; });
    inputs_.insert(at, in);
    // Inserting shifts the later inputs, so the slots are written again: with pins 2 and 5 fed,
    // adding 3 moves 5 from slot 1 to slot 2.
    for (size_t k = 0; k < inputs_.size(); ++k) slotOfPin_[static_cast<size_t>(inputs_[k].pin)] = static_cast<int>(k);
}

ExternalInputs::Input& ExternalInputs::input(int pin) {
    const int slot = pin >= 0 && static_cast<size_t>(pin) < slotOfPin_.size() ? slotOfPin_[static_cast<size_t>(pin)] : -1;
    if (slot < 0) throw Error("pin " + std::to_string(pin) + " of '" + instance_.name() + "' is not fed from outside");
    return inputs_[static_cast<size_t>(slot)];
}

// Keeps the pointer, not the samples: they must stay readable through each render until another
// pointer is set. Null means silence.
void ExternalInputs::setSamples(int pin, const float* samples) { input(pin).samples = samples; }

void ExternalInputs::setSum(int pin, float constant, const float* samples) {
    Input& in = input(pin);
    in.constant = constant;
    in.samples = samples;
}

void ExternalInputs::setList(int pin, float value) { input(pin).listValue = value; }

void ExternalInputs::allowSteps(int pin) {
    Input& in = input(pin);
    if (in.kind != Kind::Sum) throw Error("pin " + std::to_string(pin) + " of '" + instance_.name() + "' has no constant to step");
    if (instance_.isStarted()) throw Error("pin " + std::to_string(pin) + " of '" + instance_.name() + "' is given steps after the first block");
    if (in.stepping) return;
    in.stepping = true;
    // Reserved before the first block so that stepSum needs no allocation later.
    in.steps.reserve(static_cast<size_t>(instance_.blockSize()));
    // A status at every step at most: one per sample of a block.
    instance_.reserveEvents(static_cast<size_t>(instance_.blockSize()));
}

void ExternalInputs::stepSum(int pin, int32_t offset, float constant) {
    Input& in = input(pin);
    if (!in.stepping) throw Error("pin " + std::to_string(pin) + " of '" + instance_.name() + "' takes no steps");
    // A step at the block's start is its constant; a step out of order lands with the last.
    if (offset <= 0 && in.steps.empty()) {
        in.constant = constant;
        return;
    }
    if (!in.steps.empty() && offset <= in.steps.back().offset) {
        in.steps.back().constant = constant;
        return;
    }
    // With the reserved room full, the last step takes the new constant, so the block still ends
    // on the latest value.
    if (in.steps.size() < in.steps.capacity()) in.steps.push_back(Step{offset, constant});
    else in.steps.back().constant = constant;
}

void ExternalInputs::fill(Input& in, float* buffer, int32_t count) const {
    const float* a = in.samples;
    if (in.kind == Kind::Stream) {
        if (a != nullptr) std::memcpy(buffer, a, sizeof(float) * static_cast<size_t>(count));
        else std::fill(buffer, buffer + count, 0.0f);
        return;
    }
    // The constant part stretch by stretch, from one step to the next.
    int32_t from = 0;
    float constant = in.constant;
    auto stretch = [&](int32_t to) {
        to = std::min(to, count);
        if (to <= from) return;
        // Adding +0 turns a constant of -0 into +0, the same bits that start and watch compute for
        // the sum.
        if (a == nullptr) std::fill(buffer + from, buffer + to, constant + 0.0f);
        else
            for (int32_t k = from; k < to; ++k) buffer[k] = constant + a[k];
        from = to;
    };
    for (const Step& step : in.steps) {
        stretch(step.offset);
        constant = step.constant;
    }
    stretch(count);
}

void ExternalInputs::start(int64_t clock) {
    if (instance_.isStarted()) return;
    for (Input& in : inputs_) {
        if (in.kind == Kind::List) {
            in.reportedBits = bitsOf(in.listValue);
            instance_.reportStatus(in.pin, clock, SE_STATUS_ONE_OFF, in.listValue);
            continue;
        }
        const float* given = in.samples;
        // The given samples are set aside because this fill covers the full blockSize, while
        // render reads no more than count of them.
        in.samples = nullptr;
        fill(in, instance_.buffer(in.pin), instance_.blockSize());
        in.samples = given;
        if (in.kind == Kind::Stream) {
            in.streaming = true;
            instance_.reportStatus(in.pin, clock, SE_STATUS_STREAMING);
            continue;
        }
        // A sum begins as static over samples of +0; if the given samples differ, the next watch
        // turns it to streaming.
        in.streaming = false;
        in.staticBits = kZeroBits;
        in.reportedBits = bitsOf(in.constant + 0.0f);
        in.heldBits = kZeroBits;
        in.heldCount = 0;
        instance_.reportStatus(in.pin, clock, SE_STATUS_ONE_OFF);
    }
    instance_.start(clock);
}

// Needs a count of at least 1, which render ensures, and in.constant still as it was at the
// block's start.
void ExternalInputs::watch(Input& in, int64_t clock, int32_t count) {
    if (in.kind == Kind::List) {
        const uint32_t b = bitsOf(in.listValue);
        if (b == in.reportedBits) return;
        in.reportedBits = b;
        instance_.reportStatus(in.pin, clock, SE_STATUS_ONE_OFF, in.listValue);
        return;
    }
    if (in.kind == Kind::Stream) return;
    // A sum from here on.
    const float* a = in.samples;
    // The run of equal samples that ends the block, carried across blocks.
    const uint32_t last = a != nullptr ? bitsOf(a[count - 1]) : kZeroBits;
    int32_t tail = count;
    if (a != nullptr) {
        tail = 1;
        while (tail < count && bitsOf(a[count - 1 - tail]) == last) ++tail;
    }
    const bool whole = tail == count;
    // Capped at staticRun_ so that long silence cannot overflow it: with a static run of 1000 and
    // blocks of 64, 960 becomes min(960, 936) + 64 = 1000. A change within the block, or to
    // another value, restarts the count at tail.
    in.heldCount = whole && last == in.heldBits ? std::min(in.heldCount, staticRun_ - count) + count : tail;
    in.heldBits = last;
    auto sumOf = [&](uint32_t sampleBits) { return in.constant + fromBits(sampleBits); };

    if (!in.streaming) {
        int32_t departs = -1;
        if (a != nullptr) {
            for (int32_t k = 0; k < count; ++k)
                if (bitsOf(a[k]) != in.staticBits) {
                    departs = k;
                    break;
                }
        } else if (in.staticBits != kZeroBits) {
            departs = 0;
        }
        const uint32_t sum = bitsOf(sumOf(in.staticBits));
        // A departure at sample 0 is reported below as streaming at this same clock, so a new
        // static value needs no status.
        if (departs != 0 && sum != in.reportedBits) {
            in.reportedBits = sum;
            instance_.reportStatus(in.pin, clock, SE_STATUS_ONE_OFF);
        }
        reportSteps(in, clock, departs >= 0 ? departs : count);
        if (departs >= 0) {
            in.streaming = true;
            instance_.reportStatus(in.pin, clock + departs, SE_STATUS_STREAMING);
        }
        return;
    }
    // Going back to static waits for a block that is equal throughout, because the status is
    // stamped at the block's start.
    if (whole && in.heldCount >= staticRun_) {
        in.streaming = false;
        in.staticBits = last;
        in.reportedBits = bitsOf(sumOf(last));
        instance_.reportStatus(in.pin, clock, SE_STATUS_ONE_OFF);
        reportSteps(in, clock, count);
    }
}

void ExternalInputs::reportSteps(Input& in, int64_t clock, int32_t until) {
    const float held = fromBits(in.staticBits);
    for (const Step& step : in.steps) {
        if (step.offset >= until) break;
        const uint32_t sum = bitsOf(step.constant + held);
        // Compares the sum, not the constant: a step from 0 to 1e-9 over a held 1.0 rounds to the
        // same 1.0 and sends nothing.
        if (sum == in.reportedBits) continue;
        in.reportedBits = sum;
        instance_.reportStatus(in.pin, clock + step.offset, SE_STATUS_ONE_OFF);
    }
}

void ExternalInputs::render(int64_t clock, int32_t count) {
    if (count <= 0) return;
    if (count > instance_.blockSize())
        throw Error("a block of " + std::to_string(count) + " samples is longer than the block size");
    start(clock);
    for (Input& in : inputs_) {
        if (in.kind != Kind::List) fill(in, instance_.buffer(in.pin), count);
        watch(in, clock, count);
    }
    instance_.renderBlock(clock, count);
    for (Input& in : inputs_) {
        // The last constant carries into the next block. This comes after rendering because fill
        // and watch both need the starting constant and the steps.
        if (in.steps.empty()) continue;
        in.constant = in.steps.back().constant;
        in.steps.clear();
    }
}

void ExternalInputs::deliverList(int pin, float value, int64_t clock) {
    Input& in = input(pin);
    if (in.kind != Kind::List) throw Error("pin " + std::to_string(pin) + " is not a list input");
    // Comes before the new value is stored, so a first start reports the old value and then the
    // new one, both at this clock.
    start(clock);
    in.listValue = value;
    // Recorded as reported so that the next render does not send the same value again.
    in.reportedBits = bitsOf(value);
    instance_.reportStatus(pin, clock, SE_STATUS_ONE_OFF, value);
    instance_.deliverDue(clock);
}

}  // namespace host

/*
 * Builds a patch from its description and turns its whole blocks into fixed quanta. Pin changes
 * enter as segments of an input plan. start() opens the patch and renders one block ahead; pull()
 * renders until a quantum is waiting, copies it out and moves the rest forward. The per-output
 * vectors share one index and all FIFOs share one fill count, so the outputs must advance
 * together.
 */
#include "tools/web/session.h"

#include <algorithm>

#include "host/error.h"
#include "tools/web/linked_deliverables.h"

namespace web {

Session::Session(const patchlang::PatchDescription& description) : description_(description) {
    built_ = patchlang::buildPatch(description_, patchlang::RenderOptions{}, linkedLibrary);
    patch_ = built_.patch.get();
    // No event log: it grows by an entry holding a string per status, without end while playing.
    for (const auto& m : patch_->modules()) m->setLog(nullptr);
    const std::vector<host::OutputRef>& outputs = built_.outputs;
    const auto block = static_cast<size_t>(patch_->blockSize());
    for (const host::OutputRef& o : outputs) {
        taps_.emplace_back(&patch_->module(o.module), o.pin);
        // A block is rendered only while fewer than kQuantum samples wait, so at most 127 plus a
        // block are stored. The copies made while playing rely on this size and check nothing.
        fifo_.emplace_back(block + kQuantum, 0.0f);
        quantum_.emplace_back(kQuantum, 0.0f);
    }
}

host::Instance& Session::instance(int module) {
    const auto& modules = patch_->modules();
    if (module < 0 || module >= static_cast<int>(modules.size()))
        throw host::Error("no module " + std::to_string(module) + " in the patch");
    return *modules[static_cast<size_t>(module)];
}

void Session::apply(int module, int pin, host::InputPlan plan) {
    host::Instance& m = instance(module);
    if (pin < 0 || pin >= static_cast<int>(m.pins().size()))
        throw host::Error("module '" + m.name() + "' has no pin " + std::to_string(pin));
    if (!started_) {
        m.setInput(pin, std::move(plan));
        return;
    }
    // A plan's clocks count from its start: here, the next block.
    const int64_t now = patch_->clock();
    for (host::Segment& s : plan) {
        // Only the start moves. A streaming signal is still called with the patch's clock, which
        // is why setSamples subtracts its own start.
        s.start += now;
        m.addSegment(pin, std::move(s));
    }
}

void Session::setPin(int module, int pin, const std::string& value) {
    host::Instance& m = instance(module);
    // Checked here as well as in apply(), because the pin table is indexed before apply() runs.
    if (pin < 0 || pin >= static_cast<int>(m.pins().size()))
        throw host::Error("module '" + m.name() + "' has no pin " + std::to_string(pin));
    const host::PinInfo& info = m.pins()[static_cast<size_t>(pin)];
    if (info.isLink()) throw host::Error("link pin '" + info.name + "' is set by wiring, not by a value");
    apply(module, pin, patchlang::parsePinValue(info, value, built_.clock));
}

void Session::setSamples(int module, int pin, std::vector<float> samples) {
    // No block is rendered between this reading and the one in apply(), so both see the same
    // clock: at clock 512, sample 0 plays at 512.
    const int64_t from = started_ ? patch_->clock() : 0;
    auto data = std::make_shared<const std::vector<float>>(std::move(samples));
    // The samples from the clock they start at, not from 0 as modhost's wav: (which always
    // starts at 0).
    host::Signal signal = host::Signal::streaming([data, from](int64_t clock) {
        const int64_t i = clock - from;
        return i >= 0 && i < static_cast<int64_t>(data->size()) ? (*data)[static_cast<size_t>(i)] : 0.0f;
    });
    apply(module, pin, {host::Segment{0, std::move(signal)}});
}

void Session::renderBlockIntoFifo() {
    const int32_t block = patch_->blockSize();
    patch_->renderBlock(block);
    for (size_t k = 0; k < taps_.size(); ++k) {
        const float* b = taps_[k].first->buffer(taps_[k].second);
        std::copy(b, b + block, fifo_[k].data() + fifoFill_);
    }
    fifoFill_ += block;
}

void Session::start() {
    if (started_) return;
    patch_->open();
    renderBlockIntoFifo();
    started_ = true;
}

void Session::pull() {
    start();
    while (fifoFill_ < kQuantum) renderBlockIntoFifo();
    for (size_t k = 0; k < taps_.size(); ++k) {
        float* f = fifo_[k].data();
        std::copy(f, f + kQuantum, quantum_[k].data());
        std::copy(f + kQuantum, f + fifoFill_, f);
    }
    // With a block of 300 the fill goes 300, 172, 44; the third pull renders first, to 344, and
    // leaves 216.
    fifoFill_ -= kQuantum;
}

}  // namespace web

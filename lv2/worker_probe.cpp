/*
 * Renders one instance block by block on a clock of its own and compares the allocation count
 * before and after each block. Inputs are registered and given their defaults before the start,
 * then changed one at a time, so a changed count points to one input.
 */
#include "lv2/worker_probe.h"

#include "host/external_inputs.h"
#include "host/host.h"
#include "host/pin_text.h"

namespace bridge {

namespace {

constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 64;

void set(host::ExternalInputs& in, const Route& r, double panelOrListValue) {
    if (r.kind == host::ExternalInputs::Kind::List) in.setList(r.pin, static_cast<float>(panelOrListValue));
    else if (r.kind == host::ExternalInputs::Kind::Sum) in.setSum(r.pin, host::sampleValueOfPanel(panelOrListValue), nullptr);
}

}  // namespace

void markWorkerInputs(const std::shared_ptr<host::Library>& library, Layout& layout) {
    host::Host h;
    host::Instance m(h, library, "probe", kRate, kBlock);
    host::ExternalInputs in(m);
    for (const Route& r : layout.inputs) {
        in.add(r.pin, r.kind);
        if (r.control >= 0) set(in, r, layout.ports[static_cast<size_t>(r.control)].defaultValue);
    }
    in.start(0);
    int64_t clock = 0;
    auto block = [&] {
        const long before = allocationCount();
        in.render(clock, kBlock);
        clock += kBlock;
        return allocationCount() != before;
    };
    // The result is dropped, so that allocations caused by the starting defaults are not charged
    // to the first input.
    block();
    for (Route& r : layout.inputs) {
        if (r.control < 0) continue;
        const Port& control = layout.ports[static_cast<size_t>(r.control)];
        std::vector<double> values;
        for (const host::ListEntry& e : control.scalePoints) values.push_back(e.value);
        if (!control.enumeration) values = {control.maximum, control.minimum};
        // Ending on the default puts this input back before the next is probed.
        values.push_back(control.defaultValue);
        for (double v : values) {
            set(in, r, v);
            if (block()) r.throughWorker = true;
        }
    }
}

}  // namespace bridge

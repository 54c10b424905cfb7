// Loading the built deliverables and rendering them through the host, as the tests do.
#ifndef TESTS_SUPPORT_MODULE_TEST_H
#define TESTS_SUPPORT_MODULE_TEST_H

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/log_event.h"
#include "host/patch.h"

namespace zrtest {

// The library of a deliverable in the build, loaded once per test program.
std::shared_ptr<host::Library> deliverable(const std::string& name);

// One module in its own patch: set pins, render, read outputs and events.
class Rig {
public:
    Rig(const std::string& deliverableName, float sampleRate = 48000.0f, int32_t blockSize = 64,
        host::LinkMode links = host::LinkMode::TableProvider);

    host::Host host;
    host::Patch patch;
    host::Instance& module;

    int pin(const std::string& name) const { return module.pinIndex(name); }
    // Panel values, as a user types them: the sample value is a tenth.
    void panel(const std::string& pinName, double panelValue);
    void value(const std::string& pinName, float sampleValue);
    void list(const std::string& pinName, int listValue);
    void stream(const std::string& pinName, std::function<float(int64_t)> f);
    void samples(const std::string& pinName, std::vector<float> v);
    void plan(const std::string& pinName, host::InputPlan plan);

    // Renders `n` samples; returns the given output (default: the first output pin).
    std::vector<float> render(int64_t n, const std::string& output = "");
    std::vector<std::vector<float>> renderAll(int64_t n);
    // Events logged so far.
    const std::vector<host::LogEvent>& events() { return patch.events(); }
    std::vector<host::LogEvent> statusEvents();
    std::vector<int64_t> sleepClocks();
};

}  // namespace zrtest

#endif

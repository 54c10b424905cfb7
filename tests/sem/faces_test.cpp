// The version-3 face renders what the version-2 face renders: every example patch, and random
// scenarios of the validator's kind (rates, blocks, shorter blocks, every input driven) for
// every deliverable, through both faces of the same library, sample for sample and with the
// same output statuses. Statuses are compared as receivers see them: for each audio output,
// the status in force from each time on, its changes only (the version-3 host drops repeats
// a version-2 host passes on, and a module's link value travels without a status).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/patch.h"
#include "host/patch_language/build_patch.h"
#include "host/patch_language/patch_description.h"
#include "validate/audit.h"
#include "validate/module_rules.h"

namespace {

using Timeline = std::map<std::string, std::vector<std::pair<int64_t, int>>>;

// "module:pin" -> (time, 1 static or 2 streaming) at each change.
Timeline timelineOf(const std::vector<host::LogEvent>& events, const host::Patch& patch) {
    std::map<std::string, std::map<int64_t, int>> last;
    for (const host::LogEvent& e : events) {
        if (e.kind != host::LogEvent::Kind::Status) continue;
        for (const auto& m : patch.modules())
            if (m->name() == e.module && m->pins()[static_cast<size_t>(e.pin)].isAudio())
                last[e.module + ":" + e.pinName][e.t] = e.status == SE_STATUS_STREAMING ? 2 : 1;
    }
    Timeline t;
    for (const auto& [pin, byTime] : last)
        for (const auto& [time, status] : byTime)
            if (t[pin].empty() || t[pin].back().second != status) t[pin].emplace_back(time, status);
    return t;
}

std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t k = 0; k < a.size(); ++k)
        if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0)
            return "sample " + std::to_string(k) + ": " + std::to_string(a[k]) + " against " + std::to_string(b[k]);
    return "";
}

struct Render {
    std::vector<std::vector<float>> channels;
    Timeline statuses;
};

std::shared_ptr<host::Library> library(const std::string& name, host::Interface face) {
    return host::Library::load(std::string(ZR_LIB_DIR) + "/" + name + ".so", face);
}

Render renderExample(const std::string& path, host::Interface face) {
    const patchlang::PatchDescription d = patchlang::loadPatchFile(path);
    patchlang::BuiltPatch built = patchlang::buildPatch(d, {}, [face](const std::string& name) { return library(name, face); });
    const host::RenderResult r = built.patch->render(built.samples, built.outputs);
    return {r.channels, timelineOf(r.events, *built.patch)};
}

// A scenario as the validator renders it, but a link left unwired is, in both faces, what
// version 3 makes of an unwired input: wired to a constant of its default (0).
Render renderScenario(const std::shared_ptr<host::Library>& lib, const validate::Scenario& s) {
    host::Host h;
    host::Patch patch(h, s.sampleRate, s.blockSize);
    host::Instance& m = patch.add("m", lib, host::LinkMode::Unwired);
    for (const validate::Drive& d : s.drives) m.setInput(d.pin, d.plan);
    for (const host::PinInfo& p : m.pins())
        if (p.isLink() && p.isInput()) m.setLink(p.index, s.linked ? validate::linkDirectory() : 0, true);
    Render r;
    const std::vector<int> outputs = m.outputPins();
    r.channels.resize(outputs.size());
    int64_t done = 0;
    size_t split = 0;
    while (done < s.length) {
        int32_t count = s.splits.empty() ? s.blockSize : s.splits[split++ % s.splits.size()];
        count = static_cast<int32_t>(std::clamp<int64_t>(count, 1, std::min<int64_t>(s.blockSize, s.length - done)));
        patch.renderBlock(count);
        for (size_t k = 0; k < outputs.size(); ++k) {
            const float* b = m.buffer(outputs[k]);
            r.channels[k].insert(r.channels[k].end(), b, b + count);
        }
        done += count;
    }
    r.statuses = timelineOf(patch.events(), patch);
    return r;
}

// The version-3 host keeps only the latest of two events for one pin at one time, where a
// version-2 host delivers each: the faces are compared on inputs that change at most once at
// a time (the later segment of two at one clock is the one that holds).
validate::Scenario oneChangeAtATime(validate::Scenario s) {
    for (validate::Drive& d : s.drives) {
        validate::Drive kept{d.pin, {}, {}};
        for (size_t k = 0; k < d.plan.size(); ++k) {
            if (k + 1 < d.plan.size() && d.plan[k + 1].start == d.plan[k].start) continue;
            kept.plan.push_back(d.plan[k]);
            if (k < d.text.size()) kept.text.push_back(d.text[k]);
        }
        d = std::move(kept);
    }
    return s;
}

void expectSame(const Render& v2, const Render& v3, const std::string& what) {
    ASSERT_EQ(v2.channels.size(), v3.channels.size()) << what;
    for (size_t k = 0; k < v2.channels.size(); ++k) {
        const std::string d = firstDifference(v2.channels[k], v3.channels[k]);
        EXPECT_TRUE(d.empty()) << what << ", output " << k << ": " << d;
    }
    EXPECT_EQ(v2.statuses, v3.statuses) << what << ": the output statuses differ";
}

TEST(Faces, EveryExamplePatchRendersTheSame) {
    int patches = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZR_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".json") continue;
        ++patches;
        const std::string path = entry.path().string();
        expectSame(renderExample(path, host::Interface::Version2), renderExample(path, host::Interface::Version3),
                   entry.path().filename().string());
    }
    EXPECT_GT(patches, 0);
}

class FacesOf : public testing::TestWithParam<const char*> {};

TEST_P(FacesOf, RandomScenariosRenderTheSame) {
    const auto v2 = library(GetParam(), host::Interface::Version2);
    const auto v3 = library(GetParam(), host::Interface::Version3);
    ASSERT_EQ(v3->face(), host::Interface::Version3);
    const std::vector<host::PinInfo> pins = host::Instance(*std::make_unique<host::Host>(), v2, "m", 48000.0f, 64).pins();
    // Inputs that drive or switch state the whole library shares stay at their defaults: the
    // second render would start from what the first left there.
    const validate::ModuleRules rules = validate::rulesFor(v2);
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        validate::Rng rng(seed * 0x9E3779B97F4A7C15ull);
        validate::Scenario s = oneChangeAtATime(validate::randomScenario(pins, rng, 0.5, 6000));
        for (const auto* names : {&rules.libraryWideInputs, &rules.libraryWideStatusPins, &rules.liveInstanceInputs})
            s = validate::withoutDrives(std::move(s), pins, *names);
        expectSame(renderScenario(v2, s), renderScenario(v3, s), "seed " + std::to_string(seed) + ": " + s.describe(pins, s.length).substr(0, 300));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, FacesOf,
                         testing::Values("vol_add", "audio_osc_a", "multi_osc4", "multi_osc_out8", "spectral_osc8",
                                         "big_delay", "line_drop", "osc_link"));

}  // namespace

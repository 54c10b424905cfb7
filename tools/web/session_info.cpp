/*
 * Turns an open session, or the linked libraries, into JSON text. describeSession builds one tree
 * in stages: patch-wide fields, then each module with its pin table and the patch's values, then
 * the wires, which are written into pins already in the tree. Positions in the module and pin
 * arrays serve as indices, so their order must match the patch's. ordered_json keeps keys in the
 * order they are inserted.
 */
#include "tools/web/session_info.h"

#include <nlohmann/json.hpp>

#include "host/delay_reach.h"
#include "tools/web/linked_deliverables.h"

namespace web {

namespace {

using Json = nlohmann::ordered_json;

const char* directionName(int d) {
    return d == SE_DIR_IN ? "in" : d == SE_DIR_OUT ? "out" : d == SE_DIR_PARAMETER ? "parameter" : "?";
}

const char* datatypeName(int t) {
    return t == SE_DT_LIST ? "list" : t == SE_DT_FSAMPLE ? "audio" : t == SE_DT_LINK ? "link" : "?";
}

Json identityJson(const host::Library& library) {
    const host::ModuleIdentity& id = library.identity();
    return {{"library", library.name()}, {"id1", id.id1}, {"id2", id.id2}, {"about", id.about}};
}

// A delay time's reach at the patch's rate in each unit its list chooses (host/delay_reach.h):
// the page holds what is typed or dragged to it. Sample values for the rule (a value's tenth,
// rounded to a float, beyond `highest` is held), panel values to show and set.
Json reachJson(const host::DelayReachDeclaration& d, const std::vector<host::PinInfo>& pins, float rate) {
    Json units = Json::array();
    for (const host::Reach& r : host::reachesAt(d, rate)) {
        // The unit's label falls back to its number: a value 3 that no list entry has is shown as
        // "3".
        std::string text = std::to_string(r.listValue);
        for (const host::ListEntry& e : pins[static_cast<size_t>(d.unitList)].entries)
            if (e.value == r.listValue) text = e.text;
        units.push_back({{"value", r.listValue},
                         {"text", text},
                         {"lowest", r.lowest},
                         {"highest", r.highest},
                         {"lowestPanel", r.lowestPanel},
                         {"highestPanel", r.highestPanel},
                         {"says", host::describeReach(r, text)}});
    }
    return {{"unitPin", d.unitList}, {"units", units}};
}

Json pinJson(const host::PinInfo& p, const std::vector<host::PinInfo>& pins, float rate) {
    Json pin;
    pin["index"] = p.index;
    pin["name"] = p.name;
    pin["direction"] = directionName(p.direction);
    pin["datatype"] = datatypeName(p.datatype);
    // A pin without a default gets null, which keeps it distinct from an empty default text.
    pin["default"] = p.defaultText ? Json(*p.defaultText) : Json();
    // A list pin gets its entries and no range, even if it has one.
    if (p.isList()) {
        pin["list"] = Json::array();
        for (const host::ListEntry& e : p.entries) pin["list"].push_back({{"text", e.text}, {"value", e.value}});
    } else if (p.range) {
        pin["range"] = {{"upper", p.range->upper}, {"lower", p.range->lower}};
    }
    pin["flags"] = p.flags;
    // reachJson indexes pins with unitList unchecked, so the bounds are tested here: with 4 pins,
    // only 0 to 3 give a reach.
    if (p.delayReach && p.delayReach->unitList >= 0 && p.delayReach->unitList < static_cast<int>(pins.size()))
        pin["reach"] = reachJson(*p.delayReach, pins, rate);
    return pin;
}

}  // namespace

std::string describeSession(Session& session) {
    host::Patch& patch = session.patch();
    const patchlang::PatchDescription& d = session.description();
    Json j;
    j["rate"] = patch.sampleRate();
    j["block"] = patch.blockSize();
    j["samples"] = session.length();
    j["outputs"] = Json::array();
    for (const host::OutputRef& o : session.outputs())
        j["outputs"].push_back(o.module + ":" + patch.module(o.module).pins()[static_cast<size_t>(o.pin)].name);
    j["modules"] = Json::array();
    // The same i indexes patch.modules() and the description's modules, so both must hold the
    // modules in the same order.
    for (size_t i = 0; i < patch.modules().size(); ++i) {
        host::Instance& m = *patch.modules()[i];
        Json mj = identityJson(m.library());
        mj["name"] = m.name();
        mj["pins"] = Json::array();
        // Pushed in table order, so that a pin's index is also its place in the array, as the
        // value and wire steps below assume.
        for (const host::PinInfo& p : m.pins()) mj["pins"].push_back(pinJson(p, m.pins(), patch.sampleRate()));
        // The patch's own values, by pin index, as written in the patch.
        for (const auto& [pinName, value] : d.modules[i].pins)
            mj["pins"][static_cast<size_t>(m.pinIndex(pinName))]["value"] = value;
        j["modules"].push_back(mj);
    }
    // A target such as "osc:Pitch" splits at its first colon, so a pin name may itself hold
    // colons.
    for (const auto& [from, to] : d.wires) {
        const size_t colon = to.find(':');
        host::Instance& m = patch.module(to.substr(0, colon));
        // patch.module gives the instance but not its position, so addresses are compared to find
        // the matching entry in j["modules"].
        for (size_t i = 0; i < patch.modules().size(); ++i)
            if (patch.modules()[i].get() == &m)
                j["modules"][i]["pins"][static_cast<size_t>(m.pinIndex(to.substr(colon + 1)))]["wiredFrom"] = from;
    }
    return j.dump();
}

std::string describeLinked() {
    Json j = Json::array();
    for (const std::string& name : linkedNames()) j.push_back(identityJson(*linkedLibrary(name)));
    return j.dump();
}

}  // namespace web

#include "validate/module_rules.h"

#include <algorithm>

namespace validate {

namespace {

ModuleRules bigDelayRules() {
    ModuleRules r;
    r.allocatingPin = "Active";
    r.allocatingWhat = "the delay memory";
    return r;
}

ModuleRules multiOscRules() {
    ModuleRules r;
    r.libraryWideInputs = {"Analogue Drift Depth"};
    r.libraryWideWhat = "the drift's random state";
    return r;
}

}  // namespace

const ModuleRules& rulesFor(const host::ModuleIdentity& identity) {
    static const ModuleRules none;
    static const ModuleRules bigDelay = bigDelayRules();
    static const ModuleRules multiOsc = multiOscRules();
    if (identity.id1 == "ZR_BIGGER_174s_Delay") return bigDelay;
    if (identity.id1 == "ZR_Multi_Osc2_V2_4" || identity.id1 == "ZR_Multi_Out_Osc2_V2_8") return multiOsc;
    return none;
}

Scenario withoutDrives(Scenario s, const std::vector<host::PinInfo>& pins,
                       const std::vector<std::string>& names) {
    s.drives.erase(std::remove_if(s.drives.begin(), s.drives.end(),
                                  [&](const Drive& d) {
                                      const std::string& n = pins[static_cast<size_t>(d.pin)].name;
                                      return std::find(names.begin(), names.end(), n) != names.end();
                                  }),
                   s.drives.end());
    return s;
}

}  // namespace validate

// One pin of a module as our hosts know it: what its declaration (the version-2 pin table, or
// the version-3 description) says, and what the module declares of it beyond (its traits and
// its description).
#ifndef HOST_PIN_INFO_H
#define HOST_PIN_INFO_H

#include <optional>
#include <string>
#include <vector>

#include "frame/module_traits.h"
#include "host/delay_reach.h"
#include "host/pin_text.h"
#include "kit/se_abi.h"

namespace host {

struct PinInfo {
    int index = 0;
    std::string name;
    int direction = 0;
    int datatype = 0;
    std::optional<std::string> defaultText;
    std::optional<std::string> listText;
    int flags = 0;
    void* variable = nullptr;
    std::vector<ListEntry> entries;  // list pins
    std::optional<Range> range;      // audio pins with a range text
    // What the module declares of the pin (frame/module_traits.h); Undeclared when it does not.
    frame::PinRole role = frame::PinRole::Undeclared;
    frame::PinUnit unit = frame::PinUnit::None;
    int traitFlags = 0;
    std::string group;    // "" for none
    std::string reaches;  // what a library-wide or allocating pin reaches
    std::optional<DelayReachDeclaration> delayReach;  // a delay time's reach (host/delay_reach.h)
    std::string description;  // for a musician (kDescriptionOpcode); "" when the module has none

    bool isInput() const { return direction != SE_DIR_OUT; }
    bool isAudio() const { return datatype == SE_DT_FSAMPLE; }
    bool isList() const { return datatype == SE_DT_LIST; }
    bool isLink() const { return datatype == SE_DT_LINK; }
    bool has(frame::PinFlag flag) const { return (traitFlags & flag) != 0; }
    // The value the pin starts from: an audio pin's default in sample values (a tenth of the
    // panel value), a list pin's default list value; 0 without a default.
    float defaultValue() const;
};

}  // namespace host

#endif

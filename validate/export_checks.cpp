/*
 * Checks what a module library declares and answers, without rendering sound. The property and
 * record checks hand over memory filled with known bytes, or an address to be echoed, so that an
 * unwanted write or a wrong answer shows. The two checks of raw pin declarations drive a bare
 * record through its dispatcher, index by index until it answers 0, while checkTraits works on the
 * pin table and traits read by way of bare_host. A fault comes back as text; an empty text, or one
 * that starts with "ok:", means that the check held.
 */
#include "validate/export_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include "host/error.h"
#include "host/sample_rate.h"
#include "host/pin_roles.h"
#include "host/pin_text.h"
#include "validate/module_rules.h"

namespace validate {

namespace {

// Looks at every byte, padding included, so for a record cleared by memset it tells whether
// anything other than zero was written.
bool allZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k)
        if (b[k] != 0) return false;
    return true;
}

// Null becomes an empty text, because building a std::string from a null pointer is undefined.
// Callers that must tell the two apart test the pointer themselves.
std::string str(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

}  // namespace

std::string checkProperties(const LibraryPtr& lib) {
    SEModuleProperties rec;
    // The fill gives the two flag fields a known value, which the copy in `before` keeps;
    // comparing them after the call shows whether the module changed them.
    std::memset(&rec, 0xA5, sizeof rec);
    const SEModuleProperties before = rec;
    const int32_t r = lib->getModuleProperties()(0, &rec);
    if (r != 1) return "getModuleProperties(0) returned " + std::to_string(r) + ", not 1";
    if (rec.name == nullptr || rec.id == nullptr || rec.about == nullptr)
        return "getModuleProperties(0) left an identity text or the about text unset";
    if (str(rec.name).empty() || str(rec.id).empty()) return "an identity string is empty";
    if (rec.moduleFlags != before.moduleFlags || rec.guiFlags != before.guiFlags)
        return "getModuleProperties(0) wrote the module or GUI flags it must leave as the host gave them";
    if (rec.interfaceVersion != 2240 && rec.interfaceVersion != 2230)
        return "interface version " + std::to_string(rec.interfaceVersion) + " is neither 2240 nor 2230";
    const std::string about = str(rec.about);
    const size_t nl = about.find('\n');
    // The title needs at least one character: "Gain\nVer: 1" passes with nl = 4, a text that opens
    // with a line break does not. If nothing follows the line break, compare sees an empty rest
    // and reports a difference instead of throwing.
    if (nl == std::string::npos || nl == 0 || about.compare(nl + 1, 4, "Ver:") != 0)
        return "about text does not start with a title line and a \"Ver:\" line";
    // Only index 0 may be answered. For these others the call must return 0 and leave the record
    // as it was, so the record gets a fresh fill before each call.
    for (int32_t index : {1, 2, -1, 1000}) {
        std::memset(&rec, 0x5A, sizeof rec);
        const SEModuleProperties untouched = rec;
        const int32_t a = lib->getModuleProperties()(index, &rec);
        if (a != 0) return "getModuleProperties(" + std::to_string(index) + ") returned " + std::to_string(a);
        if (std::memcmp(&rec, &untouched, sizeof rec) != 0)
            return "getModuleProperties(" + std::to_string(index) + ") wrote into the record";
    }
    return "";
}

namespace {

// What a fresh audio record must hold: its magic, version, the reserved pointer echoed, an
// object, user 0, the three routines and a zeroed tail; the debug query's answer names where
// the process routine is kept; unknown opcodes answer 0.
std::string auditAudioRecord(SEModuleRecord* m, void* reserved) {
    if (m->magic != SE_AUDIO_MAGIC || m->version != SE_RECORD_VERSION)
        return "makeModule(0, 1) returned a record without the audio magic and version 1";
    if (m->reserved != reserved) return "the audio record does not echo the reserved pointer";
    if (m->object == nullptr || m->user != 0) return "the audio record's object is null or its user field not 0";
    if (m->dispatch == nullptr || m->process == nullptr || m->event == nullptr)
        return "the audio record lacks its dispatcher, process routine or event handler";
    if (!allZero(m->zero, sizeof m->zero)) return "the audio record's last 16 bytes are not zero";
    // The dispatcher's integer answer carries the address of a record here. Its
    // processPointerAddress must be the address of the field m->process, not the routine stored in
    // that field.
    const auto* debug = reinterpret_cast<const SEDebugAnswer*>(m->dispatch(m, SE_OP_DEBUG_QUERY, 0, 0, nullptr, 0.0f));
    if (debug == nullptr || debug->one != 1 || debug->processPointerSize != static_cast<intptr_t>(sizeof m->process) ||
        debug->processPointerAddress != reinterpret_cast<intptr_t>(&m->process) || debug->abiVersion != 0)
        return "the debug query (opcode 13) does not answer {1, pointer size, address of the process routine, 0}";
    // Opcode 1 has to stay out of this list, because it would destroy the record that the caller
    // goes on using; 13 is the debug query made above.
    for (int32_t opcode : {4, 5, 7, 9, 10, 11, 12, 14, 15, 99, -1})
        if (m->dispatch(m, opcode, 1, 1, nullptr, 1.0f) != 0)
            return "unknown opcode " + std::to_string(opcode) + " answered other than 0";
    return "";
}

// The counterpart of auditAudioRecord for the GUI record, which is asked for no process routine or
// event handler. Opcode 1 is absent from its list because checkMakeModule sends it afterwards to
// destroy the record.
std::string auditGuiRecord(SEGuiRecord* g, void* reserved) {
    if (g->magic != SE_GUI_MAGIC || g->version != SE_RECORD_VERSION)
        return "makeModule(0, 2) returned a record without the GUI magic and version 1";
    if (g->reserved != reserved || g->object == nullptr || g->user != 0 || g->dispatch == nullptr)
        return "the GUI record does not echo the reserved pointer, or lacks its object or dispatcher";
    if (!allZero(g->zero, sizeof g->zero)) return "the GUI record's last 16 bytes are not zero";
    for (int32_t opcode : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99})
        if (g->dispatch(g, opcode, 0, 0, nullptr, 0.0f) != 0)
            return "GUI opcode " + std::to_string(opcode) + " answered other than 0";
    return "";
}

}  // namespace

std::string checkMakeModule(const LibraryPtr& lib) {
    // Pairs of index and type that must be refused: the valid types 1 and 2 with an index other
    // than 0, and index 0 with types other than 1 and 2.
    const std::pair<int32_t, int32_t> refused[] = {{1, 1}, {1, 2}, {-1, 1}, {0, 3}, {0, 0}, {0, -1}, {0, 4}};
    for (auto [index, type] : refused)
        if (lib->makeModule()(index, type, &bareHost, nullptr) != nullptr)
            return "makeModule(" + std::to_string(index) + ", " + std::to_string(type) + ") did not return null";
    int marker = 0;  // its address is the reserved pointer each record must echo
    // Without a fault, twenty rounds give ten audio records closed unopened and ten closed after
    // open. Both records of a round are destroyed before the next round begins.
    for (int k = 0; k < 20; ++k) {
        auto* m = static_cast<SEModuleRecord*>(lib->makeModule()(0, 1, &bareHost, &marker));
        if (m == nullptr) return "makeModule(0, 1) returned null";
        std::string fault = auditAudioRecord(m, &marker);
        if (!fault.empty()) return fault;
        if (k % 2 == 1) {  // destroyed after open, and (even k) straight after creation
            m->dispatch(m, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
            m->dispatch(m, SE_OP_SET_BLOCK_SIZE, 0, 256, nullptr, 0.0f);
            m->dispatch(m, SE_OP_OPEN, 0, 0, nullptr, 0.0f);
        }
        // The call destroys the record, so `m` must not be used after it, whatever the answer was.
        if (m->dispatch(m, SE_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f) != 1) return "close (opcode 1) did not answer 1";
        auto* g = static_cast<SEGuiRecord*>(lib->makeModule()(0, 2, &bareHost, &marker));
        if (g == nullptr) return "makeModule(0, 2) returned null";
        fault = auditGuiRecord(g, &marker);
        if (!fault.empty()) return fault;
        if (g->dispatch(g, SE_GUI_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f) != 1)
            return "GUI opcode 1 did not answer 1";
    }
    return "";
}

namespace {

// A delay time's reach (frame::DelayReach) that hosts can hold a value to: on an audio
// setting, its unit chosen by a list input with a unit for each entry, each unit's scale
// above 0 at every rate our hosts serve, and a memory that grows with the rate.
std::string reachFault(const host::PinInfo& p, const std::vector<host::PinInfo>& pins) {
    // Dereferences p.delayReach without a test, so the caller makes sure that it is set, as
    // checkTraits does. The text returned continues a sentence that begins with the pin's number
    // and name.
    const host::DelayReachDeclaration& d = *p.delayReach;
    if (!p.isAudio() || p.role != frame::PinRole::Setting) return "declares a reach but is no audio setting";
    // The range is tested before the index is used: unitList is signed, and the cast would turn -1
    // into a huge index.
    if (d.unitList < 0 || d.unitList >= static_cast<int>(pins.size()) || !pins[static_cast<size_t>(d.unitList)].isList() ||
        !pins[static_cast<size_t>(d.unitList)].isInput())
        return "declares a reach whose unit list (pin " + std::to_string(d.unitList) + ") is no list input";
    // Goes from the list's entries to the units, so an entry without a unit is a fault, while a
    // unit that belongs to no entry is not looked at.
    for (const host::ListEntry& e : pins[static_cast<size_t>(d.unitList)].entries) {
        const auto unit = std::find_if(d.units.begin(), d.units.end(),
                                       [&](const frame::TimeUnit& u) { return u.listValue == e.value; });
        if (unit == d.units.end()) return "declares no unit for the entry '" + e.text + "' of its unit list";
        // The scale is tried at both ends of the served range of rates. Writing the test as !(x >
        // 0) also catches NaN, which compares false with everything; infinity is left to isfinite.
        for (float rate : {static_cast<float>(host::kLowestSampleRate), static_cast<float>(host::kHighestSampleRate)})
            if (!(frame::samplesPerValue(*unit, rate) > 0.0f) || !std::isfinite(frame::samplesPerValue(*unit, rate)))
                return "declares a unit for '" + e.text + "' of no positive scale at " + std::to_string(static_cast<int>(rate)) + " Hz";
    }
    if (d.memory.empty()) return "declares a reach without a memory";
    // aboveHz must rise strictly: steps at 0 and 48000 pass, 48000 twice does not. The first step
    // has no predecessor, so only its sample count is tested.
    for (size_t k = 0; k < d.memory.size(); ++k)
        if (d.memory[k].samples == 0 || (k > 0 && !(d.memory[k].aboveHz > d.memory[k - 1].aboveHz)))
            return "declares a memory whose steps are empty or out of order";
    return "";
}

}  // namespace

std::string checkTraits(const LibraryPtr& lib) {
    // moduleTraits and pinTable each make and drop a record or instance of their own, so nothing
    // has to be closed here on the early returns.
    const host::ModuleTraits traits = moduleTraits(lib);
    if (!traits.declared) return "the module declares no traits";
    // Compares by the order of the enum, so a class added before Oscillator or after Utility would
    // be refused until this test is changed.
    if (traits.moduleClass < frame::ModuleClass::Oscillator || traits.moduleClass > frame::ModuleClass::Utility)
        return "the module declares no class";
    const std::vector<host::PinInfo> pins = pinTable(lib);
    for (const host::PinInfo& p : pins) {
        const std::string fault = host::roleFault(p);
        if (!fault.empty()) return "pin " + std::to_string(p.index) + " (" + p.name + ") " + fault;
        if (p.has(frame::kAllocatingStatus) && !p.isList())
            return "pin " + std::to_string(p.index) + " (" + p.name + ") allocates at a status change but is no list";
        if (p.delayReach)
            if (const std::string f = reachFault(p, pins); !f.empty()) return "pin " + std::to_string(p.index) + " (" + p.name + ") " + f;
        // What the guide, the LV2 ports' comments and `modhost info` show a musician.
        if (p.description.find_first_not_of(" \t\n") == std::string::npos)
            return "pin " + std::to_string(p.index) + " (" + p.name + ") has no description";
    }
    // rulesFor is called for its errors alone: its result is dropped, and a host::Error becomes
    // this check's fault. Other exceptions pass through.
    try {
        (void)rulesFor(lib);
    } catch (const host::Error& e) {
        return e.what();
    }
    return "";
}

// Asks for pins from index 0 up to the first 0 answer, which gives the count. Once the record
// exists, faults are kept in `fault` and the loops are left instead of returning, so that the one
// destroyRecord near the end is reached.
std::string checkPinDeclaration(const LibraryPtr& lib) {
    SEModuleRecord* r = makeBare(lib);
    if (r == nullptr) return "makeModule(0, 1) returned null";
    r->dispatch(r, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    r->dispatch(r, SE_OP_SET_BLOCK_SIZE, 0, 64, nullptr, 0.0f);
    std::string fault;
    int count = 0;
    int outputs = 0;
    // Clears the record before each call, so that a byte other than zero is the module's doing and
    // a field left unset reads as 0 or null.
    auto declare = [&](int32_t index, SEPinProperties& p) {
        std::memset(&p, 0, sizeof p);
        return r->dispatch(r, SE_OP_PIN_PROPERTIES, index, 0, &p, 0.0f);
    };
    for (int32_t i = 0; i < 4096 && fault.empty(); ++i) {
        SEPinProperties p;
        if (declare(i, p) == 0) {
            // A refusal must leave the record untouched. Refusing index 5 first means that pins 0
            // to 4 exist and the count is 5.
            if (!allZero(&p, sizeof p)) fault = "declaration of index " + std::to_string(i) + " returned false but wrote the record";
            count = i;
            break;
        }
        const std::string where = "pin " + std::to_string(i) + " (" + str(p.name) + ")";
        // One chain of tests, so the first mismatch is the one reported. A pin with the parameter
        // direction may go without a name; the other two directions may not.
        if (p.direction != SE_DIR_IN && p.direction != SE_DIR_OUT && p.direction != SE_DIR_PARAMETER)
            fault = where + ": direction code " + std::to_string(p.direction);
        else if (p.datatype != SE_DT_LIST && p.datatype != SE_DT_FSAMPLE && p.datatype != SE_DT_LINK)
            fault = where + ": datatype code " + std::to_string(p.datatype);
        else if (p.variableAddress == nullptr)
            fault = where + ": no bound member";
        else if (p.name == nullptr && p.direction != SE_DIR_PARAMETER)
            fault = where + ": no name";
        else if (p.flags != 0 && p.flags != SE_PIN_FLAG_512)
            fault = where + ": flags " + std::to_string(p.flags);
        // Both records start out cleared, so equal answers are equal byte for byte. The pointers
        // are compared, not the texts behind them: a text built at a new address for each call
        // counts as a difference.
        SEPinProperties again;
        declare(i, again);
        if (fault.empty() && std::memcmp(&p, &again, sizeof p) != 0)
            fault = where + ": a second declaration answered differently";
        if (p.direction == SE_DIR_OUT && (p.datatype == SE_DT_FSAMPLE || p.datatype == SE_DT_LINK)) ++outputs;
        // 4095 is the last index tried, so an answer here means that no end was found. Without
        // this fault `count` would still be 0 and the loop below would ask for the wrong indices.
        if (i == 4095) fault = "pin declaration answers true for 4096 indices";
    }
    // Contiguous: nothing past the first false, nor below 0.
    for (int32_t i : {count + 1, count + 2, count + 7, count + 64, count + 1000, -1, -2}) {
        // With a count of 5 the loop asks for 6, 7, 12, 69, 1005, -1 and -2; index 5 itself has
        // already been refused above.
        if (!fault.empty()) break;
        SEPinProperties p;
        if (declare(i, p) != 0 || !allZero(&p, sizeof p))
            fault = "pin declaration answers or writes for index " + std::to_string(i) +
                    " although index " + std::to_string(count) + " ended the table";
    }
    // Only audio and link outputs were counted, so a module whose sole outputs are lists fails
    // here.
    if (fault.empty() && outputs == 0) fault = "no output pin (audio or link)";
    destroyRecord(r);
    if (!fault.empty()) return fault;
    return "ok: " + std::to_string(count) + " pins";
}

std::string checkTexts(const LibraryPtr& lib) {
    SEModuleRecord* r = makeBare(lib);
    if (r == nullptr) return "makeModule(0, 1) returned null";
    // The copies hold the module's text pointers, not the texts, so the record stays alive until
    // the last text has been read.
    std::vector<SEPinProperties> raw;
    for (int32_t i = 0; i < 4096; ++i) {
        SEPinProperties p;
        std::memset(&p, 0, sizeof p);
        if (r->dispatch(r, SE_OP_PIN_PROPERTIES, i, 0, &p, 0.0f) == 0) break;
        raw.push_back(p);
    }
    std::string fault;
    for (size_t i = 0; i < raw.size() && fault.empty(); ++i) {
        const SEPinProperties& p = raw[i];
        const std::string where = "pin " + std::to_string(i) + " (" + str(p.name) + ")";
        const std::string def = str(p.defaultValue), list = str(p.listOrRange);
        if (p.datatype == SE_DT_LIST) {
            std::vector<host::ListEntry> entries;
            try {
                entries = host::parseListText(list);
            } catch (const host::Error& e) {
                // Leaves the loop over the pins instead of returning, so that the record is still
                // destroyed.
                fault = where + ": list text \"" + list + "\": " + e.what();
                break;
            }
            if (entries.empty()) fault = where + ": empty list";
            for (const auto& e : entries)
                if (e.text.empty() || e.text.front() == ' ' || e.text.back() == ' ')
                    fault = where + ": list entry \"" + e.text + "\" is empty or has spaces around it";
            // A list may go without a default, but one that is given must equal an entry's value:
            // with entries 0, 1 and 2, "1" passes and "3" fails. A default that is no number
            // leaves `v` empty and so matches nothing.
            if (fault.empty() && p.defaultValue != nullptr) {
                auto v = host::parseNumber(def);
                bool found = false;
                for (const auto& e : entries) found = found || (v && *v == e.value);
                if (!found) fault = where + ": default \"" + def + "\" is no value of the list \"" + list + "\"";
            }
        } else if (p.datatype == SE_DT_FSAMPLE) {
            // Stays empty when there is no default, which lets the range test below pass over it.
            std::optional<double> d;
            if (!def.empty()) {  // an empty default text counts as none
                d = host::parseNumber(def);
                if (!d || !std::isfinite(*d)) fault = where + ": default \"" + def + "\" is not a number";
            }
            if (fault.empty() && p.listOrRange != nullptr) {
                std::vector<double> v;
                std::stringstream s(list);
                std::string item;
                // Reading ends at the first item that is no number, and the size test then reports
                // it: "10,0,10,x" leaves three values.
                while (std::getline(s, item, ',')) {
                    auto x = host::parseNumber(item);
                    if (!x) break;
                    v.push_back(*x);
                }
                // The size comes first because the other comparisons index v[0] to v[3].
                // "10,0,10,0" passes, "0,10,0,10" fails because the upper bound must come first.
                // Both bounds belong to the range, so a default of 10 is accepted.
                if (v.size() != 4 || v[0] != v[2] || v[1] != v[3] || !(v[0] > v[1]))
                    fault = where + ": range \"" + list + "\" is not \"upper,lower,upper,lower\"";
                else if (d && (*d > v[0] || *d < v[1]))
                    fault = where + ": default " + def + " lies outside its range " + list;
            }
        }
    }
    destroyRecord(r);
    return fault;
}

}  // namespace validate

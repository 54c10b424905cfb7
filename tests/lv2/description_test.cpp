// The port rule and the description texts on pin tables made for the case, with the traits
// each pin declares: the edges the seven modules do not reach (their own ports are listed in
// port_symbols.txt and read back through lv2info).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frame/module_traits.h"
#include "host/error.h"
#include "host/delay_reach.h"
#include "lv2/description.h"
#include "lv2/port_layout.h"

namespace {

using namespace frame;

host::PinInfo pin(int index, std::string name, int direction, int datatype, PinTraits traits,
                  const char* def = nullptr, const char* list = nullptr) {
    host::PinInfo p;
    p.role = static_cast<PinRole>(traits.role);
    p.unit = static_cast<PinUnit>(traits.unit);
    p.traitFlags = traits.flags;
    if (traits.group != nullptr) p.group = traits.group;
    if (traits.delayReach != nullptr) p.delayReach = host::copyDeclaration(*traits.delayReach);
    p.index = index;
    p.name = std::move(name);
    p.direction = direction;
    p.datatype = datatype;
    if (def != nullptr) p.defaultText = def;
    if (list != nullptr) {
        p.listText = list;
        if (p.isList()) p.entries = host::parseListText(list);
        if (p.isAudio()) p.range = host::parseRangeText(list);
    }
    return p;
}

TEST(PortRule, Symbols) {
    EXPECT_EQ(bridge::symbolFor("Level: 10=100%"), "level_10_100");
    EXPECT_EQ(bridge::symbolFor("# Active Waves"), "active_waves");
    EXPECT_EQ(bridge::symbolFor("Remove Root>Limit? Wave2+"), "remove_root_limit_wave2");
    EXPECT_EQ(bridge::symbolFor("2nd Gain"), "_2nd_gain");   // a symbol never starts with a digit
    EXPECT_EQ(bridge::symbolFor("***"), "pin");
    EXPECT_EQ(bridge::symbolFor("Gr\xc3\xb6\xc3\x9f" "e"), "gr_e");  // non-ASCII letters are separators
    EXPECT_EQ(bridge::labelOf("\t\t\t\t\t10"), "10");
    EXPECT_EQ(bridge::labelOf("256\t\t\t\t\t"), "256");
    EXPECT_EQ(bridge::labelOf("Soft\t\tRamp"), "Soft Ramp");
}

TEST(PortRule, WhatEachPinBecomes) {
    const std::vector<host::PinInfo> pins = {
        pin(0, "Signal", SE_DIR_IN, SE_DT_FSAMPLE, mainInput(), "0"),
        pin(1, "Drive", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Volt), "12", "5,-5,5,-5"),  // default outside: widened
        pin(2, "Clock", SE_DIR_IN, SE_DT_FSAMPLE, sideChain()),
        pin(3, "Out", SE_DIR_OUT, SE_DT_FSAMPLE, output()),
        pin(4, "Mode", SE_DIR_IN, SE_DT_LIST, listSetting(), "7", "A=2,B=9,C"),  // default beyond the last: held
        pin(5, "Hidden", SE_DIR_PARAMETER, SE_DT_FSAMPLE, noPort(), "1"),
        pin(6, "ZR_Osc_Link", SE_DIR_IN, SE_DT_LINK, noPort()),
        pin(7, "In", SE_DIR_IN, SE_DT_FSAMPLE, sideChain()),  // named as a main input, declared a side chain
    };
    const bridge::Layout l = bridge::layoutOf(pins);
    std::vector<std::string> symbols;
    for (const auto& p : l.ports) symbols.push_back(p.symbol);
    EXPECT_EQ(symbols, (std::vector<std::string>{"signal", "drive", "drive_mod", "clock", "out", "mode", "in"}));
    EXPECT_FALSE(l.ports[0].sideChain);
    EXPECT_TRUE(l.ports[2].sideChain && l.ports[3].sideChain && l.ports[6].sideChain);
    EXPECT_EQ(l.ports[1].minimum, -5.0);
    EXPECT_EQ(l.ports[1].maximum, 12.0);
    EXPECT_EQ(l.ports[1].defaultValue, 12.0);
    EXPECT_TRUE(l.ports[5].enumeration);
    EXPECT_EQ(l.ports[5].minimum, 2.0);
    EXPECT_EQ(l.ports[5].maximum, 10.0);
    EXPECT_EQ(l.ports[5].defaultValue, 7.0);
    ASSERT_EQ(l.inputs.size(), 5u);  // no route for the parameter or the link
    EXPECT_TRUE(l.hasMainInput);
    host::ModuleTraits traits;
    traits.moduleClass = ModuleClass::Utility;
    EXPECT_EQ(bridge::pluginClassOf(traits, l), "lv2:Plugin");
    traits.moduleClass = ModuleClass::Delay;
    EXPECT_EQ(bridge::pluginClassOf(traits, l), "lv2:DelayPlugin");
    traits.moduleClass = ModuleClass::Undeclared;
    EXPECT_THROW(bridge::pluginClassOf(traits, l), host::Error);
}

// Every pin must declare a role its kind can take; one main input at most.
TEST(PortRule, APinWithoutAFittingRoleIsRefused) {
    const host::PinInfo out = pin(0, "Out", SE_DIR_OUT, SE_DT_FSAMPLE, output());
    const struct {
        host::PinInfo pin;
        const char* why;
    } cases[] = {
        {pin(1, "Gain", SE_DIR_IN, SE_DT_FSAMPLE, PinTraits{}), "declares no role"},
        {pin(1, "Mode", SE_DIR_IN, SE_DT_LIST, sideChain(), "0", "A,B"), "a list as a signal"},
        {pin(1, "Link", SE_DIR_OUT, SE_DT_LINK, output()), "a link as an audio output"},
        {pin(1, "Gain", SE_DIR_OUT, SE_DT_FSAMPLE, setting(PinUnit::Volt)), "an output as a setting"},
    };
    for (const auto& c : cases) EXPECT_THROW(bridge::layoutOf({out, c.pin}), host::Error) << c.why;
    EXPECT_THROW(bridge::layoutOf({out, pin(1, "A", SE_DIR_IN, SE_DT_FSAMPLE, mainInput()),
                                   pin(2, "B", SE_DIR_IN, SE_DT_FSAMPLE, mainInput())}),
                 host::Error);
}

// A delay time counted in seconds, milliseconds or samples as a mode list says, into a
// memory by rate: one control for the longest delay the module reaches in any unit at any
// rate (samples of the largest memory), on a logarithmic scale that the description starts
// above 0 (0 itself still counts), an output showing the value the module takes, and the
// rule in both ports' comments. A time declared without a reach keeps the pin's range.
constexpr TimeUnit kUnits[] = {{0, 10.0, 0.0}, {1, 0.01, 0.0}, {2, 0.0, 10.0}};
constexpr MemoryStep kMemory[] = {{0.0, 1u << 23}, {48000.0, 1u << 24}, {96000.0, 1u << 25}, {192000.0, 1u << 26}};
constexpr DelayReach kReach{2, kUnits, 3, kMemory, 4};

TEST(PortRule, ADelayTimeReachesTheLongestDelayTheModuleHolds) {
    const host::PinInfo time = pin(0, "Delay_Time", SE_DIR_IN, SE_DT_FSAMPLE, delayTime(&kReach, kTimeInEveryMode),
                                   "1.000", "174,0,174,0");
    const host::PinInfo plainTime = pin(0, "Delay_Time", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::None), "1.000", "174,0,174,0");
    const host::PinInfo out = pin(1, "Dly_Out", SE_DIR_OUT, SE_DT_FSAMPLE, output());
    const host::PinInfo modes =
        pin(2, "Time Mode", SE_DIR_IN, SE_DT_LIST, listSetting(), "0", "Time(s),Time(ms),Samples");
    const bridge::Layout wide = bridge::layoutOf({time, out, modes});
    const bridge::Port& control = wide.ports[0];
    EXPECT_EQ(control.maximum, 67108860.0);  // the float below 2^26 - 1 samples, x 10
    EXPECT_EQ(control.minimum, 0.0);
    EXPECT_EQ(control.logarithmicFrom, 0.001);
    const bridge::Route& route = wide.inputs[0];
    ASSERT_EQ(route.unitRoute, 1);
    EXPECT_EQ(wide.inputs[1].pin, 2);
    ASSERT_GE(route.usedPort, 0);
    const bridge::Port& used = wide.ports[static_cast<size_t>(route.usedPort)];
    EXPECT_EQ(used.symbol, "delay_time_used");
    EXPECT_EQ(used.type, bridge::PortType::ControlOut);
    EXPECT_EQ(used.maximum, control.maximum);
    EXPECT_EQ(route.usedPort, static_cast<int>(wide.ports.size()) - 1);  // last: no other port moves
    const bridge::Port plain = bridge::layoutOf({plainTime, out, modes}).ports[0];
    EXPECT_EQ(plain.maximum, 174.0);
    EXPECT_FALSE(plain.logarithmicFrom);
    // A reach whose unit no list input chooses is refused.
    EXPECT_THROW(bridge::layoutOf({time, out}), host::Error);

    bridge::PluginDescription d;
    d.deliverable = "delay";
    d.identity.id1 = "Delay";
    d.identity.about = "Ver:1.00";
    d.traits.moduleClass = ModuleClass::Delay;
    d.pins = {time, out, modes};
    d.layout = bridge::layoutOf(d.pins);
    const std::string ttl = bridge::pluginTurtle(d);
    EXPECT_NE(ttl.find("lv2:portProperty pprops:logarithmic ;\n        lv2:default 1.0 ;\n        "
                       "lv2:minimum 0.001 ;\n        lv2:maximum 67108860.0"),
              std::string::npos)
        << ttl;
    EXPECT_NE(ttl.find("a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index 4 ;\n        lv2:symbol \"delay_time_used\""),
              std::string::npos)
        << ttl;
    EXPECT_NE(ttl.find("at 48000 Hz: Time(s) 0 to 174.76263, Time(ms) 0 to 174762.64, Samples 0 to 8388607)"),
              std::string::npos)
        << ttl;
}

TEST(PortRule, TwoPinsOneSymbolIsRefused) {
    const std::vector<host::PinInfo> pins = {pin(0, "Gain", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Volt)),
                                             pin(1, "Gain Mod", SE_DIR_IN, SE_DT_LIST, listSetting(), "0", "A")};
    EXPECT_THROW(bridge::layoutOf(pins), host::Error);  // "gain_mod" twice
}

// A setting declared the keyboard's pitch makes an instrument: the keyboard's ports come after
// the pins' ports; what each pin declares becomes what hosts show.
TEST(PortRule, InstrumentsAndWhatHostsShow) {
    const std::vector<host::PinInfo> pins = {
        pin(0, "Root Pitch", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Volt, kKeyboardPitch), "5"),
        pin(1, "Pitch Ref", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Volt), "5"),
        pin(2, "Out", SE_DIR_OUT, SE_DT_FSAMPLE, output("Wave 1")),
        pin(3, "Pitch Mode", SE_DIR_IN, SE_DT_LIST, listSetting(kKeyboardPitchMode), "0", "Oct,Khz,Hz"),
        pin(4, "Active", SE_DIR_IN, SE_DT_LIST, listSetting(kBypass), "0", "On=1,Off=0"),  // a switch in any order and case
        pin(5, "Tone 1", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Volt, 0, "Wave 2")),
        pin(6, "Tone 2", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Volt, 0, "Wave 1")),
        pin(7, "Hold", SE_DIR_IN, SE_DT_LIST, listSetting(), "0", "OFF,ON,AUTO"),  // three entries: no switch
        pin(8, "Limit", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Hertz), "100", "100,10,22050,10"),
        pin(9, "Fade", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Second)),
        pin(10, "Wet", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::TensOfPercent)),
        pin(11, "Step Time", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::None)),
        pin(12, "Retrigger", SE_DIR_IN, SE_DT_LIST, listSetting(kWiredOnly), "0", "OFF,ON"),
    };
    const bridge::Layout l = bridge::layoutOf(pins);
    auto port = [&](const std::string& symbol) -> const bridge::Port& {
        for (const bridge::Port& p : l.ports)
            if (p.symbol == symbol) return p;
        throw std::runtime_error("no port " + symbol);
    };
    ASSERT_TRUE(l.instrument.present());
    EXPECT_EQ(l.inputs[static_cast<size_t>(l.instrument.pitchRoute)].pin, 0);
    EXPECT_EQ(l.inputs[static_cast<size_t>(l.instrument.modeRoute)].pin, 3);
    std::vector<std::string> tail;
    for (size_t k = l.ports.size() - 4; k < l.ports.size(); ++k) tail.push_back(l.ports[k].symbol);
    EXPECT_EQ(tail, (std::vector<std::string>{"midi_in", "gate", "bend_range", "midi_channel"}));
    EXPECT_EQ(port("midi_in").type, bridge::PortType::MidiIn);
    host::ModuleTraits oscillator;
    oscillator.moduleClass = ModuleClass::Oscillator;
    EXPECT_EQ(bridge::pluginClassOf(oscillator, l), "lv2:InstrumentPlugin");
    EXPECT_TRUE(port("active").toggled && port("active").enables);
    EXPECT_TRUE(port("gate").toggled && !port("gate").enables);
    EXPECT_FALSE(port("hold").toggled);
    EXPECT_TRUE(port("retrigger").notOnGUI && !port("active").notOnGUI);
    EXPECT_EQ(port("root_pitch").unit, bridge::Unit::Volt);
    EXPECT_EQ(port("limit").unit, bridge::Unit::Hertz);
    EXPECT_EQ(port("fade").unit, bridge::Unit::Second);
    EXPECT_EQ(port("wet").unit, bridge::Unit::TensOfPercent);
    EXPECT_EQ(port("step_time").unit, bridge::Unit::None);
    EXPECT_EQ(port("pitch_mode").unit, bridge::Unit::None);
    EXPECT_EQ(port("bend_range").unit, bridge::Unit::Semitone);
    // Groups are numbered as they first appear; a "_mod" port is in its control's.
    ASSERT_EQ(l.groups.size(), 2u);
    EXPECT_EQ(l.groups[0].label, "Wave 1");
    EXPECT_EQ(l.groups[0].symbol, "wave_1");
    EXPECT_EQ(port("out").group, 0);
    EXPECT_EQ(port("tone_1").group, 1);
    EXPECT_EQ(port("tone_2_mod").group, 0);
    EXPECT_EQ(port("hold").group, -1);

    // Without the keyboard's pitch the same pins make no instrument.
    std::vector<host::PinInfo> plain = pins;
    plain[0].traitFlags = 0;
    plain[4].traitFlags = 0;
    const bridge::Layout e = bridge::layoutOf(plain);
    EXPECT_FALSE(e.instrument.present());
    EXPECT_EQ(e.ports.size(), l.ports.size() - 4);
    EXPECT_EQ(bridge::pluginClassOf(oscillator, e), "lv2:OscillatorPlugin");
    // A bypass must be a switch.
    plain[7].traitFlags = kBypass;
    EXPECT_THROW(bridge::layoutOf(plain), host::Error);
}

// An effect whose output holds its echoes alone gets a dry level last; a switch declared ON in a
// plug-in starts ON; levels are labelled in percent at each 10 %.
TEST(PortRule, WhatMakesAnEffectAnInsert) {
    const std::vector<host::PinInfo> pins = {
        pin(0, "In", SE_DIR_IN, SE_DT_FSAMPLE, mainInput()),
        pin(1, "Feedback", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::TensOfPercent), "0", "5,-5,5,-5"),
        pin(2, "Active", SE_DIR_IN, SE_DT_LIST, listSetting(kOnInPlugin), "0", "OFF,ON"),
        pin(3, "Echoes", SE_DIR_OUT, SE_DT_FSAMPLE, output(nullptr, kWetOutput)),
        pin(4, "Through", SE_DIR_OUT, SE_DT_FSAMPLE, output()),
        pin(5, "Ratio", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Ratio), "2"),
    };
    const bridge::Layout l = bridge::layoutOf(pins);
    const bridge::Port& dry = l.ports.back();
    ASSERT_TRUE(l.insert.present());
    EXPECT_EQ(l.insert.dryPort, static_cast<int>(dry.index));
    EXPECT_EQ(dry.symbol, "dry_level");
    EXPECT_EQ(dry.type, bridge::PortType::Control);
    EXPECT_EQ(dry.defaultValue, 10.0);
    EXPECT_EQ(dry.minimum, 0.0);
    EXPECT_EQ(dry.maximum, 10.0);
    EXPECT_EQ(dry.unit, bridge::Unit::TensOfPercent);
    EXPECT_EQ(l.ports[static_cast<size_t>(l.insert.mainInput)].symbol, "in");
    ASSERT_EQ(l.insert.wet.size(), 1u);
    EXPECT_EQ(l.ports[static_cast<size_t>(l.insert.wet[0])].symbol, "echoes");
    auto port = [&](const std::string& symbol) -> const bridge::Port& {
        for (const bridge::Port& p : l.ports)
            if (p.symbol == symbol) return p;
        throw std::runtime_error("no port " + symbol);
    };
    EXPECT_EQ(port("active").defaultValue, 1.0);
    EXPECT_TRUE(port("active").toggled);
    EXPECT_EQ(port("ratio").unit, bridge::Unit::Ratio);
    // Percent labels at each whole panel unit of the range, the values still panel units.
    const std::vector<host::ListEntry>& points = port("feedback").scalePoints;
    ASSERT_EQ(points.size(), 11u);
    EXPECT_EQ(points.front().text, "-50 %");
    EXPECT_EQ(points.front().value, -5);
    EXPECT_EQ(points[5].text, "0 %");
    EXPECT_EQ(dry.scalePoints.back().text, "100 %");
    EXPECT_EQ(dry.scalePoints.back().value, 10);
    EXPECT_TRUE(port("ratio").scalePoints.empty());

    // Written so: the switch's default, the labels, the dry level last.
    bridge::PluginDescription d;
    d.deliverable = "echo";
    d.name = "ZR Echo";
    d.identity.id1 = "ZR_Echo_V2";
    d.identity.about = "Echo\nVer:1.0";
    d.traits.moduleClass = ModuleClass::Delay;
    d.pins = pins;
    d.layout = l;
    const std::string ttl = bridge::pluginTurtle(d);
    EXPECT_NE(ttl.find("doap:name \"ZR Echo\""), std::string::npos) << ttl;
    EXPECT_NE(ttl.find("lv2:scalePoint [ rdfs:label \"-50 %\" ; rdf:value -5.0 ]"), std::string::npos) << ttl;
    EXPECT_NE(ttl.find("lv2:symbol \"dry_level\" ;\n        lv2:name \"Dry Level\" ;\n        lv2:default 10.0"),
              std::string::npos)
        << ttl;
    EXPECT_NE(ttl.find("units:unit units:coef"), std::string::npos) << ttl;
    d.name.clear();  // a plug-in without a name of its own: the module's identity
    EXPECT_NE(bridge::pluginTurtle(d).find("doap:name \"ZR_Echo_V2\""), std::string::npos);

    // Without a wet-only output: no dry level.
    std::vector<host::PinInfo> plain = pins;
    plain[3].traitFlags = 0;
    EXPECT_FALSE(bridge::layoutOf(plain).insert.present());
    EXPECT_EQ(bridge::layoutOf(plain).ports.size(), l.ports.size() - 1);
    // A wet-only output wants a main input to add; a switch that starts ON must be one.
    std::vector<host::PinInfo> noInput = pins;
    noInput[0] = pin(0, "In", SE_DIR_IN, SE_DT_FSAMPLE, sideChain());
    EXPECT_THROW(bridge::layoutOf(noInput), host::Error);
    std::vector<host::PinInfo> noSwitch = pins;
    noSwitch[2] = pin(2, "Active", SE_DIR_IN, SE_DT_LIST, listSetting(kOnInPlugin), "0", "OFF,ON,AUTO");
    EXPECT_THROW(bridge::layoutOf(noSwitch), host::Error);
}

TEST(Description, VersionsAndTexts) {
    EXPECT_EQ(bridge::versionOf("Title\nVer:2.90 by ZR").micro, 90);
    EXPECT_EQ(bridge::versionOf("Ver:3.01").minor, 3);
    EXPECT_EQ(bridge::versionOf("Ver:3.01").micro, 1);
    EXPECT_THROW(bridge::versionOf("Version 2"), host::Error);
    EXPECT_THROW(bridge::versionOf("Ver:2."), host::Error);
    EXPECT_EQ(bridge::turtleString("a \"b\"\\\n\tc"), "\"a \\\"b\\\"\\\\\\n\\tc\"");
    EXPECT_EQ(bridge::turtleNumber(20000), "20000.0");
    EXPECT_EQ(bridge::turtleNumber(0.1), "0.1");
    EXPECT_EQ(bridge::turtleNumber(-10), "-10.0");
    EXPECT_EQ(bridge::pluginUri("vol_add"), "urn:zr-modules:vol_add");
}

// Each port says what its pin's description says; a modulation input first says what it adds,
// and a port of no pin (the keyboard's) or a pin without a description has no comment.
TEST(Description, PortCommentsComeFromThePinsDescriptions) {
    bridge::PluginDescription plugin;
    plugin.deliverable = "sketch";
    plugin.identity.id1 = "Sketch";
    plugin.identity.about = "Sketch\nVer:1.00";
    plugin.traits.moduleClass = ModuleClass::Oscillator;
    plugin.pins = {pin(0, "Pitch", SE_DIR_IN, SE_DT_FSAMPLE, setting(PinUnit::Volt, kKeyboardPitch), "5"),
                   pin(1, "Out", SE_DIR_OUT, SE_DT_FSAMPLE, output()),
                   pin(2, "Shape", SE_DIR_IN, SE_DT_LIST, listSetting(), "0", "Soft,\"Hard\"")};
    plugin.pins[0].description = "5 V is 440 Hz.";
    plugin.pins[2].description = "Soft or \"Hard\".";
    plugin.layout = bridge::layoutOf(plugin.pins);
    const std::string turtle = bridge::pluginTurtle(plugin);
    auto commentOf = [&](const std::string& symbol) -> std::string {
        const size_t at = turtle.find("lv2:symbol \"" + symbol + "\"");
        if (at == std::string::npos) return "no port";
        const size_t end = turtle.find("\n    ]", at);
        const size_t comment = turtle.find("rdfs:comment ", at);
        if (comment == std::string::npos || comment > end) return "";
        return turtle.substr(comment + 13, turtle.find(" ;\n", comment) - comment - 13);
    };
    EXPECT_EQ(commentOf("pitch"), "\"5 V is 440 Hz.\"");
    EXPECT_EQ(commentOf("pitch_mod"),
              "\"Modulates Pitch: its samples add to the control's value (a sample of 1.0 adds 10). 5 V is 440 Hz.\"");
    EXPECT_EQ(commentOf("shape"), "\"Soft or \\\"Hard\\\".\"");
    EXPECT_EQ(commentOf("out"), "");
    EXPECT_EQ(commentOf("gate"), "");
}

}  // namespace

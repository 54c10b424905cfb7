// The port rule and the description texts on pin tables made for the case: the edges the
// seven modules do not reach (their own ports are listed in port_symbols.txt and read back
// through lv2info).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/sample_rate.h"
#include "lv2/description.h"
#include "lv2/port_layout.h"

namespace {

host::PinInfo pin(int index, std::string name, int direction, int datatype, const char* def = nullptr,
                  const char* list = nullptr) {
    host::PinInfo p;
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
        pin(0, "In", SE_DIR_IN, SE_DT_FSAMPLE, "0"),
        pin(1, "Drive", SE_DIR_IN, SE_DT_FSAMPLE, "12", "5,-5,5,-5"),  // default outside: widened
        pin(2, "Sync", SE_DIR_IN, SE_DT_FSAMPLE),
        pin(3, "Out", SE_DIR_OUT, SE_DT_FSAMPLE),
        pin(4, "Mode", SE_DIR_IN, SE_DT_LIST, "7", "A=2,B=9,C"),   // default beyond the last: held
        pin(5, "Hidden", SE_DIR_PARAMETER, SE_DT_FSAMPLE, "1"),
        pin(6, "ZR_Osc_Link", SE_DIR_IN, SE_DT_LINK),
        pin(7, "Audio_In", SE_DIR_IN, SE_DT_FSAMPLE),              // a second main name: a side chain
    };
    const bridge::Layout l = bridge::layoutOf(pins);
    std::vector<std::string> symbols;
    for (const auto& p : l.ports) symbols.push_back(p.symbol);
    EXPECT_EQ(symbols, (std::vector<std::string>{"in", "drive", "drive_mod", "sync", "out", "mode", "audio_in"}));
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
    EXPECT_EQ(bridge::pluginClassOf(pins, l), "lv2:Plugin");
}

// A delay time counted in seconds, milliseconds or samples as a Time Mode list says: one
// control for the longest delay of every mode, 174 s at the bridge's top rate in samples, on a
// logarithmic scale that the description starts above 0; 0 itself still counts. Without such
// a list the pin's range stays.
TEST(PortRule, ADelayTimeCountedInSamplesTooReachesTheLongestDelay) {
    const host::PinInfo time = pin(0, "Delay_Time", SE_DIR_IN, SE_DT_FSAMPLE, "1.000", "174,0,174,0");
    const host::PinInfo out = pin(1, "Dly_Out", SE_DIR_OUT, SE_DT_FSAMPLE);
    const host::PinInfo modes = pin(2, "Time Mode", SE_DIR_IN, SE_DT_LIST, "0", "Time(s),Time(ms),Samples");
    const bridge::Port wide = bridge::layoutOf({time, out, modes}).ports[0];
    EXPECT_EQ(wide.maximum, 174.0 * host::kHighestSampleRate);
    EXPECT_EQ(wide.minimum, 0.0);
    EXPECT_EQ(wide.logarithmicFrom, 0.001);
    const bridge::Port plain = bridge::layoutOf({time, out}).ports[0];
    EXPECT_EQ(plain.maximum, 174.0);
    EXPECT_FALSE(plain.logarithmicFrom);

    bridge::PluginDescription d;
    d.deliverable = "delay";
    d.identity.id1 = "Delay";
    d.identity.about = "Ver:1.00";
    d.pins = {time, out, modes};
    d.layout = bridge::layoutOf(d.pins);
    const std::string ttl = bridge::pluginTurtle(d);
    EXPECT_NE(ttl.find("lv2:portProperty pprops:logarithmic ;\n        lv2:default 1.0 ;\n        "
                       "lv2:minimum 0.001 ;\n        lv2:maximum 66816000.0"),
              std::string::npos)
        << ttl;
}

TEST(PortRule, TwoPinsOneSymbolIsRefused) {
    const std::vector<host::PinInfo> pins = {pin(0, "Gain", SE_DIR_IN, SE_DT_FSAMPLE),
                                             pin(1, "Gain Mod", SE_DIR_IN, SE_DT_LIST, "0", "A")};
    EXPECT_THROW(bridge::layoutOf(pins), host::Error);  // "gain_mod" twice
}

// An oscillator (no main input, a "Pitch" setting) is an instrument: the keyboard's ports come
// after the pins' ports, its Active is the bypass switch; with a main input the same pins make
// an effect, whose Active is no bypass.
TEST(PortRule, InstrumentsAndWhatHostsShow) {
    const std::vector<host::PinInfo> pins = {
        pin(0, "Root Pitch", SE_DIR_IN, SE_DT_FSAMPLE, "5"),
        pin(1, "Pitch Ref", SE_DIR_IN, SE_DT_FSAMPLE, "5"),                  // not the first: no note
        pin(2, "Out", SE_DIR_OUT, SE_DT_FSAMPLE),
        pin(3, "Pitch Mode", SE_DIR_IN, SE_DT_LIST, "0", "Oct,Khz,Hz"),
        pin(4, "Active", SE_DIR_IN, SE_DT_LIST, "0", "On=1,Off=0"),           // a switch in any order and case
        pin(5, "Tone 1", SE_DIR_IN, SE_DT_FSAMPLE),
        pin(6, "Tone 2", SE_DIR_IN, SE_DT_FSAMPLE),
        pin(7, "Hold", SE_DIR_IN, SE_DT_LIST, "0", "OFF,ON,AUTO"),            // three entries: no switch
        pin(8, "Limit (Hz)", SE_DIR_IN, SE_DT_FSAMPLE, "100", "100,10,22050,10"),
        pin(9, "Fade Time(s)", SE_DIR_IN, SE_DT_FSAMPLE),
        pin(10, "Wet: 10=100%", SE_DIR_IN, SE_DT_FSAMPLE),
        pin(11, "Step Time", SE_DIR_IN, SE_DT_FSAMPLE),                        // its unit follows a mode
        pin(12, "Midi_to_CV:Retrigger", SE_DIR_IN, SE_DT_LIST, "0", "OFF,ON"),
        pin(13, "Shape 3", SE_DIR_IN, SE_DT_FSAMPLE),                          // one number alone: no group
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
    EXPECT_EQ(bridge::pluginClassOf(pins, l), "lv2:InstrumentPlugin");
    EXPECT_TRUE(port("active").toggled && port("active").enables);
    EXPECT_TRUE(port("gate").toggled && !port("gate").enables);
    EXPECT_FALSE(port("hold").toggled);
    EXPECT_TRUE(port("midi_to_cv_retrigger").notOnGUI && !port("active").notOnGUI);
    EXPECT_EQ(port("root_pitch").unit, bridge::Unit::Volt);
    EXPECT_EQ(port("limit_hz").unit, bridge::Unit::Hertz);
    EXPECT_EQ(port("fade_time_s").unit, bridge::Unit::Second);
    EXPECT_EQ(port("wet_10_100").unit, bridge::Unit::TensOfPercent);
    EXPECT_EQ(port("step_time").unit, bridge::Unit::None);
    EXPECT_EQ(port("pitch_mode").unit, bridge::Unit::None);
    EXPECT_EQ(port("bend_range").unit, bridge::Unit::Semitone);
    ASSERT_EQ(l.groups.size(), 1u);
    EXPECT_EQ(l.groups[0].label, "Tones");
    EXPECT_EQ(port("tone_2").group, 0);
    EXPECT_EQ(port("tone_2_mod").group, 0);
    EXPECT_EQ(port("shape_3").group, -1);

    std::vector<host::PinInfo> effect = pins;
    effect.push_back(pin(14, "In", SE_DIR_IN, SE_DT_FSAMPLE));
    const bridge::Layout e = bridge::layoutOf(effect);
    EXPECT_FALSE(e.instrument.present());
    EXPECT_EQ(e.ports.size(), l.ports.size() - 4 + 1);
    EXPECT_FALSE(e.ports[static_cast<size_t>(e.inputs[3].control)].enables);  // Active
}

// Several numbered bases: the pins of one number form the wave's group.
TEST(PortRule, WavesGroupByNumber) {
    const std::vector<host::PinInfo> pins = {
        pin(0, "Out 1", SE_DIR_OUT, SE_DT_FSAMPLE), pin(1, "Out 2", SE_DIR_OUT, SE_DT_FSAMPLE),
        pin(2, "Level 1", SE_DIR_IN, SE_DT_FSAMPLE), pin(3, "Level 2", SE_DIR_IN, SE_DT_FSAMPLE),
        pin(4, "Waveform 2", SE_DIR_IN, SE_DT_LIST, "0", "Sine,Saw")};
    const bridge::Layout l = bridge::layoutOf(pins);
    ASSERT_EQ(l.groups.size(), 2u);
    EXPECT_EQ(l.groups[0].symbol, "wave_1");
    EXPECT_EQ(l.groups[1].label, "Wave 2");
    std::vector<int> groups;
    for (const bridge::Port& p : l.ports) groups.push_back(p.group);
    EXPECT_EQ(groups, (std::vector<int>{0, 1, 0, 0, 1, 1, 1}));  // a lone "Waveform 2" joins its wave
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

}  // namespace

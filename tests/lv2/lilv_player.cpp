// A small LV2 host on lilv, as the hosts that use lilv load a plug-in (Ardour, jalv, Carla):
// the plug-in found in the LV2 path by its URI, the features a host passes (URID map, block
// lengths), every port connected, and MIDI events played into its atom input at chosen
// frames.
//
//   lilv_player play URI OUT.f32 --rate HZ --frames N --block B [--runs N,N,...]
//                    [--control SYMBOL=VALUE]... [--midi FRAME:HEXBYTES]...
//     Renders N frames in runs of the given lengths (cycled; default B), the host's nominal
//     and maximum block B; writes every audio output, interleaved in port order, as raw
//     32-bit floats. A MIDI event goes into the run that holds its frame, at its offset
//     there. Audio inputs are silent.
//   lilv_player ports URI
//     One line per port: index, symbol, then what lilv reads of it: "unit=URI",
//     "group=URI" with "group-label=TEXT", "designation=URI", "property=URI".
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The frame counts from the start of the whole render, not of a run. play() walks the list with a
// single forward index, so events have to be given in ascending frame order.
struct Midi {
    int64_t frame;
    std::vector<uint8_t> bytes;
};

struct Options {
    std::string uri, out;
    double rate = 48000;
    int64_t frames = 0;
    int32_t block = 64;
    std::vector<uint32_t> runs;
    std::map<std::string, float> controls;
    std::vector<Midi> midi;
};

// Host and plug-in share this one table, so the type numbers written into the MIDI sequence are
// the ones the plug-in got for the same URIs.
std::map<std::string, LV2_URID>& uridTable() {
    static std::map<std::string, LV2_URID> table;
    return table;
}

// The new number is worked out before the insertion, so numbering starts at 1; LV2 reserves 0 for
// "no URID". A URI seen before keeps its number, because emplace leaves an existing entry alone.
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
    auto [it, fresh] = uridTable().emplace(uri, static_cast<LV2_URID>(uridTable().size() + 1));
    (void)fresh;
    return it->second;
}

// Turns "64,1,128" into {64, 1, 128}. Empty text gives an empty list, and a piece that is not a
// number makes std::stoul throw, which main() reports.
std::vector<uint32_t> numbers(const std::string& text) {
    std::vector<uint32_t> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t comma = text.find(',', at);
        // For the last piece comma is npos, and npos - at is still a huge count that substr cuts
        // to the end of the text.
        out.push_back(static_cast<uint32_t>(std::stoul(text.substr(at, comma - at))));
        at = comma == std::string::npos ? text.size() : comma + 1;
    }
    return out;
}

// "100:903C64" becomes frame 100 with the bytes 0x90, 0x3C and 0x64. The digits are taken in pairs
// without separators, and a single digit left at the end is not read.
Midi midiOf(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) throw std::runtime_error("--midi wants FRAME:HEXBYTES, not " + text);
    Midi m{std::stoll(text.substr(0, colon)), {}};
    const std::string hex = text.substr(colon + 1);
    for (size_t k = 0; k + 2 <= hex.size(); k += 2)
        m.bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
    return m;
}

// Owns the lilv world for one command. The plug-in pointer belongs to that world and is valid only
// as long as it, and copying is deleted because two owners would free the world twice.
class World {
public:
    explicit World(const std::string& uri) : world_(lilv_world_new()) {
        // The bundles have to be loaded before the lookup, which searches only what the world
        // already knows.
        lilv_world_load_all(world_);
        LilvNode* node = lilv_new_uri(world_, uri.c_str());
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        if (plugin_ == nullptr) throw std::runtime_error("no plug-in " + uri + " in the LV2 path");
    }
    ~World() { lilv_world_free(world_); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }
    // The caller owns the returned node and frees it before this World goes.
    LilvNode* uri(const char* text) const { return lilv_new_uri(world_, text); }
    bool is(const LilvPort* port, const char* cls) const {
        LilvNode* n = uri(cls);
        const bool yes = lilv_port_is_a(plugin_, port, n);
        lilv_node_free(n);
        return yes;
    }

private:
    LilvWorld* world_;
    const LilvPlugin* plugin_ = nullptr;
};

// Prints straight from the plug-in's description; no instance is made, so the plug-in's code does
// not run.
int ports(const std::string& uri) {
    World w(uri);
    const LilvPlugin* p = w.plugin();
    LilvNode* unit = w.uri(LV2_UNITS__unit);
    LilvNode* group = w.uri(LV2_PORT_GROUPS__group);
    LilvNode* designation = w.uri(LV2_CORE__designation);
    LilvNode* label = w.uri("http://www.w3.org/2000/01/rdf-schema#label");
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(p); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        std::string line = std::to_string(i) + " " + lilv_node_as_string(lilv_port_get_symbol(p, port));
        // Appends one "key=value" for every value of the predicate, so a port with several
        // designations shows them all and one without adds nothing.
        auto each = [&](LilvNode* predicate, const char* key) {
            LilvNodes* values = lilv_port_get_value(p, port, predicate);
            LILV_FOREACH (nodes, v, values) {
                const LilvNode* n = lilv_nodes_get(values, v);
                line += std::string(" ") + key + "=" + lilv_node_as_string(n);
                // Compares node pointers, which works because each() is handed the very node
                // created above. Only a group is followed further, to its label.
                if (predicate == group) {
                    // The null object is the wildcard of the query. The result is a new node to be
                    // freed, or null when the group has no label.
                    LilvNode* text = lilv_world_get(w.world(), n, label, nullptr);
                    if (text != nullptr) line += std::string(" group-label=") + lilv_node_as_string(text);
                    lilv_node_free(text);
                }
            }
            lilv_nodes_free(values);
        };
        each(unit, "unit");
        each(group, "group");
        each(designation, "designation");
        LilvNodes* properties = lilv_port_get_properties(p, port);
        LILV_FOREACH (nodes, v, properties)
            line += std::string(" property=") + lilv_node_as_string(lilv_nodes_get(properties, v));
        lilv_nodes_free(properties);
        std::puts(line.c_str());
    }
    // These nodes belong to the world, so they are freed here, before w is destroyed on return.
    for (LilvNode* n : {unit, group, designation, label}) lilv_node_free(n);
    return 0;
}

// Sets up the instance, connects each port once, then renders run by run: fill the MIDI sequence,
// run, write the outputs. Problems are thrown for main() to report.
int play(const Options& o) {
    World w(o.uri);
    const LilvPlugin* p = w.plugin();
    const uint32_t n = lilv_plugin_get_num_ports(p);
    // The control ports are connected to the elements of values, so it must not be resized once
    // the connecting starts. The call below fills it with the defaults.
    std::vector<float> values(n), minimum(n), maximum(n);
    lilv_plugin_get_port_ranges_float(p, minimum.data(), maximum.data(), values.data());

    LV2_URID_Map map{nullptr, mapUri};
    // The options carry pointers to these two variables, not their values, so both have to outlive
    // the instance's use of them.
    int32_t nominal = o.block, maxBlock = o.block;
    const LV2_URID atomInt = mapUri(nullptr, LV2_ATOM__Int);
    // The entry with key 0 ends the list; the feature array below ends with a null pointer in the
    // same way.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof nominal, atomInt, &nominal},
        {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof maxBlock, atomInt, &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(p, o.rate, features);
    if (instance == nullptr) throw std::runtime_error("the plug-in did not instantiate");

    // A run may be longer than the block: --block 64 with --runs 16,128 needs buffers of 128
    // frames.
    uint32_t longest = static_cast<uint32_t>(o.block);
    for (uint32_t r : o.runs) longest = std::max(longest, r);
    std::vector<std::vector<float>> audio(n);
    std::vector<uint32_t> outputs;
    std::vector<uint64_t> sequence(8192);  // 64 KiB, 8-byte aligned
    // Not a real port but the marker for "no atom port found", compared with atomPort before each
    // run.
    const uint32_t midiPort = UINT32_MAX;
    uint32_t atomPort = midiPort;
    for (uint32_t i = 0; i < n; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(p, port));
        // The order decides the treatment: control ports get a value, atom ports the sequence, and
        // everything else a zeroed audio buffer. Inputs stay silent because nothing writes to them
        // here; only outputs are listed for the file.
        if (w.is(port, LV2_CORE__ControlPort)) {
            if (auto it = o.controls.find(symbol); it != o.controls.end()) values[i] = it->second;
            lilv_instance_connect_port(instance, i, &values[i]);
        } else if (w.is(port, LV2_ATOM__AtomPort)) {
            atomPort = i;
            lilv_instance_connect_port(instance, i, sequence.data());
        } else {
            audio[i].assign(longest, 0.0f);
            lilv_instance_connect_port(instance, i, audio[i].data());
            if (w.is(port, LV2_CORE__OutputPort)) outputs.push_back(i);
        }
    }
    // The loop over the ports passes over a --control symbol that matches none of them, so
    // misspelt names are caught here, before the output file is opened.
    for (const auto& [symbol, value] : o.controls) {
        LilvNode* s = lilv_new_string(w.world(), symbol.c_str());
        const bool known = lilv_plugin_get_port_by_symbol(p, s) != nullptr;
        lilv_node_free(s);
        if (!known) throw std::runtime_error("no port " + symbol);
        (void)value;
    }

    FILE* out = std::fopen(o.out.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + o.out);
    const LV2_URID sequenceType = mapUri(nullptr, LV2_ATOM__Sequence);
    const LV2_URID midiEvent = mapUri(nullptr, LV2_MIDI__MidiEvent);
    lilv_instance_activate(instance);
    std::vector<float> frame(outputs.size());
    size_t nextMidi = 0, run = 0;
    // Only t decides when to stop; run just picks the next length from the cycle. With 100 frames
    // and a block of 64 the runs are 64 and 36 frames long.
    for (int64_t t = 0; t < o.frames; ++run) {
        const uint32_t wanted = o.runs.empty() ? static_cast<uint32_t>(o.block) : o.runs[run % o.runs.size()];
        const auto count = static_cast<uint32_t>(std::min<int64_t>(wanted, o.frames - t));
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
        seq->atom.type = sequenceType;
        // The sequence starts empty for every run. An atom's size leaves out its own 8-byte header
        // but counts the sequence body, so an empty sequence has size 8, not 0.
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
        // Takes the events before the end of this run; the index then stays on the first later
        // one. Events at or after the last frame are not sent.
        for (; nextMidi < o.midi.size() && o.midi[nextMidi].frame < t + count; ++nextMidi) {
            const Midi& m = o.midi[nextMidi];
            // Checked before writing, since the buffer is fixed: 65536 bytes less the 8 of the
            // atom header. A three-byte message takes 24, a 16-byte event header and 3 bytes
            // padded to 8.
            if (seq->atom.size + sizeof(LV2_Atom_Event) + lv2_atom_pad_size(static_cast<uint32_t>(m.bytes.size())) >
                sequence.size() * sizeof(uint64_t) - sizeof(LV2_Atom))
                throw std::runtime_error("too many MIDI events in one run");
            // The size counts from the start of the body, so body plus size is the first free
            // byte.
            auto* e = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<char*>(&seq->body) + seq->atom.size);
            // The plug-in expects times relative to the run: an event at frame 100 in a run that
            // starts at 64 gets 36.
            e->time.frames = m.frame - t;
            e->body.type = midiEvent;
            e->body.size = static_cast<uint32_t>(m.bytes.size());
            std::memcpy(e + 1, m.bytes.data(), m.bytes.size());
            // The sequence grows by the padded length, which keeps the next event 8-byte aligned,
            // while the event itself keeps its true length.
            seq->atom.size += static_cast<uint32_t>(sizeof(LV2_Atom_Event) + lv2_atom_pad_size(e->body.size));
        }
        // Raised only once an event has fallen due, so events past the end of the render do not
        // trigger it.
        if (atomPort == midiPort && nextMidi > 0) throw std::runtime_error("the plug-in has no MIDI input");
        lilv_instance_run(instance, count);
        for (uint32_t k = 0; k < count; ++k) {
            // Gathers one sample of each output into a frame, which makes the file interleaved.
            for (size_t c = 0; c < outputs.size(); ++c) frame[c] = audio[outputs[c]][k];
            std::fwrite(frame.data(), sizeof(float), frame.size(), out);
        }
        t += count;
    }
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    // fclose writes out what is still buffered, so a failure there, such as a full disk, becomes
    // exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

// Exit codes are 0 for success, 1 for an error reported on stderr and 2 for wrong usage.
int main(int argc, char** argv) {
    try {
        // The mode counts only when another argument follows it, so argv[2] exists for "ports".
        const std::string mode = argc > 2 ? argv[1] : "";
        if (mode == "ports") return ports(argv[2]);
        if (mode != "play" || argc < 4) {
            std::fprintf(stderr, "usage: lilv_player play URI OUT.f32 --rate HZ --frames N --block B [--runs N,...] "
                                 "[--control SYMBOL=VALUE]... [--midi FRAME:HEX]...\n       lilv_player ports URI\n");
            return 2;
        }
        Options o;
        o.uri = argv[2];
        o.out = argv[3];
        // Options come in pairs of key and value; a last key without a value is not looked at.
        for (int a = 4; a + 1 < argc; a += 2) {
            const std::string key = argv[a], value = argv[a + 1];
            if (key == "--rate") o.rate = std::stod(value);
            else if (key == "--frames") o.frames = std::stoll(value);
            else if (key == "--block") o.block = std::stoi(value);
            else if (key == "--runs") o.runs = numbers(value);
            else if (key == "--midi") o.midi.push_back(midiOf(value));
            else if (key == "--control") {
                const size_t eq = value.find('=');
                // Giving the same symbol again replaces the earlier value.
                o.controls[value.substr(0, eq)] = std::stof(value.substr(eq + 1));
            } else throw std::runtime_error("unknown option " + key);
        }
        return play(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lilv_player: %s\n", e.what());
        return 1;
    }
}

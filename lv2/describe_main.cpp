// zr_lv2_describe BUNDLE_DIR LIST_CPP [--presets PRESET_LIST] [--plugin-file FILE]... LIBRARY...:
// writes the bundle's descriptions (one NAME.ttl per plug-in and manifest.ttl) and the bridge's
// plug-in list from the module libraries themselves (their identity, their pin table and what
// they declare of their pins), and copies each plug-in's library into the bundle. Each plug-in
// is listed under the name its plug-in file gives (modules/<folder>/NAME.lv2.json,
// plugin_file.h); a plug-in without one stops the build. The manifest also names the presets
// of PRESET_LIST (one "PRESET_URI DELIVERABLE" a line, written by zr_lv2_presets with the
// presets' own file). A file of the bundle whose content is unchanged is left alone, so that a
// rebuild touches nothing there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "lv2/bundle_file.h"
#include "lv2/description.h"
#include "lv2/plugin_file.h"
#include "lv2/port_layout.h"

namespace {

std::vector<bridge::PresetDescription> presetList(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw host::Error("cannot read the preset list '" + path + "'");
    std::vector<bridge::PresetDescription> presets;
    bridge::PresetDescription p;
    while (in >> p.uri >> p.deliverable) presets.push_back(p);
    return presets;
}

std::string pluginListSource(const std::vector<bridge::PluginDescription>& plugins) {
    std::ostringstream s;
    s << "// Written by zr_lv2_describe from the module libraries; do not edit.\n"
      << "#include \"lv2/plugin_list.h\"\n\n"
      << "const std::vector<bridge::PluginEntry>& bridge::pluginList() {\n"
      << "    static const std::vector<PluginEntry> list{\n";
    for (const auto& p : plugins) {
        s << "        {\"" << p.deliverable << "\"},\n";
    }
    s << "    };\n    return list;\n}\n";
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: zr_lv2_describe BUNDLE_DIR LIST_CPP [--presets PRESET_LIST] [--plugin-file FILE]... "
                     "LIBRARY...\n";
        return 2;
    }
    try {
        const std::filesystem::path bundle = argv[1];
        std::filesystem::create_directories(bundle);
        std::vector<bridge::PluginDescription> plugins;
        std::vector<bridge::PresetDescription> presets;
        std::map<std::string, std::string> names;  // deliverable -> its name
        std::vector<std::string> libraries;
        for (int a = 3; a < argc; ++a) {
            const std::string arg = argv[a];
            if ((arg == "--presets" || arg == "--plugin-file") && a + 1 == argc)
                throw host::Error(arg + " wants a file");
            if (arg == "--presets") {
                presets = presetList(argv[++a]);
            } else if (arg == "--plugin-file") {
                const bridge::PluginFile file = bridge::readPluginFile(argv[++a]);
                names[file.deliverable] = file.name;
            } else {
                libraries.push_back(arg);
            }
        }
        for (const std::string& path : libraries) {
            auto library = host::Library::load(path);
            std::vector<host::PinInfo> pins;
            host::ModuleTraits traits;
            {
                host::Host h;
                host::Instance probe(h, library, library->name(), 48000.0f, 64, host::LinkMode::Unwired);
                pins = probe.pins();
                traits = probe.traits();
            }
            if (!bridge::isPlugin(pins)) continue;
            bridge::PluginDescription d;
            d.deliverable = library->name();
            if (names.count(d.deliverable) == 0)
                throw host::Error(d.deliverable + ": no name for hosts to list it under (its plug-in file, " +
                                  d.deliverable + bridge::kPluginFileSuffix + " beside the module)");
            d.name = names[d.deliverable];
            d.identity = library->identity();
            d.traits = traits;
            d.pins = pins;
            try {
                d.layout = bridge::layoutOf(pins);
                bridge::writeIfChanged(bundle / (d.deliverable + ".ttl"), bridge::pluginTurtle(d));
                bridge::writeIfChanged(bundle / (d.deliverable + ".so"), bridge::contentOf(path));
            } catch (const host::Error& e) {
                throw host::Error(d.deliverable + ": " + e.what());
            }
            plugins.push_back(std::move(d));
        }
        bridge::writeIfChanged(bundle / "manifest.ttl", bridge::manifestTurtle(plugins, presets));
        // The build's own source, written every time: the build takes it as the mark that the
        // bundle is described (the bundle's files above change only with their content).
        std::ofstream list(argv[2], std::ios::binary);
        list << pluginListSource(plugins);
        list.close();
        if (!list) throw host::Error(std::string("cannot write '") + argv[2] + "'");
    } catch (const std::exception& e) {
        std::cerr << "zr_lv2_describe: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

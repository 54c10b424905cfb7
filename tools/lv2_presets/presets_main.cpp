// zr_lv2_presets BUNDLE_DIR PRESET_LIST LIBRARY_DIR PLUGIN_FILE...: the bundle's presets, read
// from the plug-ins' files (modules/<folder>/NAME.lv2.json, lv2/plugin_file.h) against the
// libraries in LIBRARY_DIR (plugin_presets.h), written into BUNDLE_DIR a file per plug-in
// (NAME-presets.ttl), with PRESET_LIST for the manifest (one "PRESET_URI DELIVERABLE" a line).
// Prints one line: how many presets of how many plug-ins. A file of the bundle whose content is
// unchanged is left alone.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/library.h"
#include "host/patch_language/library_search.h"
#include "lv2/bundle_file.h"
#include "lv2/description.h"
#include "lv2/plugin_file.h"
#include "tools/lv2_presets/plugin_presets.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: zr_lv2_presets BUNDLE_DIR PRESET_LIST LIBRARY_DIR PLUGIN_FILE...\n";
        return 2;
    }
    try {
        std::map<std::string, std::vector<bridge::PresetDescription>> byPlugin;
        size_t count = 0;
        for (int a = 4; a < argc; ++a) {
            const bridge::PluginFile file = bridge::readPluginFile(argv[a]);
            if (file.presets.empty()) continue;
            const auto library = host::Library::load(patchlang::findLibraryOrRefuse(file.deliverable, argv[3]));
            byPlugin[file.deliverable] = lv2presets::presetsOf(file, library);
            count += byPlugin[file.deliverable].size();
        }
        std::filesystem::create_directories(argv[1]);
        for (const auto& [deliverable, ofPlugin] : byPlugin)
            bridge::writeIfChanged(std::filesystem::path(argv[1]) / bridge::presetsFileOf(deliverable),
                                   bridge::presetsTurtle(ofPlugin));
        // A plug-in without presets any more keeps no presets file.
        for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
            const std::string name = entry.path().filename().string();
            const std::string deliverable = name.substr(0, name.rfind("-presets.ttl"));
            if (deliverable.size() < name.size() && bridge::presetsFileOf(deliverable) == name && byPlugin.count(deliverable) == 0)
                std::filesystem::remove(entry.path());
        }
        // Written every time: the build takes it as the mark that the presets are read.
        std::ofstream list(argv[2]);
        for (const auto& [deliverable, ofPlugin] : byPlugin)
            for (const bridge::PresetDescription& p : ofPlugin) list << p.uri << " " << p.deliverable << "\n";
        list.close();
        if (!list) throw host::Error(std::string("cannot write '") + argv[2] + "'");
        std::cout << "presets: " << count << " presets of " << byPlugin.size() << " plug-ins\n";
    } catch (const std::exception& e) {
        std::cerr << "zr_lv2_presets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

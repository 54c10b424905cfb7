// zr_lv2_presets BUNDLE_DIR PRESET_LIST LIBRARY_DIR PATCH...: the bundle's presets, one for
// each plug-in each example patch uses (example_presets.h), written into BUNDLE_DIR, a file
// per plug-in (NAME-presets.ttl), with PRESET_LIST for the manifest (one "PRESET_URI
// DELIVERABLE" a line). Prints, per patch, the pins it leaves out and why. A file of the
// bundle whose content is unchanged is left alone.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/patch_language/library_search.h"
#include "lv2/bundle_file.h"
#include "lv2/description.h"
#include "tools/lv2_presets/example_presets.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: zr_lv2_presets BUNDLE_DIR PRESET_LIST LIBRARY_DIR PATCH...\n";
        return 2;
    }
    try {
        std::vector<bridge::PresetDescription> presets;
        patchlang::RenderOptions options;
        options.librarySearchPath = argv[3];
        for (int a = 4; a < argc; ++a) {
            const std::string patch = argv[a];
            lv2presets::ExamplePresets found =
                lv2presets::presetsOf(patch, patchlang::librariesOnDisk(patchlang::loadPatchFile(patch), options));
            const std::string example = std::filesystem::path(patch).stem().string();
            for (const std::string& line : found.leftOut) std::cout << "presets: " << example << ": left out " << line << "\n";
            presets.insert(presets.end(), found.presets.begin(), found.presets.end());
        }
        std::filesystem::create_directories(argv[1]);
        std::map<std::string, std::vector<bridge::PresetDescription>> byPlugin;
        for (const bridge::PresetDescription& p : presets) byPlugin[p.deliverable].push_back(p);
        for (const auto& [deliverable, ofPlugin] : byPlugin)
            bridge::writeIfChanged(std::filesystem::path(argv[1]) / bridge::presetsFileOf(deliverable),
                                   bridge::presetsTurtle(ofPlugin));
        // A plug-in no example uses any more keeps no presets file.
        for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
            const std::string name = entry.path().filename().string();
            const std::string deliverable = name.substr(0, name.rfind("-presets.ttl"));
            if (deliverable.size() < name.size() && bridge::presetsFileOf(deliverable) == name && byPlugin.count(deliverable) == 0)
                std::filesystem::remove(entry.path());
        }
        // Written every time: the build takes it as the mark that the presets are read.
        std::ofstream list(argv[2]);
        for (const bridge::PresetDescription& p : presets) list << p.uri << " " << p.deliverable << "\n";
        list.close();
        if (!list) throw host::Error(std::string("cannot write '") + argv[2] + "'");
        std::cout << "presets: " << presets.size() << " presets from " << argc - 4 << " example patches\n";
    } catch (const std::exception& e) {
        std::cerr << "zr_lv2_presets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

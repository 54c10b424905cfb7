// modhost: loads module libraries as the host does, shows them, renders them and patches of
// them to audio files with an event log.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/error.h"
#include "host/library.h"
#include "tools/modhost/info.h"
#include "tools/modhost/patch_description.h"
#include "tools/modhost/pin_value.h"
#include "tools/modhost/render.h"
#include "validate/battery.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

std::filesystem::path executableDir(const char* argv0) {
#if defined(_WIN32)
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return std::filesystem::path(buffer).parent_path();
#else
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
#endif
    return std::filesystem::absolute(argv0).parent_path();
}

// Deliverables are looked for beside modhost's own folder (build/bin -> build/lib), in it,
// and in the working folder.
std::string librarySearchPath(const char* argv0) {
    const auto dir = executableDir(argv0);
    return (dir.parent_path() / "lib").string() + ";" + dir.string() + ";.";
}

std::shared_ptr<host::Library> openLibrary(const std::string& nameOrPath, const std::string& searchPath) {
    const std::string found = host::findLibrary(nameOrPath, searchPath);
    if (found.empty()) throw host::Error("unknown library '" + nameOrPath + "'");
    return host::Library::load(found);
}

bool isPatchFile(const std::string& target) {
    return std::filesystem::path(target).extension() == ".json";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"modhost: load, inspect and render the modules as their host does"};
    app.require_subcommand(1);

    std::string target;
    bool json = false;
    auto* info = app.add_subcommand("info", "identity, about text and pins of a library");
    info->add_option("LIB", target, "a library's path or a deliverable's name")->required();
    info->add_flag("--json", json, "print JSON");

    modhost::RenderOptions options;
    std::vector<std::string> pins;
    std::vector<std::string> resumes;
    double rate = 0;
    int block = 0;
    std::string seconds;
    int64_t samples = -1;
    auto* render = app.add_subcommand("render", "render a library or a JSON patch to an audio file");
    render->add_option("TARGET", target, "a library (path or deliverable name) or PATCH.json")->required();
    render->add_option("--pin", pins, "\"NAME=VALUE\" (NAME may be #INDEX)");
    render->add_option("--rate", rate, "sample rate in Hz (default 48000)");
    render->add_option("--block", block, "block size in samples (default 64)");
    auto* secondsOpt = render->add_option("--seconds", seconds, "length in seconds (default 1)");
    auto* samplesOpt = render->add_option("--samples", samples, "length in samples");
    secondsOpt->excludes(samplesOpt);
    render->add_option("--out", options.out, "output file: .wav (32-bit float) or .f32 (raw, interleaved)");
    render->add_option("--events", options.events, "event log, JSON Lines");
    render->add_flag("--no-sleep", options.noSleep, "keep calling modules that asked to sleep");
    render->add_option("--resume", resumes, "send a resume notification at SECONDS ([MODULE@]SECONDS)");

    validate::ValidateOptions validateOptions;
    auto* validate = app.add_subcommand("validate", "run the battery every module library must pass");
    validate->add_option("LIB", target, "a library's path or a deliverable's name")->required();
    validate->add_option("--seed", validateOptions.seed, "seed of the random checks (default 1)");
    validate->add_option("--seconds", validateOptions.seconds, "time for the random automation (default 2)");
    validate->add_option("--timeout", validateOptions.timeoutSeconds, "seconds after which a check counts as hung");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "modhost: " << e.what() << "\n";
        return 2;
    }

    try {
        options.librarySearchPath = librarySearchPath(argv[0]);
        if (info->parsed()) {
            modhost::printInfo(openLibrary(target, options.librarySearchPath), json, std::cout);
            return 0;
        }
        if (validate->parsed()) {
            const std::string found = host::findLibrary(target, options.librarySearchPath);
            if (found.empty()) throw host::Error("unknown library '" + target + "'");
            return validate::runValidate(found, validateOptions, std::cout);
        }
        if (rate != 0) options.rate = static_cast<float>(rate);
        if (render->count("--rate") && !(rate >= 1 && rate <= 768000))
            throw host::Error("sample rate " + std::to_string(rate) + " is outside 1..768000");
        if (render->count("--block")) options.block = block;
        if (!seconds.empty()) options.seconds = seconds;
        if (render->count("--samples")) {
            if (samples < 0) throw host::Error("negative length " + std::to_string(samples));
            options.samples = samples;
        }

        modhost::PatchDescription description;
        if (isPatchFile(target)) {
            description = modhost::loadPatchFile(target);
            for (const std::string& p : pins) {
                // In a patch, --pin takes "MODULE:PIN=VALUE".
                auto [name, value] = modhost::splitPinAssignment(p);
                const size_t colon = name.find(':');
                if (colon == std::string::npos) throw host::Error("in a patch, --pin takes \"MODULE:PIN=VALUE\"");
                bool found = false;
                for (auto& m : description.modules)
                    if (m.name == name.substr(0, colon)) {
                        m.pins.emplace_back(name.substr(colon + 1), value);
                        found = true;
                    }
                if (!found) throw host::Error("no module named '" + name.substr(0, colon) + "' in the patch");
            }
        } else {
            const std::string found = host::findLibrary(target, options.librarySearchPath);
            if (found.empty()) throw host::Error("unknown library '" + target + "'");
            modhost::ModuleDescription m;
            m.library = found;
            m.name = std::filesystem::path(found).stem().string();
            for (const std::string& p : pins) m.pins.push_back(modhost::splitPinAssignment(p));
            description.modules.push_back(m);
        }
        for (const std::string& r : resumes) {
            const size_t at = r.find('@');
            for (auto& m : description.modules)
                if (at == std::string::npos || m.name == r.substr(0, at))
                    m.resume.push_back(at == std::string::npos ? r : r.substr(at + 1));
        }
        modhost::renderPatch(description, options);
        return 0;
    } catch (const host::Error& e) {
        std::cerr << "modhost: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "modhost: " << e.what() << "\n";
        return 2;
    }
}

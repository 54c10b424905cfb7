// The fuzz inputs kept in the repository for one fuzz program NAME: tests/fuzz/regressions/NAME/
// (inputs that once broke a rule) and tests/fuzz/corpus/NAME/, each file's bytes.
#ifndef TESTS_FUZZ_SAVED_INPUTS_H
#define TESTS_FUZZ_SAVED_INPUTS_H

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zrfuzz {

inline std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> savedInputs(const std::string& name) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* kind : {"regressions", "corpus"}) {
        const fs::path dir = fs::path(ZR_SOURCE_DIR) / "tests" / "fuzz" / kind / name;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::pair<fs::path, std::vector<uint8_t>>> inputs;
    for (const fs::path& f : files) {
        std::ifstream s(f, std::ios::binary);
        inputs.emplace_back(f, std::vector<uint8_t>((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>()));
    }
    return inputs;
}

}  // namespace zrfuzz

#endif

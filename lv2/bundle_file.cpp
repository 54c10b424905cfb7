/*
 * Compares in binary mode, byte for byte, before writing; a missing file counts as changed.
 */
#include "lv2/bundle_file.h"

#include <fstream>
#include <sstream>

#include "host/error.h"

namespace bridge {

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeIfChanged(const std::filesystem::path& path, const std::string& text) {
    if (std::filesystem::exists(path) && contentOf(path) == text) return;
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes what is still buffered, so a late write failure also reaches the test below.
    out.close();
    if (!out) throw host::Error("cannot write '" + path.string() + "'");
}

}  // namespace bridge

// A file name's extension, in lower case: modhost takes ".WAV" and ".Json" as Windows users
// write them.
#ifndef TOOLS_MODHOST_FILE_EXTENSION_H
#define TOOLS_MODHOST_FILE_EXTENSION_H

#include <cctype>
#include <filesystem>
#include <string>

namespace modhost {

inline std::string extensionOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace modhost

#endif

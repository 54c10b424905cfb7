// A file name's extension, in lower case: ".WAV" and ".Json" count as Windows users write
// them.
#ifndef HOST_FILE_EXTENSION_H
#define HOST_FILE_EXTENSION_H

#include <cctype>
#include <filesystem>
#include <string>

namespace host {

inline std::string extensionOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace host

#endif

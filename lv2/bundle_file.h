// Writing the bundle's generated files: a file whose content is unchanged is left alone, so
// that a rebuild touches nothing (and hosts' caches see no new file).
#ifndef LV2_BUNDLE_FILE_H
#define LV2_BUNDLE_FILE_H

#include <filesystem>
#include <string>

namespace bridge {

std::string contentOf(const std::filesystem::path& path);
// Throws host::Error when the file cannot be written.
void writeIfChanged(const std::filesystem::path& path, const std::string& text);

}  // namespace bridge

#endif

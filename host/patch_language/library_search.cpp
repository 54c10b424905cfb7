#include "host/patch_language/library_search.h"

#include <filesystem>
#include <system_error>

#include "host/error.h"
#include "host/library.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace patchlang {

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

std::shared_ptr<host::Library> loadLibrary(const std::string& nameOrPath, const std::string& baseDir,
                                           const std::string& searchPath) {
    std::string found = host::findLibrary(nameOrPath, searchPath);
    if (found.empty() && !baseDir.empty()) {
        auto candidate = std::filesystem::path(baseDir) / nameOrPath;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) found = candidate.string();
    }
    if (found.empty())
        throw host::Error("unknown library '" + nameOrPath + "' (not a file, nor a deliverable in " +
                          searchPath + ")");
    return host::Library::load(found);
}

}  // namespace

std::string librarySearchPath(const char* argv0) {
    const auto dir = executableDir(argv0);
    // The build's lib/ (the 64-bit Windows build keeps its .sem files in the build's own
    // folder), the program's folder, the current one.
    return (dir.parent_path() / "lib").string() + ";" + dir.parent_path().string() + ";" + dir.string() + ";.";
}

std::string findLibraryOrRefuse(const std::string& nameOrPath, const std::string& searchPath) {
    const std::string found = host::findLibrary(nameOrPath, searchPath);
    if (found.empty()) throw host::Error("unknown library '" + nameOrPath + "'");
    return found;
}

LibraryLoader librariesOnDisk(const PatchDescription& description, const RenderOptions& options) {
    return [baseDir = description.baseDir, searchPath = options.librarySearchPath](const std::string& library) {
        return loadLibrary(library, baseDir, searchPath);
    };
}

}  // namespace patchlang

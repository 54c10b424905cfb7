/*
 * Turns a path or deliverable name into a library file, or into a refusal that says what was found
 * instead. The host's own search comes first, and for a patch the patch's folder second; a hit
 * then has its opening bytes checked before its path is returned or loaded. A miss goes to
 * refuseUnknown, which lists the deliverables on the same ';'-separated search path.
 * librarySearchPath builds such a path from the running program's location.
 */
#include "host/patch_language/library_search.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "host/error.h"
#include "host/library.h"
#include "host/patch_language/did_you_mean.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace patchlang {

namespace {

namespace fs = std::filesystem;

// The file name ending host::findLibrary gives a deliverable's name.
#if defined(_WIN32)
constexpr const char* kLibrarySuffix = ".dll";
#else
constexpr const char* kLibrarySuffix = ".so";
#endif

fs::path executableDir(const char* argv0) {
#if defined(_WIN32)
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // GetModuleFileNameA returns 0 on failure and the full buffer size when the path was cut
    // short; both fall through to argv0.
    if (n > 0 && n < MAX_PATH) return fs::path(buffer).parent_path();
#else
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
#endif
    // Last resort: a relative argv0 is taken from the working folder, so a bare program name gives
    // the working folder itself.
    return fs::absolute(argv0).parent_path();
}

// Empty parts are dropped, so "a;;b" gives a and b; an empty part would otherwise stand as a
// folder with no name.
std::vector<std::string> folders(const std::string& searchPath) {
    std::vector<std::string> out;
    std::stringstream dirs(searchPath);
    std::string dir;
    while (std::getline(dirs, dir, ';'))
        if (!dir.empty()) out.push_back(dir);
    return out;
}

bool hasSeparator(const std::string& s) { return s.find('/') != std::string::npos || s.find('\\') != std::string::npos; }

// The refusal of a name that names no library: what the path is, or where a name was looked
// for and what is there.
[[noreturn]] void refuseUnknown(const std::string& nameOrPath, const std::string& searchPath, const std::string& baseDir) {
    // The error_code overload keeps a missing file from throwing here: its status then fails both
    // tests below and the refusals for unknown names follow.
    std::error_code ec;
    const fs::file_status status = fs::status(nameOrPath, ec);
    if (fs::is_directory(status))
        throw host::Error("'" + nameOrPath + "' is a folder, not a library: name a library file in it, or a deliverable");
    if (fs::exists(status)) throw host::Error("'" + nameOrPath + "' is no regular file, so no library");
    // A name with a separator was meant as a path, so listing deliverables would not help.
    if (hasSeparator(nameOrPath)) throw host::Error("unknown library '" + nameOrPath + "': no such file");
    std::string searched;
    for (const std::string& d : folders(searchPath)) searched += (searched.empty() ? "" : ", ") + d;
    if (!baseDir.empty()) searched += (searched.empty() ? "" : ", ") + baseDir + " (the patch's folder)";
    throw host::Error("unknown library '" + nameOrPath + "', not a file nor a deliverable in " + searched +
                      didYouMean(nameOrPath, deliverablesIn(searchPath), "deliverables there"));
}

// The found file as a library of this platform, or a refusal saying what it is instead.
std::string acceptedLibrary(const std::string& path) {
    const std::string what = whatIsNoLibrary(path);
    if (!what.empty()) throw host::Error("'" + path + "' is " + what);
    return path;
}

std::shared_ptr<host::Library> loadLibrary(const std::string& nameOrPath, const std::string& baseDir,
                                           const std::string& searchPath) {
    std::string found = host::findLibrary(nameOrPath, searchPath);
    if (found.empty() && !baseDir.empty()) {
        // An absolute nameOrPath replaces baseDir in this join, so only relative ones are looked
        // up beside the patch.
        auto candidate = fs::path(baseDir) / nameOrPath;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) found = candidate.string();
    }
    if (found.empty()) refuseUnknown(nameOrPath, searchPath, baseDir);
    return host::Library::load(acceptedLibrary(found));
}

}  // namespace

std::string librarySearchPath(const char* argv0) {
    // For a program in /x/build/bin this gives /x/build/lib;/x/build;/x/build/bin;. in that order.
    const auto dir = executableDir(argv0);
    // The build's lib/ (the 64-bit Windows build keeps its .sem files in the build's own
    // folder), the program's folder, the current one.
    return (dir.parent_path() / "lib").string() + ";" + dir.parent_path().string() + ";" + dir.string() + ";.";
}

std::vector<std::string> deliverablesIn(const std::string& searchPath) {
    // The set both sorts the names and merges a deliverable that several folders hold.
    std::set<std::string> names;
    for (const std::string& dir : folders(searchPath)) {
        std::error_code ec;
        // A folder that is missing or cannot be opened sets ec and is passed over without a throw.
        // An error from is_regular_file does not end the walk, since increment overwrites ec
        // before the condition reads it.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == kLibrarySuffix && it->is_regular_file(ec)) names.insert(it->path().stem().string());
    }
    return {names.begin(), names.end()};
}

std::string whatIsNoLibrary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";  // unreadable: loading it says why
    char head[12] = {};
    in.read(head, sizeof head);
    // gcount keeps a file shorter than 12 bytes from being judged by the zeros that pad the
    // buffer.
    const std::string start(head, static_cast<size_t>(in.gcount()));
    auto begins = [&](const char* magic, size_t n) { return start.size() >= n && start.compare(0, n, magic, n) == 0; };
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the E
    // of ELF would become part of it.
    const bool elf = begins("\x7f" "ELF", 4), pe = begins("MZ", 2);
#if defined(_WIN32)
    if (pe) return "";
    if (elf) return "a Linux shared library (ELF): this modhost.exe loads Windows DLLs, the Linux modhost loads it";
    const char* own = "a Windows DLL (PE)";
#else
    if (elf) return "";
    if (pe) return "a Windows DLL (PE): this modhost loads Linux shared libraries (.so), modhost.exe under Wine loads DLLs";
    const char* own = "a Linux shared library (ELF)";
#endif
    if (start.empty()) return "an empty file, not a library";
    // Leading blanks are skipped so that an indented JSON file is still recognised, provided its
    // bracket falls within the 12 bytes read.
    const size_t text = start.find_first_not_of(" \t\r\n");
    if (text != std::string::npos && (start[text] == '{' || start[text] == '['))
        return "a JSON file (a patch?), not a library: render and bench take a patch by its .json name";
    if (begins("RIFF", 4) || begins("RF64", 4)) return "an audio file (WAV), not a library";
    return std::string("no library: it does not begin as ") + own + " does";
}

std::string findLibraryOrRefuse(const std::string& nameOrPath, const std::string& searchPath) {
    const std::string found = host::findLibrary(nameOrPath, searchPath);
    // The empty baseDir leaves the patch's folder out of the message, as it was not searched here.
    if (found.empty()) refuseUnknown(nameOrPath, searchPath, "");
    return acceptedLibrary(found);
}

LibraryLoader librariesOnDisk(const PatchDescription& description, const RenderOptions& options) {
    // Both strings are captured by copy, so the loader stays usable after the description and
    // options are gone.
    return [baseDir = description.baseDir, searchPath = options.librarySearchPath](const std::string& library) {
        return loadLibrary(library, baseDir, searchPath);
    };
}

}  // namespace patchlang

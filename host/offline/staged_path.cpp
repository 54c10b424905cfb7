#include "host/offline/staged_path.h"

#include <filesystem>
#include <system_error>

#include "host/error.h"

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#define ZR_PROCESS_ID _getpid()
#else
#include <unistd.h>
#define ZR_PROCESS_ID getpid()
#endif

namespace offline {

namespace fs = std::filesystem;

StagedPath::StagedPath(const std::string& path) : path_(path), target_(path) {
    std::error_code ec;
    const fs::file_status followed = fs::status(path, ec);
    // A link to a regular file: the file it names is replaced, the link stays.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && fs::is_regular_file(followed)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) target_ = resolved.string();
    }
    if (fs::exists(followed) && !fs::is_regular_file(followed)) {
        writing_ = target_;
        return;
    }
    writing_ = target_ + "." + std::to_string(ZR_PROCESS_ID) + ".part";
}

StagedPath::~StagedPath() {
    if (!committed_) discard();
}

void StagedPath::commit() {
    if (committed_ || inPlace()) {
        committed_ = true;
        return;
    }
#if defined(_WIN32)
    // std::rename on Windows refuses to replace an existing file.
    const bool renamed = MoveFileExA(writing_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    const std::string why = renamed ? "" : "cannot rename '" + writing_ + "' to it (error " + std::to_string(GetLastError()) + ")";
#else
    std::error_code ec;
    fs::rename(writing_, target_, ec);
    const bool renamed = !ec;
    const std::string why = renamed ? "" : "cannot rename '" + writing_ + "' to it: " + ec.message();
#endif
    if (!renamed) {
        discard();
        throw host::Error("cannot write '" + path_ + "': " + why);
    }
    committed_ = true;
}

void StagedPath::discard() {
    if (discarded_) return;
    discarded_ = true;
    // Written in place, the path names a device or the like that was there before: it stays.
    if (inPlace()) return;
    std::error_code ec;
    fs::remove(committed_ ? target_ : writing_, ec);
}

}  // namespace offline

/*
 * Writes a file through C stdio so that a failed or abandoned write leaves nothing behind. Once
 * the file is open, failures end in the static fail, which removes it and throws. finished_ tells
 * the destructor that the handle is closed and nothing is left to remove.
 */
#include "host/offline/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/error.h"

namespace offline {

namespace {

// The C library's reason for the last failure, where it gave one.
std::string lastReason() { return errno != 0 ? std::strerror(errno) : "write failed"; }

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    // Cleared first, so that lastReason cannot report an older error.
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");  // binary: no newline translation on Windows
    if (file_ == nullptr) throw host::Error("cannot write '" + path + "': " + lastReason());
}

OutputFile::~OutputFile() {
    if (finished_) return;
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ec;
    // The error_code form does not throw, which a destructor must not do.
    std::filesystem::remove(path_, ec);
}

void OutputFile::fail(const std::string& path, const std::string& why) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw host::Error("cannot write '" + path + "': " + why);
}

void OutputFile::requirePresent(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) fail(path, "the file is gone (its folder was removed?)");
}

void OutputFile::fail(const std::string& why) {
    // Closed before the removal, since Windows refuses to delete a file held open this way.
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    finished_ = true;  // nothing left for the destructor to do
    fail(path_, why);
}

void OutputFile::write(const void* data, size_t bytes) {
    errno = 0;
    if (std::fwrite(data, 1, bytes, file_) != bytes) fail(lastReason());
}

void OutputFile::finish() {
    if (finished_) return;
    std::string why;
    errno = 0;
    if (std::fflush(file_) != 0) why = lastReason();
    errno = 0;
    // Closes even after a failed flush, and keeps the first reason.
    if (std::fclose(file_) != 0 && why.empty()) why = lastReason();
    file_ = nullptr;
    finished_ = true;
    if (!why.empty()) fail(path_, why);
    requirePresent(path_);
}

}  // namespace offline

/*
 * Writes bytes to a staged file through the C library and turns failures into host::Error. A
 * failure closes the file and discards it before throwing, so no partial output stays behind.
 * After the writes, finish() must succeed before the owner commits.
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

OutputFile::OutputFile(const std::string& path) : staged_(path) {
    // Successful calls need not reset errno, so an older error could otherwise be reported as the
    // reason.
    errno = 0;
    file_ = std::fopen(staged_.writing().c_str(), "wb");  // binary: no newline translation on Windows
    if (file_ == nullptr) fail(staged_, lastReason());
}

OutputFile::~OutputFile() { close(); }

void OutputFile::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

void OutputFile::discard() {
    close();
    staged_.discard();
}

void OutputFile::fail(StagedPath& file, const std::string& why) {
    file.discard();
    throw host::Error("cannot write '" + file.path() + "': " + why);
}

void OutputFile::requirePresent(const StagedPath& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file.writing(), ec))
        throw host::Error("cannot write '" + file.path() + "': the file is gone (its folder was removed?)");
}

void OutputFile::fail(const std::string& why) {
    close();
    fail(staged_, why);
}

void OutputFile::write(const void* data, size_t bytes) {
    errno = 0;
    if (std::fwrite(data, 1, bytes, file_) != bytes) fail(lastReason());
}

void OutputFile::finish() {
    // A second call does nothing.
    if (file_ == nullptr) return;
    std::string why;
    errno = 0;
    if (std::fflush(file_) != 0) why = lastReason();
    errno = 0;
    // Closing can fail as well; the flush's reason is kept if there was one, being the earlier.
    if (std::fclose(file_) != 0 && why.empty()) why = lastReason();
    file_ = nullptr;
    if (!why.empty()) fail(staged_, why);
    // On Linux, writes to a deleted file that is still open succeed, so its presence is checked
    // separately.
    requirePresent(staged_);
}

}  // namespace offline

// A file a render writes as it goes (the raw .f32 samples, the event log), under a temporary
// name until it is complete (StagedPath). Whatever goes wrong (the disk is full, the file or
// its folder vanishes) throws host::Error naming the file and why, and removes what was
// written; so does an OutputFile destroyed before commit().
#ifndef HOST_OFFLINE_OUTPUT_FILE_H
#define HOST_OFFLINE_OUTPUT_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "host/offline/staged_path.h"

namespace offline {

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, size_t bytes);
    // Flushes and closes the file, and makes sure it is still there.
    void finish();
    // Gives the finished file its name.
    void commit() { staged_.commit(); }
    // Removes what was written, also once committed.
    void discard();
    const std::string& path() const { return staged_.path(); }
    const StagedPath& staged() const { return staged_; }

    // Throws as a failed write does ("cannot write 'PATH': WHY") when the file being written
    // is no longer there: a folder removed during the render leaves the open file writable
    // but gone. Also for a file its owner writes by other means (a WAV through libsndfile).
    static void requirePresent(const StagedPath& file);
    // Removes what was written to `file` and throws "cannot write 'PATH': WHY".
    [[noreturn]] static void fail(StagedPath& file, const std::string& why);

private:
    [[noreturn]] void fail(const std::string& why);
    void close();

    StagedPath staged_;
    FILE* file_ = nullptr;
};

}  // namespace offline

#endif

// A file a render writes as it goes (the raw .f32 samples, the event log). Whatever goes
// wrong (the disk is full, the file or its folder vanishes) throws host::Error naming the file
// and why, and removes what was written; so does an OutputFile destroyed before finish().
#ifndef HOST_OFFLINE_OUTPUT_FILE_H
#define HOST_OFFLINE_OUTPUT_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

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
    const std::string& path() const { return path_; }

    // Removes the file and throws "cannot write 'PATH': WHY"; also for a file its owner
    // writes by other means (a WAV through libsndfile).
    [[noreturn]] static void fail(const std::string& path, const std::string& why);
    // Throws as fail() does when the file is no longer there: a folder removed during the
    // render leaves the open file writable but gone.
    static void requirePresent(const std::string& path);

private:
    [[noreturn]] void fail(const std::string& why);

    std::string path_;
    FILE* file_ = nullptr;
    bool finished_ = false;
};

}  // namespace offline

#endif

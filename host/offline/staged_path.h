// Where a file of a render is written until it is complete: under a temporary name beside
// its own ("x.wav.PID.part"), renamed to its own name only once it is whole, so that a render
// stopped in any way (a refusal, a full disk, Ctrl-C, even a crash) leaves nothing a reader
// would take for a finished file, and an older file of that name stays until the new one
// replaces it. A path naming something that is no regular file (a device such as /dev/null,
// a FIFO, a link to one of them) is written in place: there is nothing to rename onto.
#ifndef HOST_OFFLINE_STAGED_PATH_H
#define HOST_OFFLINE_STAGED_PATH_H

#include <string>

namespace offline {

class StagedPath {
public:
    explicit StagedPath(const std::string& path);
    // Removes what was written, unless it was committed. Written in place, nothing is removed
    // (the device was there before).
    ~StagedPath();
    StagedPath(const StagedPath&) = delete;
    StagedPath& operator=(const StagedPath&) = delete;

    // The name the file is given when complete, as the user wrote it.
    const std::string& path() const { return path_; }
    // The name to write to meanwhile.
    const std::string& writing() const { return writing_; }
    // Written in place (no regular file at the path once links are followed).
    bool inPlace() const { return writing_ == target_; }
    // Gives the written file its name. Throws host::Error naming the file (and removes what
    // was written) when it cannot.
    void commit();
    // Removes what was written (the file at its final name too, once committed).
    void discard();

private:
    std::string path_;     // as given
    std::string target_;   // what the rename replaces: the path, or the file a link names
    std::string writing_;  // the temporary name, or target_ when written in place
    bool committed_ = false;
    bool discarded_ = false;
};

}  // namespace offline

#endif

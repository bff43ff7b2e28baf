#pragma once
// One game per data folder. Two games writing one record would each overwrite
// the other's progress (the one that quits last wins), so the game holds an
// exclusive lock on DIR/.lock for its whole run. The lock is an flock(2) on an
// open file: the kernel drops it when the process ends, however it ends, so a
// crash never leaves a stale lock behind.
#include <filesystem>
#include <string>

namespace qv {

class DataFolderLock {
public:
    // Creates the folder and the lock file if needed and tries to take the
    // lock without waiting. Held() tells whether it was taken; Why() says in
    // one line why not.
    explicit DataFolderLock(const std::filesystem::path& dir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // True when another process holds the lock (as opposed to a folder that
    // cannot be created or a file that cannot be opened).
    bool HeldElsewhere() const { return busy_; }
    const std::string& Why() const { return why_; }

private:
    int fd_ = -1;
    bool busy_ = false;
    std::string why_;
};

}  // namespace qv

/*
 * Tries once, in the constructor, to lock a file in the data folder and keeps its descriptor open
 * until destruction; a failure leaves fd_ at -1 and a reason in why_.
 */
#include "platform/DataLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

DataFolderLock::DataFolderLock(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        why_ = "cannot create the data folder " + dir.string() + ": " + ec.message();
        return;
    }
    const std::filesystem::path file = dir / ".lock";
    // O_CLOEXEC keeps a program started by the game from inheriting the descriptor, which could
    // hold the lock after the game ends.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(fd);
        busy_ = err == EWOULDBLOCK;
        why_ = busy_ ? "the game is already running with the data folder " + dir.string()
                     : "cannot lock " + file.string() + ": " + std::strerror(err);
        return;
    }
    fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace qv

#pragma once
// What the POSIX parts of the file layer share: errors from errno, calls a signal interrupts,
// descriptors, file times, and the part of an open folder that a save into it works with.

#include "platform/FileIOPlatform.h"

#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace mw {

namespace platform {

// The error for a failed system call: the program's error number, with the system's own reason
// in the description ("Disk full: No space left on device") where the number does not say it.
Error errorFromErrno(int errnum);
[[noreturn]] void raiseErrno(int errnum);

// A call that an arriving signal may interrupt, run again until it is not. Never for close():
// on Linux the descriptor is gone even when close() says EINTR.
template <class Call>
int unlessInterrupted(Call &&call)
{
    int result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// A folder opened for its descriptor, to sync it or to work in it; -1, errno saying why, when it
// cannot be.
inline int openFolder(const QByteArray &path)
{
    return unlessInterrupted([&] { return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

// Closes a descriptor however its reader leaves, an exception included.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

inline qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

} // namespace platform

// A save into the folder (DurableFile) works relative to its descriptor.
struct Folder::Private {
    QString path;
    int fd = -1;
    struct stat st{};
    bool listed = false;
    QHash<QByteArray, Folder::Entry> names;
};

} // namespace mw

// mw-floor: the least a durable save of a file can cost. Copies SOURCE to a new
// file beside TARGET through one page-aligned 1 MiB buffer, checking every
// write, flushes it to disk, gives it the replaced target's mode, renames it
// over TARGET and flushes the folder: the same steps meshwright-cli takes for
// its output, with no document work at all.
//
// The buffer is filled whole before it is written, so every write is a whole
// block at an offset that is a multiple of the block (the last one excepted),
// and the disk is told to start writing every 8 MiB, so that the flush at the
// end waits for the last stretch only. With --earlier it copies as the floor
// of the earlier benchmarks did: each read written as it came, all of it left
// to the flush at the end.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writer's own block size.
constexpr size_t BufferSize = size_t(1) << 20;
// How much is written before the disk is told to start writing it.
constexpr off_t WritebackStep = off_t(8) << 20;
// The buffer lies as the file's pages do: the system copies between memory and a file at up to
// half the speed when the two are not aligned alike, and a floor must not pay for that.
constexpr size_t BufferAlignment = 4096;

const char *const program = "mw-floor";

int fail(const char *what, const char *path)
{
    std::fprintf(stderr, "%s: %s %s: %s\n", program, what, path, std::strerror(errno));
    return 1;
}

int write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool earlier = argc == 4 && std::strcmp(argv[1], "--earlier") == 0;
    if (argc != 3 && !earlier) {
        std::fprintf(stderr, "Usage: mw-floor [--earlier] SOURCE TARGET\n"
                             "Replaces TARGET durably with the bytes of SOURCE.\n");
        return 2;
    }
    const char *source = argv[argc - 2];
    const char *target = argv[argc - 1];

    char folder[4096];
    const char *slash = std::strrchr(target, '/');
    const char *name = slash ? slash + 1 : target;
    if (!slash)
        std::strcpy(folder, ".");
    else if (slash == target)
        std::strcpy(folder, "/");
    else if (size_t(slash - target) < sizeof folder)
        std::snprintf(folder, sizeof folder, "%.*s", int(slash - target), target);
    else {
        std::fprintf(stderr, "%s: path too long\n", program);
        return 2;
    }
    char temp[4096 + 64];
    std::snprintf(temp, sizeof temp, "%s/.%.32s.floor-%ld", folder, name, long(getpid()));

    struct stat old;
    const int replacing = stat(target, &old) == 0;

    const int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("cannot open", source);
    const int out = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return fail("cannot create", temp);
    if (replacing && fchmod(out, mode_t(old.st_mode & 07777)) != 0) {
        unlink(temp);
        return fail("cannot set the mode of", temp);
    }

    struct Free {
        void operator()(char *p) const { std::free(p); }
    };
    const std::unique_ptr<char, Free> buffer(static_cast<char *>(std::aligned_alloc(BufferAlignment, BufferSize)));
    if (!buffer) {
        unlink(temp);
        return fail("cannot allocate a buffer for", source);
    }
    off_t written = 0, writtenBack = 0;
    for (bool end = false; !end;) {
        // A whole block, unless the file ends first.
        size_t used = 0;
        while (used < BufferSize) {
            const ssize_t n = read(in, buffer.get() + used, BufferSize - used);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                unlink(temp);
                return fail("cannot read", source);
            }
            if (n == 0) {
                end = true;
                break;
            }
            used += size_t(n);
            if (earlier)
                break;
        }
        if (used == 0)
            break;
        if (write_all(out, buffer.get(), used) != 0) {
            unlink(temp);
            return fail("cannot write", temp);
        }
        written += off_t(used);
#ifdef SYNC_FILE_RANGE_WRITE
        if (!earlier && written - writtenBack >= WritebackStep) {
            if (sync_file_range(out, writtenBack, written - writtenBack, SYNC_FILE_RANGE_WRITE) != 0) {
                unlink(temp);
                return fail("cannot start writing", temp);
            }
            writtenBack = written;
        }
#endif
    }
    close(in);

    if (fdatasync(out) != 0) {
        unlink(temp);
        return fail("cannot flush", temp);
    }
    if (close(out) != 0) {
        unlink(temp);
        return fail("cannot close", temp);
    }
    if (rename(temp, target) != 0) {
        unlink(temp);
        return fail("cannot rename over", target);
    }
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail("cannot open", folder);
    if (fsync(dir) != 0 && errno != EINVAL && errno != EROFS)
        return fail("cannot flush", folder);
    close(dir);
    return 0;
}

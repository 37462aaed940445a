// The process on Linux and other POSIX systems.

#include "platform/Process.h"

#include "platform/FileIO.h"

#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mw {

namespace {

// Answers the calls of Process.h with POSIX ones. A stop request passes through the two atomics
// below: the signal handler and request() write them, flag() and signal() read them. They and the
// saved handlers belong to the whole process, so two StopRequests must not overlap: the second
// would clear the first's request and save requestStop as the handling to restore.
std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};

extern "C" void requestStop(int signal)
{
    int none = 0;
    // Only the first signal is kept: with 2 stored, a later 15 finds no 0 to replace and changes
    // nothing. The number goes in before the flag, so that whoever sees the flag set finds the
    // signal too.
    stopSignal.compare_exchange_strong(none, signal);
    stopRequested.store(true);
}

struct sigaction oldInterrupt {};
struct sigaction oldTerminate {};

} // namespace

void returnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepRunningOnFailedWrites()
{
    // With the signals ignored, the write itself fails, with EFBIG or EPIPE in errno.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

void clearWriteError() { errno = 0; }

int lastWriteError(std::FILE *) { return errno; }

void useBinaryStandardStreams() {}

QStringList programArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << pathFromNative(QByteArray(argv[i]));
    return arguments;
}

bool isTerminal(std::FILE *stream) { return ::isatty(::fileno(stream)) == 1; }

int terminalColumns(std::FILE *stream)
{
    struct winsize size {};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

bool writeText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
}

void markRunning() {}

long openFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 256;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // No limit, or one above 1L << 30, is given as 1073741824, which a 32-bit long still holds.
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1L << 30 ? 1L << 30 : long(limit.rlim_cur);
}

StopRequests::StopRequests()
{
    // Cleared before the handlers go in; afterwards it could wipe out a signal that had just come.
    stopRequested.store(false);
    stopSignal.store(0);
    struct sigaction on {};
    on.sa_handler = requestStop;
    sigemptyset(&on.sa_mask);
    ::sigaction(SIGINT, &on, &oldInterrupt);
    ::sigaction(SIGTERM, &on, &oldTerminate);
}

StopRequests::~StopRequests()
{
    ::sigaction(SIGINT, &oldInterrupt, nullptr);
    ::sigaction(SIGTERM, &oldTerminate, nullptr);
}

const std::atomic<bool> *StopRequests::flag() const { return &stopRequested; }

int StopRequests::signal() const { return stopSignal.load(); }

void StopRequests::request(int signal) { requestStop(signal); }

} // namespace mw

// The process on Windows.

#include "platform/Process.h"

#include <QCoreApplication>

#include <windows.h>
#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace mw {

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};

// Ctrl+C as an interrupt; Ctrl+Break, closing the console, logging off and shutting down as a
// termination request.
BOOL WINAPI requestStop(DWORD event)
{
    int none = 0;
    stopSignal.compare_exchange_strong(none, event == CTRL_C_EVENT ? 2 : 15);
    stopRequested.store(true);
    return TRUE;
}

// The console behind a stream, or nullptr when it goes to a file or pipe.
HANDLE consoleOf(std::FILE *stream)
{
    const int fd = stream ? _fileno(stream) : -1;
    const HANDLE h = fd >= 0 ? reinterpret_cast<HANDLE>(::_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) ? h : nullptr;
}

} // namespace

void keepRunningOnFailedWrites() {}

void returnFreeMemory() {}

void clearWriteError()
{
    errno = 0;
    ::SetLastError(ERROR_SUCCESS);
}

int lastWriteError(std::FILE *stream)
{
    // A pipe whose reader has gone: the C library knows no such error (ERROR_NO_DATA) and says
    // EINVAL, which no other failed write to a pipe gives.
    const int number = errno;
    const DWORD error = ::GetLastError();
    if (number == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
        return EPIPE;
    const int fd = stream ? _fileno(stream) : -1;
    const HANDLE h = fd >= 0 ? reinterpret_cast<HANDLE>(::_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
    if (number == EINVAL && h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_PIPE)
        return EPIPE;
    return number;
}

void useBinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The batch's progress line rewrites itself with the terminal's escape sequences.
    if (const HANDLE console = consoleOf(stderr)) {
        DWORD mode = 0;
        if (::GetConsoleMode(console, &mode))
            ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool writeText(std::FILE *stream, const QString &text)
{
    if (const HANDLE console = consoleOf(stream)) {
        if (std::fflush(stream) != 0)
            return false;
        DWORD written = 0;
        if (::WriteConsoleW(console, text.utf16(), DWORD(text.size()), &written, nullptr)
            && written == DWORD(text.size()))
            return true;
        errno = EIO;
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
}

QStringList programArguments(int, char *[]) { return QCoreApplication::arguments(); }

bool isTerminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }

int terminalColumns(std::FILE *stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info {};
    if (const HANDLE console = consoleOf(stream))
        if (::GetConsoleScreenBufferInfo(console, &info) && info.srWindow.Right >= info.srWindow.Left)
            return info.srWindow.Right - info.srWindow.Left + 1;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

void markRunning()
{
    // The handle stays open until the process ends, and the system closes it then, however the
    // program ends. Per session, not Global\: the setup installs for one user, so a program run
    // by another user holds another copy's files. A failure leaves the program running unmarked.
    static const HANDLE mark = ::CreateMutexW(nullptr, FALSE, L"Meshwright.Running");
    Q_UNUSED(mark);
}

// Handles, not descriptors: there is no small limit to keep below.
long openFileLimit() { return 1L << 16; }

StopRequests::StopRequests()
{
    stopRequested.store(false);
    stopSignal.store(0);
    ::SetConsoleCtrlHandler(requestStop, TRUE);
}

StopRequests::~StopRequests() { ::SetConsoleCtrlHandler(requestStop, FALSE); }

const std::atomic<bool> *StopRequests::flag() const { return &stopRequested; }

int StopRequests::signal() const { return stopSignal.load(); }

void StopRequests::request(int signal)
{
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    stopRequested.store(true);
}

} // namespace mw

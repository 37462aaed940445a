#pragma once
// The process as the platform runs it: the signals a program that writes files must not die of,
// stop requests from the keyboard or the system, terminals, the limit on open files. One
// implementation per platform (ProcessPosix.cpp, ProcessWindows.cpp).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>

namespace mw {

// A file size limit must fail a write, not end the program halfway through a save; a closed pipe
// must fail the write, so that the program ends where it chooses (a batch between rows).
void keepRunningOnFailedWrites();

// The error number (errno) of the write to stream (nullptr: one already closed) that just
// failed, since the last clearWriteError(); a reader that went away (a closed pipe) is EPIPE on
// every platform.
void clearWriteError();
int lastWriteError(std::FILE *stream);

// Standard input and output carry bytes as they are, with no line ends changed on the way.
void useBinaryStandardStreams();

bool isTerminal(std::FILE *stream);

// The width of the terminal behind stream in columns: as the terminal says, else $COLUMNS, else 80.
int terminalColumns(std::FILE *stream);

// Text for a person (messages, help, reports) as the stream shows it: on POSIX in the locale's
// encoding; on Windows as UTF-16 to a console and as UTF-8 to a file or pipe, so that names in
// any script survive, which the ANSI code page would turn into question marks. False when the
// stream did not take it all (lastWriteError says why).
bool writeText(std::FILE *stream, const QString &text);

// The program's arguments (after the application object is made). Where the system passes them
// as bytes, each is decoded as the file system spells names (mw::pathFromNative): a byte that is
// no text is kept, so that a name comes back to the same bytes. Windows hands them over as wide
// strings.
QStringList programArguments(int argc, char *argv[]);

// Marks the program as running for as long as the process lives: on Windows a named mutex,
// "Meshwright.Running" in the session's namespace, which the setup and the uninstaller look for
// before they replace or remove the files a running program holds (packaging/windows/running.nsh
// uses the same name). Nothing elsewhere, where a package replaces files in use safely.
void markRunning();

// Gives the system back what the allocator holds free, after a burst of work on many threads
// whose arenas would keep it (glibc keeps one a thread and trims it seldom). Where the allocator
// returns it by itself (Windows), nothing.
void returnFreeMemory();

// The number of files the process may hold open; the soft limit is raised to the hard one first,
// as a program holding many files does.
long openFileLimit();

// While one exists, Ctrl+C and a termination request (SIGINT and SIGTERM; Ctrl+C, Ctrl+Break and
// closing the console on Windows) set flag() instead of ending the program; the earlier handling
// comes back when it goes. signal() says which came first: 2 for an interrupt, 15 for a
// termination request.
class StopRequests {
public:
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests &) = delete;
    StopRequests &operator=(const StopRequests &) = delete;

    const std::atomic<bool> *flag() const;
    int signal() const;
    // A stop the program asks for itself, as if signal (a POSIX signal's number) had come.
    void request(int signal);
};

} // namespace mw

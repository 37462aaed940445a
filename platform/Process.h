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
// must fail the write with a message, as any other failed write does.
void keepRunningOnFailedWrites();

// Standard input and output carry bytes as they are, with no line ends changed on the way.
void useBinaryStandardStreams();

bool isTerminal(std::FILE *stream);

// The width of the terminal behind stream in columns: as the terminal says, else $COLUMNS, else 80.
int terminalColumns(std::FILE *stream);

// Text for a person (messages, help, reports) as the stream shows it: on POSIX in the locale's
// encoding; on Windows as UTF-16 to a console and as UTF-8 to a file or pipe, so that names in
// any script survive, which the ANSI code page would turn into question marks.
void writeText(std::FILE *stream, const QString &text);

// The program's arguments (after the application object is made). Where the system passes them
// as bytes, each is decoded as the file system spells names; one that would not come back to the
// same bytes cannot name a file reliably: it is put into invalid (percent-encoded) and the
// result is empty. Windows hands them over as wide strings.
QStringList programArguments(int argc, char *argv[], QByteArray &invalid);

// Marks the program as running for as long as the process lives: on Windows a named mutex,
// "Meshwright.Running" in the session's namespace, which the setup and the uninstaller look for
// before they replace or remove the files a running program holds (packaging/windows/running.nsh
// uses the same name). Nothing elsewhere, where a package replaces files in use safely.
void markRunning();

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
};

} // namespace mw

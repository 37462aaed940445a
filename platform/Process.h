#pragma once
// The process as the platform runs it: the signals a program that writes files must not die of,
// stop requests from the keyboard or the system, terminals, the limit on open files. One
// implementation per platform (ProcessPosix.cpp, ProcessWindows.cpp).

#include <atomic>
#include <cstdio>

namespace mw {

// A file size limit must fail a write, not end the program halfway through a save; a closed pipe
// must fail the write with a message, as any other failed write does.
void keepRunningOnFailedWrites();

bool isTerminal(std::FILE *stream);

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

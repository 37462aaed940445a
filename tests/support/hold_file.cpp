// mw_hold_file PATH: opens the file sharing it with nobody, says "held" on standard output, and
// keeps it open until its standard input ends. A test's stand-in for another program that holds
// a file open.

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2) {
        std::fputs("usage: mw_hold_file PATH\n", stderr);
        return 2;
    }
    const HANDLE h = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the file: error %lu\n", ::GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    ::CloseHandle(h);
    return 0;
}

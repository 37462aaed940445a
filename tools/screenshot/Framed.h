#pragma once
// Waiting for a real window manager, for the pictures of the windows and for the test that
// looks at them on a real screen: until it has framed a window, and until its last moves after.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace framed {

// Lets the window manager's moves and the repaints they cause run for that long.
inline void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Waits until the window is on screen and the window manager has put its frame around it:
// until then its frame geometry is its inner one.
inline bool waitFramed(QWidget *window, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()
            && window->frameGeometry() != window->geometry())
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace framed

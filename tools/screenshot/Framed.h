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

// The window with the frame the window manager drew around it. Asked of its QWindow: the widget
// keeps the frame it was told at its last move or resize, and on X that can be none for good when
// the window manager gives the frame's size (_NET_FRAME_EXTENTS) only after the window's first
// configure; the QWindow asks again once that size changes.
inline QRect outerGeometry(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameGeometry() : window->frameGeometry();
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
            && outerGeometry(window) != window->geometry())
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace framed

#include "Centering.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

namespace mwui {

qint64 centredEdge(qint64 screenSize, qint64 windowSize)
{
    const long double d = static_cast<long double>(screenSize) - static_cast<long double>(windowSize);
    if (d <= 0)
        return 0;
    return static_cast<qint64>(std::nearbyint(d / 2));
}

namespace {

// The window with its frame and title bar; before the window is first shown the frame is
// not known yet and the window's own size stands in for it.
QSize outerSize(const QWidget &window)
{
    const QSize frame = window.frameGeometry().size();
    return frame.isValid() && !frame.isEmpty() ? frame : window.size();
}

const QScreen *primaryScreen()
{
    return QGuiApplication::primaryScreen();
}

int toPosition(qint64 edge)
{
    return int(std::clamp<qint64>(edge, INT_MIN / 2, INT_MAX / 2));
}

} // namespace

void CenterFormHorizontally(QWidget &window)
{
    try {
        const QScreen *screen = primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->geometry();
        const qint64 left = area.left() + centredEdge(area.width(), outerSize(window).width());
        window.move(toPosition(left), window.pos().y());
    } catch (...) {
    }
}

void CenterFormVertically(QWidget &window)
{
    try {
        const QScreen *screen = primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->geometry();
        const qint64 top = area.top() + centredEdge(area.height(), outerSize(window).height());
        window.move(window.pos().x(), toPosition(top));
    } catch (...) {
    }
}

} // namespace mwui

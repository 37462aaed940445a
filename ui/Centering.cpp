#include "ui/Centering.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>

namespace mwui {

qint64 centredEdge(qint64 screenSize, qint64 windowSize)
{
    // The difference of two extreme qint64 values could overflow; in floating point it cannot.
    const long double d = static_cast<long double>(screenSize) - static_cast<long double>(windowSize);
    if (d <= 0)
        return 0;
    // With the default rounding mode, a difference of 5 gives 2 and one of 7 gives 4.
    return static_cast<qint64>(std::nearbyint(d / 2));
}

namespace {

FrameMarginsSource &marginsSource()
{
    static FrameMarginsSource source;
    return source;
}

int toPosition(qint64 edge)
{
    // Half the int range leaves room for adding a window's size to the position without overflow.
    return int(std::clamp<qint64>(edge, INT_MIN / 2, INT_MAX / 2));
}

// Moves the window's outer edge on the given axes; the window manager's frame counts once known.
void centre(QWidget &window, Qt::Orientations axes)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QMargins frame = windowFrameMargins(window);
    const QSize outer = window.size().grownBy(frame);
    // Starting from the present position keeps the axis that was not asked for unchanged.
    QPoint place = window.pos();
    if (axes & Qt::Horizontal)
        place.setX(toPosition(area.left() + centredEdge(area.width(), outer.width())));
    if (axes & Qt::Vertical)
        place.setY(toPosition(area.top() + centredEdge(area.height(), outer.height())));
    window.move(place);
}

// Runs an action once the window manager has put its frame around the window; it does so once,
// then goes away, so a window the user moves later stays where it was put. A later request under
// the same key replaces one still waiting.
class WhenFramed : public QObject {
public:
    WhenFramed(QWidget &window, const char *key, std::function<void()> action)
        : QObject(&window), m_window(&window), m_action(std::move(action))
    {
        setObjectName(QLatin1String(key));
        window.installEventFilter(this);
    }

    void replace(std::function<void()> action) { m_action = std::move(action); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || m_done)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        if (!m_window->isVisible() || windowFrameMargins(*m_window).isNull())
            return false;
        m_done = true;
        m_window->removeEventFilter(this);
        try {
            m_action();
        } catch (...) {
        }
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_action;
    bool m_done = false;
};

void centreOnAxis(QWidget &window, Qt::Orientation axis)
{
    try {
        centre(window, axis);
        if (windowFrameMargins(window).isNull()) {
            QWidget *w = &window;
            whenFramed(window, axis == Qt::Horizontal ? "mwCentreHorizontally" : "mwCentreVertically",
                       [w, axis] { centre(*w, axis); });
        }
    } catch (...) {
    }
}

} // namespace

QMargins windowFrameMargins(const QWidget &window)
{
    if (marginsSource())
        return marginsSource()(window);
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return {};
    // Asked of the QWindow: the widget keeps the frame it was told at its last move or resize,
    // which on X can be none for good when the window manager gives the frame's size only after
    // the window's first configure.
    if (const QWindow *handle = window.windowHandle())
        return handle->frameMargins();
    const QRect inner = window.geometry(), outer = window.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void whenFramed(QWidget &window, const char *key, std::function<void()> action)
{
    // By name: the class has no meta-object of its own for findChild to tell it by.
    auto *pending =
        dynamic_cast<WhenFramed *>(window.findChild<QObject *>(QLatin1String(key), Qt::FindDirectChildrenOnly));
    if (pending)
        pending->replace(std::move(action));
    else
        new WhenFramed(window, key, std::move(action));
}

void setFrameMarginsForTesting(FrameMarginsSource source) { marginsSource() = std::move(source); }

void CenterFormHorizontally(QWidget &window) { centreOnAxis(window, Qt::Horizontal); }

void CenterFormVertically(QWidget &window) { centreOnAxis(window, Qt::Vertical); }

} // namespace mwui

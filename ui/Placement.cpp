#include "ui/Placement.h"

#include "ui/Centering.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace mwui {

namespace {

// The part of the screen on that side of the owner.
QRect roomOn(Side side, const QRect &room, const QRect &owner)
{
    QRect area;
    switch (side) {
    case Side::Right:
        area = QRect(QPoint(owner.right() + 1, room.top()), room.bottomRight());
        break;
    case Side::Left:
        area = QRect(room.topLeft(), QPoint(owner.left() - 1, room.bottom()));
        break;
    case Side::Below:
        area = QRect(QPoint(room.left(), owner.bottom() + 1), room.bottomRight());
        break;
    case Side::Above:
        area = QRect(room.topLeft(), QPoint(room.right(), owner.top() - 1));
        break;
    }
    return area.intersected(room);
}

// Keeps rect on the screen, moving it as little as it can.
QRect keptOn(const QRect &room, QRect rect)
{
    rect.moveLeft(std::clamp(rect.left(), room.left(), std::max(room.left(), room.right() + 1 - rect.width())));
    rect.moveTop(std::clamp(rect.top(), room.top(), std::max(room.top(), room.bottom() + 1 - rect.height())));
    return rect;
}

// A window of this size against the owner on that side, edges level with the owner's.
QRect against(Side side, const QRect &room, const QRect &owner, const QSize &size)
{
    QRect rect(QPoint(), size);
    switch (side) {
    case Side::Right:
        rect.moveTopLeft(QPoint(owner.right() + 1, owner.top()));
        break;
    case Side::Left:
        rect.moveTopLeft(QPoint(owner.left() - size.width(), owner.top()));
        break;
    case Side::Below:
        rect.moveTopLeft(QPoint(owner.left(), owner.bottom() + 1));
        break;
    case Side::Above:
        rect.moveTopLeft(QPoint(owner.left(), owner.top() - size.height()));
        break;
    }
    return keptOn(room, rect);
}

qint64 area(const QSize &size) { return qint64(std::max(0, size.width())) * std::max(0, size.height()); }

bool holds(const QSize &room, const QSize &size)
{
    return room.width() >= size.width() && room.height() >= size.height();
}

} // namespace

QRect placeBeside(const QRect &room, const QRect &owner, const QSize &wanted, const QSize &smallest,
                  const Sides &sides)
{
    const QSize want = wanted.boundedTo(room.size());
    const QSize least = smallest.boundedTo(want);

    for (Side side : sides)
        if (holds(roomOn(side, room, owner).size(), want))
            return against(side, room, owner, want);

    // Smaller, where that still leaves a usable window.
    for (Side side : sides) {
        const QSize fitted = want.boundedTo(roomOn(side, room, owner).size());
        if (holds(fitted, least))
            return against(side, room, owner, fitted);
    }

    // Nowhere free: as small as it may be, where it hides the least of the owner. The corners
    // come after the sides; of the corners, the left ones first, away from the main window's
    // buttons.
    std::array<QRect, 8> candidates;
    for (size_t i = 0; i < sides.size(); ++i)
        candidates[i] = against(sides[i], room, owner, least);
    const QRect corner(room.topLeft(), least);
    candidates[4] = corner;
    candidates[5] = keptOn(room, corner.translated(0, room.height()));
    candidates[6] = keptOn(room, corner.translated(room.width(), 0));
    candidates[7] = keptOn(room, corner.translated(room.width(), room.height()));
    QRect chosen = candidates[0];
    qint64 hidden = area(chosen.intersected(owner).size());
    for (const QRect &candidate : candidates) {
        const qint64 covers = area(candidate.intersected(owner).size());
        if (covers < hidden) {
            chosen = candidate;
            hidden = covers;
        }
    }
    return chosen;
}

void placeWindowBeside(QWidget &window, const QWidget &owner, const QSize &wanted, const QSize &floor,
                       const Sides &sides)
{
    const QScreen *screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before it is first shown the window's own frame is not known; the owner's is the best guess.
    QMargins frame = windowFrameMargins(window);
    if (frame.isNull())
        frame = windowFrameMargins(owner);
    const QSize smallest = window.minimumSizeHint().expandedTo(window.minimumSize()).expandedTo(floor);
    const QRect placed = placeBeside(screen->availableGeometry(), owner.frameGeometry(),
                                     wanted.grownBy(frame), smallest.grownBy(frame), sides);
    const QSize inner = placed.size().shrunkBy(frame);
    if (inner != window.size())
        window.resize(inner);
    window.move(placed.topLeft());
}

void BesidePlacement::place(QWidget &window, const QWidget &owner, const QSize &floor)
{
    const QSize wanted = m_placed.isValid() && window.size() == m_placed ? m_wanted : window.size();
    placeFrom(window, owner, wanted, floor);
    if (!windowFrameMargins(window).isNull())
        return;
    QWidget *placed = &window;
    const QPointer<const QWidget> beside(&owner);
    whenFramed(window, "mwPlaceBeside", [this, placed, beside, wanted, floor] {
        if (beside)
            placeFrom(*placed, *beside, wanted, floor);
    });
}

void BesidePlacement::placeFrom(QWidget &window, const QWidget &owner, const QSize &wanted, const QSize &floor)
{
    placeWindowBeside(window, owner, wanted, floor, m_sides);
    m_wanted = wanted;
    m_placed = window.size();
}

} // namespace mwui

#pragma once
// Where a window that works beside the main window opens: next to it, never over its controls
// when the screen leaves room.

#include <QRect>
#include <QSize>

#include <array>

class QWidget;

namespace mwui {

enum class Side { Right, Left, Below, Above };
// The sides tried, in order.
using Sides = std::array<Side, 4>;
inline constexpr Sides SideBySide = {Side::Right, Side::Left, Side::Below, Side::Above};
inline constexpr Sides BelowFirst = {Side::Below, Side::Above, Side::Right, Side::Left};

// The outer rectangle (frame included) for a window of outer size `wanted` beside `owner` (the
// main window's outer rectangle) within `room` (the screen's work area):
// - the first side, in the order of `sides`, with room for the whole window; top edges
//   level for a side by side window, left edges for one above or below, as far as the screen
//   allows;
// - else the window made smaller to fit the first side, in that order, where that leaves it at
//   least `smallest`;
// - else at `smallest`, where it covers the least of owner.
// A window larger than the screen is made to fit it.
QRect placeBeside(const QRect &room, const QRect &owner, const QSize &wanted, const QSize &smallest,
                  const Sides &sides = SideBySide);

// Moves window beside owner on owner's screen and gives it the size wanted (its own, frame not
// included), or the smaller one placeBeside finds. The smallest size is window's minimum size
// hint, never less than floor.
void placeWindowBeside(QWidget &window, const QWidget &owner, const QSize &wanted, const QSize &floor,
                       const Sides &sides = SideBySide);

// Places one window beside its owner each time it is shown, starting from the window's size,
// or from the size it had before the last placing made it smaller when it was not resized
// since: the room may be there now. A window not yet framed is placed again once it is, with the
// frame the window manager really drew, so that the frame, title bar included, lies where the
// rule puts it.
class BesidePlacement {
public:
    explicit BesidePlacement(const Sides &sides = SideBySide) : m_sides(sides) {}
    void place(QWidget &window, const QWidget &owner, const QSize &floor);

private:
    void placeFrom(QWidget &window, const QWidget &owner, const QSize &wanted, const QSize &floor);

    Sides m_sides;
    QSize m_wanted; // the size placing last started from
    QSize m_placed; // ... and the size it gave
};

} // namespace mwui

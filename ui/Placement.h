#pragma once
// Where a window that works beside the main window opens: next to it, never over its controls
// when the screen leaves room.

#include <QRect>
#include <QSize>

class QWidget;

namespace mwui {

// The outer rectangle (frame included) for a window of outer size `wanted` beside `owner` (the
// main window's outer rectangle) within `room` (the screen's work area):
// - the first side, of right, left, below and above, with room for the whole window; top edges
//   level for a side by side window, left edges for one above or below, as far as the screen
//   allows;
// - else the window made smaller to fit the first side, in that order, where that leaves it at
//   least `smallest`;
// - else at `smallest`, where it covers the least of owner.
// A window larger than the screen is made to fit it.
QRect placeBeside(const QRect &room, const QRect &owner, const QSize &wanted, const QSize &smallest);

// Moves window beside owner on owner's screen and gives it the size wanted (its own, frame not
// included), or the smaller one placeBeside finds. The smallest size is window's minimum size
// hint, never less than floor.
void placeWindowBeside(QWidget &window, const QWidget &owner, const QSize &wanted, const QSize &floor);

// Places one window beside its owner each time it is shown, starting from the window's size,
// or from the size it had before the last placing made it smaller when it was not resized
// since: the room may be there now.
class BesidePlacement {
public:
    void place(QWidget &window, const QWidget &owner, const QSize &floor);

private:
    QSize m_wanted; // the size placing last started from
    QSize m_placed; // ... and the size it gave
};

} // namespace mwui

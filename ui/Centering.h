#pragma once
// Places a window in the middle of the primary screen, one axis at a time.

#include <QMargins>
#include <QtGlobal>
#include <functional>

class QWidget;

namespace mwui {

// The window's edge that centres it: half the space left over, 0 when there is none.
// Sizes of any magnitude; the half unit of an odd difference goes to the even neighbour.
qint64 centredEdge(qint64 screenSize, qint64 windowSize);

// Set the window's left edge (top edge) from the whole primary screen, not the work area, and
// the window's outer size, frame and title bar included. Until the window manager has framed
// the window (before it is first shown) only its own size is known: it is centred on that at
// once and again on that axis as soon as its frame is known. They report nothing and carry on
// when a size cannot be read.
void CenterFormHorizontally(QWidget &window);
void CenterFormVertically(QWidget &window);

// The frame around a window as the window manager drew it; none while it is not known.
QMargins windowFrameMargins(const QWidget &window);

// Runs action once the window manager has framed the window: before that a
// window's position is taken for its inner corner and its frame is only guessed. A request under
// the key of one still waiting replaces it.
void whenFramed(QWidget &window, const char *key, std::function<void()> action);

// Replaces windowFrameMargins, so a test can give a window a frame where no window manager
// draws one. An empty function restores the real frame.
using FrameMarginsSource = std::function<QMargins(const QWidget &window)>;
void setFrameMarginsForTesting(FrameMarginsSource source);

} // namespace mwui

#pragma once
// Places a window in the middle of the primary screen, one axis at a time.

#include <QtGlobal>

class QWidget;

namespace mwui {

// The window's edge that centres it: half the space left over, 0 when there is none.
// Sizes of any magnitude; the half unit of an odd difference goes to the even neighbour.
qint64 centredEdge(qint64 screenSize, qint64 windowSize);

// Set the window's left edge (top edge) from the whole primary screen, not the work area, and
// the window's outer size. They report nothing and carry on when a size cannot be read.
void CenterFormHorizontally(QWidget &window);
void CenterFormVertically(QWidget &window);

} // namespace mwui

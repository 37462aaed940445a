#pragma once
// The window's choice of language, in its context menu: the system's, English or a shipped
// translation. The choice is stored and takes effect when the program starts again.

class QMenu;
class QWidget;

namespace mwui {

void addLanguageMenu(QMenu &menu, QWidget *parent);

} // namespace mwui

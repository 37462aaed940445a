#pragma once
// What a screen reader says of each control: its name (what it is, and the level of detail it
// belongs to) and a description of what it does. Each window lists its controls once, by object
// name; the tests walk every window's accessibility tree for a control left without a name.

#include <QString>

#include <initializer_list>

class QWidget;

namespace mwui {

struct AccessibleText {
    const char *objectName;
    QString name;
    QString description;
};

// Gives the named descendants of window (window itself where it bears the name) their texts.
void describeControls(QWidget &window, std::initializer_list<AccessibleText> texts);

// Shift+F10 opens the context menu of the control with the focus, or of the window where the
// control has none, as the Menu key does.
void addContextMenuKey(QWidget &window);

} // namespace mwui

/*
 * Finds controls by object name to set their screen reader texts, and answers a shortcut by
 * sending the focused control a context menu event.
 */
#include "ui/Accessibility.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QWidget>

namespace mwui {

void describeControls(QWidget &window, std::initializer_list<AccessibleText> texts)
{
    for (const AccessibleText &text : texts) {
        const QString name = QLatin1String(text.objectName);
        // findChild searches descendants only, so the window's own name is compared first.
        QWidget *control = window.objectName() == name ? &window : window.findChild<QWidget *>(name);
        // A name that matches nothing is skipped without a report.
        if (!control)
            continue;
        control->setAccessibleName(text.name);
        // An empty description keeps the earlier one; an empty name overwrites.
        if (!text.description.isEmpty())
            control->setAccessibleDescription(text.description);
    }
}

void addContextMenuKey(QWidget &window)
{
    auto *key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &window);
    QWidget *const owner = &window;
    QObject::connect(key, &QShortcut::activated, owner, [owner] {
        QWidget *target = owner->focusWidget() ? owner->focusWidget() : owner;
        const QPoint at = target->rect().center();
        // The event goes up from the control to the window until one takes it.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        // sendEvent returns after delivery, so the event can live on the stack.
        QApplication::sendEvent(target, &event);
    });
}

} // namespace mwui

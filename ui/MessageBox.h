#pragma once
// Every message of the program goes through here: a modal box with only an OK button, no icon
// and the program's name as title. Tests replace the box to record the texts.

#include "base/Outcome.h"

#include <QString>
#include <functional>

class QWidget;

namespace mwui {

class MessageBox {
public:
    // Shows the text and waits for OK. A file the message is about and does not name (a file
    // dropped on the window) is named below the text.
    static void show(QWidget *parent, const QString &text, const QString &file = QString());

    // Called instead of the real box; an empty function brings the real box back.
    using Handler = std::function<void(QWidget *parent, const QString &text, const QString &file)>;
    static void setHandlerForTesting(Handler handler);
};

// The text in the window's language: the core's messages come in English.
QString translatedMessage(const QString &text);

// Each outcome in a message box of its own, in order, whatever its kind.
void showReport(QWidget *parent, const mw::Report &report);

} // namespace mwui

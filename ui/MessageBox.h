#pragma once
// Every message of the program goes through here: a modal box with only an OK button, no icon
// and the program's name as title. Tests replace the box to record the messages.

#include "base/Outcome.h"

#include <QString>
#include <functional>

class QWidget;

namespace mwui {

// What a box says: its text as the first line, and below it which file it is about and why, in
// the plain words the command line gives for the same case.
struct Message {
    QString text;
    QString file;       // the file it is about; "" for none, or where the text names it
    qsizetype line = 0; // 1-based line of that file; 0 for none
    QString reason;     // why; "" where the text says it

    // The line below the text: "FILE, line N: reason", or the parts there are; "" for none.
    QString details() const;
};

// The message for an outcome; fallbackFile is the file it is about where the outcome names none
// (a file dropped on the window). Leaves out what the text says already.
Message messageFor(const mw::Outcome &outcome, const QString &fallbackFile = QString());

class MessageBox {
public:
    // Shows the message and waits for OK.
    static void show(QWidget *parent, const Message &message);
    // A text that says all there is (a field to fill in, with the focus put there).
    static void show(QWidget *parent, const QString &text) { show(parent, Message{text, {}, 0, {}}); }
    static void show(QWidget *parent, const mw::Outcome &outcome, const QString &fallbackFile = QString())
    {
        show(parent, messageFor(outcome, fallbackFile));
    }

    // Called instead of the real box; an empty function brings the real box back.
    using Handler = std::function<void(QWidget *parent, const Message &message)>;
    static void setHandlerForTesting(Handler handler);
};

// The text in the window's language: the core's messages come in English.
QString translatedMessage(const QString &text);

// Each outcome in a message box of its own, in order, whatever its kind.
void showReport(QWidget *parent, const mw::Report &report, const QString &fallbackFile = QString());

} // namespace mwui

#pragma once
// The one way messages leave the core: the window shows them in a message box,
// the command line prints them.

#include "base/MwError.h"

#include <QString>
#include <QStringList>
#include <new>
#include <vector>
#include <utility>

namespace mw {

enum class MessageKind {
    Notice,  // information; the work goes on ("... Using default value...")
    Refusal, // a check refused the input or the file
    Error,   // an unexpected run-time error
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString &text, MessageKind kind) = 0;
    // A message whose text names the file it is about already, so a front end that puts the
    // file before each message need not name it twice.
    virtual void showMessageAbout(const QString &file, const QString &text, MessageKind kind)
    {
        Q_UNUSED(file);
        showMessage(text, kind);
    }
};

// Runs body; a run-time error ends it with the standard report for `procedure`.
// Returns false when the body was ended by an error.
template <class Body>
bool trapErrors(MessageSink &sink, const char *procedure, Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const ErrorException &e) {
        sink.showMessage(unexpectedErrorText(QString::fromLatin1(procedure), e.error()),
                         MessageKind::Error);
    } catch (const std::bad_alloc &) {
        sink.showMessage(unexpectedErrorText(QString::fromLatin1(procedure),
                                             err::make(7)),
                         MessageKind::Error);
    }
    return false;
}

// Collects messages; handy for front ends that decide afterwards, and for tests.
class RecordingSink : public MessageSink {
public:
    struct Entry {
        QString text;
        MessageKind kind;
    };
    void showMessage(const QString &text, MessageKind kind) override { entries.push_back({text, kind}); }
    QStringList texts() const;
    bool hasFailure() const;
    std::vector<Entry> entries;
};

} // namespace mw

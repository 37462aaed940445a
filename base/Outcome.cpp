#include "base/Outcome.h"

namespace mw {

Outcome Outcome::notice(const QString &file, const QString &text)
{
    Outcome o;
    o.kind = Kind::Notice;
    o.text = text;
    o.file = file;
    return o;
}

Outcome Outcome::refusal(const QString &file, const QString &text)
{
    Outcome o = notice(file, text);
    o.kind = Kind::Refusal;
    return o;
}

Outcome Outcome::noticeNaming(const QString &file, const QString &text)
{
    Outcome o = notice(file, text);
    o.namesFile = true;
    return o;
}

Outcome Outcome::refusalNaming(const QString &file, const QString &text)
{
    Outcome o = refusal(file, text);
    o.namesFile = true;
    return o;
}

Outcome Outcome::runTimeError(const QString &file, const QString &procedure, const Error &error)
{
    Outcome o = notice(file, unexpectedErrorText(procedure, error));
    o.kind = Kind::Error;
    o.procedure = procedure;
    o.error = error;
    // Without a reason of its own the error gives its bare description, so reason never carries
    // the "Unexpected error in" wording of text.
    o.reason = error.reason.isEmpty() ? error.description : error.reason;
    return o;
}

bool Outcome::refusesInput() const
{
    switch (kind) {
    case Kind::Notice: return false;
    case Kind::Refusal: return !bySystem;
    case Kind::Error: break;
    }
    // A value that a number or a field cannot hold is the input's; every other run-time error is
    // the system's (a file, the memory).
    return error.number == err::Overflow || error.number == err::InvalidPropertyValue;
}

Report &Report::about(const QString &file)
{
    for (Outcome &o : m_outcomes)
        if (o.file.isEmpty())
            o.file = file;
    return *this;
}

Report &Report::atLine(qsizetype line)
{
    for (Outcome &o : m_outcomes)
        if (o.line == 0)
            o.line = line;
    return *this;
}

Report &Report::because(const QString &reason)
{
    // Unlike about and atLine, this replaces a reason already set; notices keep theirs.
    for (Outcome &o : m_outcomes)
        if (o.failed())
            o.reason = reason;
    return *this;
}

const Outcome *Report::firstFailure() const
{
    for (const Outcome &o : m_outcomes)
        if (o.failed())
            return &o;
    return nullptr;
}

QStringList Report::texts() const
{
    QStringList out;
    for (const Outcome &o : m_outcomes)
        out << o.text;
    return out;
}

} // namespace mw

/*
 * Reads back what a RecordingSink has gathered: the texts in order of arrival, and whether any was
 * more than a notice.
 */
#include "base/Messages.h"

namespace mw {

QStringList RecordingSink::texts() const
{
    QStringList out;
    for (const auto &e : entries)
        out << e.text;
    return out;
}

bool RecordingSink::hasFailure() const
{
    for (const auto &e : entries)
        if (e.kind != MessageKind::Notice)
            return true;
    return false;
}

} // namespace mw

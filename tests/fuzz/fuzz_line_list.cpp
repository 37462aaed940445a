// slt::LineList read from any bytes and written again.
// Properties: no line holds CR or LF; the written bytes are the lines, each followed by CR LF;
// reading the written bytes again gives the same lines.

#include "FuzzSupport.h"
#include "format/LineList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const slt::LineList lines = slt::LineList::fromBytes(fuzz::bytes(data, size).toByteArray());
    QByteArray rejoined;
    for (qsizetype i = 0; i < lines.count(); ++i) {
        const QByteArray line = lines.at(i);
        if (line.contains('\r') || line.contains('\n'))
            fuzz::fail("a line holds a CR or LF", line);
        rejoined += line;
        rejoined += "\r\n";
    }
    const QByteArray written = lines.toBytes();
    if (written != rejoined)
        fuzz::fail("the written bytes are not the lines rejoined with CR LF", written);

    const slt::LineList again = slt::LineList::fromBytes(written);
    if (again.count() != lines.count())
        fuzz::fail("reading the written bytes gives another number of lines", written);
    for (qsizetype i = 0; i < lines.count(); ++i)
        if (again.at(i) != lines.at(i))
            fuzz::fail("reading the written bytes gives another line", again.at(i));
    return 0;
}

// mw::GetINIString on any text, and on the same text as a file. The input's first line names the section and the key as
// "section=key"; the rest is the file's content.
// Properties: no crash; the value holds no CR or LF; it is at most 254 bytes long.

#include "FuzzSupport.h"
#include "format/ProfileLookup.h"
#include "format/SourceFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::scratchFolder() + QStringLiteral("/profile.slt");
    const QByteArrayView input = fuzz::bytes(data, size);
    const qsizetype lf = input.indexOf('\n');
    const QByteArrayView head = lf < 0 ? input : input.first(lf);
    const QByteArrayView content = lf < 0 ? QByteArrayView() : input.sliced(lf + 1);
    const qsizetype eq = head.indexOf('=');
    const QByteArrayView section = eq < 0 ? head : head.first(eq);
    const QByteArrayView key = eq < 0 ? QByteArrayView() : head.sliced(eq + 1);

    const QByteArray value = mw::GetINIString(section, key, content);
    if (value.size() > 254)
        fuzz::fail("the value is longer than 254 bytes", value);
    // The lookup ends lines where the line reader does: a value never holds a line end.
    if (value.contains('\n') || value.contains('\r'))
        fuzz::fail("the value holds a CR or LF", value);
    // A file holds the same value as its text (now and then: the file costs time).
    if ((size & 7) == 0) {
        fuzz::writeFile(path, content);
        if (slt::SourceFile::load(path).value(section, key) != value)
            fuzz::fail("the file and its text give different values", value);
    }
    return 0;
}

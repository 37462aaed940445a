/*
 * Rewrites single lines of a loaded document so that a save carries the chosen values. Each update
 * finds its line by a keyword anywhere in the text, then replaces, inserts or removes whole lines
 * in the list it is given, with errors trapped and reported under its own name. Lines are
 * addressed by index, so an insert or a removal shifts what follows, and the order of the edits
 * matters.
 */
#include "Updates.h"

#include "FString.h"
#include "Messages.h"

#include <string_view>

namespace slt {

namespace {

// Looks for the keyword at any position, folding the line's letters as it goes. The keyword must
// be given in capitals and must not be empty, since its first character is read unchecked. A line
// of 10 bytes and a keyword of 9 leave the starts 0 and 1.
bool holdsKeyword(QByteArrayView line, QByteArrayView keyword)
{
    // Keywords are capitals, so only ASCII letters need folding.
    const qsizetype n = keyword.size();
    if (line.size() < n)
        return false;
    const char first = keyword[0];
    for (qsizetype i = 0; i + n <= line.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != first)
            continue;
        qsizetype k = 1;
        for (; k < n; ++k) {
            char d = line[i + k];
            if (d >= 'a' && d <= 'z')
                d = char(d - 'a' + 'A');
            if (d != keyword[k])
                break;
        }
        if (k == n)
            return true;
    }
    return false;
}

QByteArray keyLine(const char *key, const QByteArray &value) { return QByteArray(key) + value; }

} // namespace

// Gives the first match at or after from, or -1. Text before the keyword does not prevent a match,
// so ";TextureMap=x" is found too.
qsizetype findKeyword(const LineList &lines, QByteArrayView keyword, qsizetype from)
{
    for (qsizetype i = from; i < lines.count(); ++i)
        if (holdsKeyword(lines.at(i), keyword))
            return i;
    return -1;
}

void UpdateTextureMapLOD0(LineList &lstDataLOD0, const QByteArray &textureMap, mw::MessageSink &sink)
{
    mw::trapErrors(sink, "UpdateTextureMapLOD0", [&] {
        const qsizetype i = findKeyword(lstDataLOD0, "TEXTUREMAP=");
        if (i < 0) {
            sink.showMessage(QString::fromLatin1(msg::TextureMapKeywordNotFound), mw::MessageKind::Notice);
            return;
        }
        // The whole line goes, with whatever stood before or after the key.
        lstDataLOD0.replace(i, keyLine("TextureMap=", textureMap));
    });
}

void UpdateColorKeyLOD0(LineList &lstDataLOD0, int addColorKey, const QByteArray (&fields)[3],
                        mw::MessageSink &sink)
{
    mw::trapErrors(sink, "UpdateColorKeyLOD0", [&] {
        const QByteArray line = keyLine("ColorKey=", fields[0] + ',' + fields[1] + ',' + fields[2]);
        const qsizetype i = findKeyword(lstDataLOD0, "COLORKEY=");
        // An existing line is removed for 0 and rewritten otherwise. Without one, 0 changes
        // nothing, and other values add the line directly below TextureMap, or nowhere if that is
        // absent too.
        if (i >= 0) {
            if (addColorKey == 0)
                lstDataLOD0.removeAt(i);
            else
                lstDataLOD0.replace(i, line);
            return;
        }
        if (addColorKey == 0)
            return;
        const qsizetype t = findKeyword(lstDataLOD0, "TEXTUREMAP=");
        if (t >= 0)
            lstDataLOD0.insert(t + 1, line);
    });
}

void UpdateLODInformation(LineList &lstDataLOD0, int addLOD1, const QByteArray &autoLOD0,
                          const QByteArray &autoLOD1, mw::MessageSink &sink)
{
    mw::trapErrors(sink, "UpdateLODInformation", [&] {
        const QByteArray a0 = keyLine("AutoLOD#0=", autoLOD0);
        const QByteArray a1 = keyLine("AutoLOD#1=", autoLOD1);
        if (addLOD1 != 2) {
            const qsizetype i = findKeyword(lstDataLOD0, "NUMBEROFLOD=");
            if (i < 0)
                return;
            lstDataLOD0.replace(i, QByteArrayLiteral("NumberOfLOD=2"));
            // Each insert pushes the later lines down by one, so the growing offsets give
            // NumberOfLOD, UseAutoLOD, AutoLOD#0, AutoLOD#1 in this order.
            lstDataLOD0.insert(i + 1, QByteArrayLiteral("UseAutoLOD=T"));
            lstDataLOD0.insert(i + 2, a0);
            lstDataLOD0.insert(i + 3, a1);
            return;
        }
        bool seen0 = false, seen1 = false;
        for (qsizetype i = 0; i < lstDataLOD0.count() && !(seen0 && seen1); ++i) {
            // Both tests look at the line as it was read.
            const bool holds0 = holdsKeyword(lstDataLOD0.at(i), "AUTOLOD#0=");
            const bool holds1 = holdsKeyword(lstDataLOD0.at(i), "AUTOLOD#1=");
            if (holds0) {
                lstDataLOD0.replace(i, a0);
                seen0 = true;
            }
            if (holds1) {
                lstDataLOD0.replace(i, a1);
                seen1 = true;
            }
        }
        // AutoLOD#0 has to be put in before AutoLOD#1 is handled, because the latter is placed
        // below the former's line.
        if (!seen0) {
            const qsizetype n = findKeyword(lstDataLOD0, "NUMBEROFLOD=");
            if (n >= 0)
                lstDataLOD0.insert(n + 1, a0);
        }
        if (!seen1) {
            const qsizetype z = findKeyword(lstDataLOD0, "AUTOLOD#0=");
            if (z >= 0)
                lstDataLOD0.insert(z + 1, a1);
        }
    });
}

void UpdateLOD1(LineList &lstDataLOD1, mw::MessageSink &sink)
{
    mw::trapErrors(sink, "UpdateLOD1", [&] {
        const QByteArrayView search("LOD 0");
        const std::string_view needle(search.data(), size_t(search.size()));
        for (qsizetype i = 0; i < lstDataLOD1.count(); ++i) {
            // A view of bytes the list holds: the new text is built before replace changes the
            // list, and the view is not used afterwards.
            const QByteArrayView line = lstDataLOD1.at(i);
            // Unlike the keyword search this one respects case: "[LOD 0 Surface 1]" is renamed,
            // "lod 0" is left alone.
            if (std::string_view(line.data(), size_t(line.size())).find(needle) != std::string_view::npos)
                lstDataLOD1.replace(i, mw::Substitute(line, search, "LOD 1"));
        }
    });
}

} // namespace slt

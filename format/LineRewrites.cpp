#include "format/LineRewrites.h"

#include "base/Outcome.h"
#include "format/SourceValues.h"


namespace slt {

// A line the program writes: a value never carries a line end into the file.
QByteArray keywordLine(const char *prefix, const QByteArray &value)
{
    QByteArray line = QByteArray(prefix) + value;
    line.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return line;
}

qsizetype findKeyword(const LineList &lines, QByteArrayView keyword, qsizetype from)
{
    return lines.findKeyword(keyword, from);
}

mw::Report UpdateKeywordLOD0(LineList &lstDataLOD0, const char *key, const QByteArray &value, const char *procedure,
                             const char *missingNotice, const char *insertAfter)
{
    return mw::trapErrors(procedure, [&](mw::Report &report) {
        const QByteArray prefix = QByteArray(key) + '=';
        const QByteArray line = keywordLine(prefix.constData(), value);
        const qsizetype i = findKeyword(lstDataLOD0, prefix.toUpper());
        if (i >= 0) {
            lstDataLOD0.replace(i, line);
            return;
        }
        // A key the source never had is written only with a value.
        if (insertAfter && !value.isEmpty()) {
            const qsizetype after = findKeyword(lstDataLOD0, (QByteArray(insertAfter) + '=').toUpper());
            if (after >= 0) {
                lstDataLOD0.insert(after + 1, line);
                return;
            }
        }
        if (missingNotice) {
            mw::Outcome o = mw::Outcome::notice(QString(), QString::fromLatin1(missingNotice))
                                .because(QStringLiteral("no %1 line to rewrite; the %2 value is not written")
                                             .arg(QString::fromLatin1(prefix), QLatin1String(key)));
            o.field = QLatin1String(key);
            report.add(o);
        }
    });
}

mw::Report UpdateColorKeyLOD0(LineList &lstDataLOD0, int addColorKey, const QByteArray (&fields)[3])
{
    return mw::trapErrors("UpdateColorKeyLOD0", [&](mw::Report &) {
        const QByteArray line = keywordLine("ColorKey=", colorKeyValue(fields));
        const qsizetype i = findKeyword(lstDataLOD0, "COLORKEY=");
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

mw::Report UpdateLODInformation(LineList &lstDataLOD0, int addLOD1, const QByteArray &autoLOD0,
                                const QByteArray &autoLOD1)
{
    return mw::trapErrors("UpdateLODInformation", [&](mw::Report &) {
        const QByteArray a0 = keywordLine("AutoLOD#0=", autoLOD0);
        const QByteArray a1 = keywordLine("AutoLOD#1=", autoLOD1);
        if (addLOD1 != 2) {
            const qsizetype i = findKeyword(lstDataLOD0, "NUMBEROFLOD=");
            if (i < 0)
                return;
            lstDataLOD0.replace(i, QByteArrayLiteral("NumberOfLOD=2"));
            lstDataLOD0.insert(i + 1, QByteArrayLiteral("UseAutoLOD=T"));
            lstDataLOD0.insert(i + 2, a0);
            lstDataLOD0.insert(i + 3, a1);
            return;
        }
        // Every line that holds either key is rewritten until both kinds were seen; the next
        // line of each kind is looked up once and kept until the scan passes it.
        bool seen0 = false, seen1 = false;
        qsizetype next0 = findKeyword(lstDataLOD0, "AUTOLOD#0=");
        qsizetype next1 = findKeyword(lstDataLOD0, "AUTOLOD#1=");
        while (!(seen0 && seen1) && (next0 >= 0 || next1 >= 0)) {
            const qsizetype i = next0 < 0 ? next1 : next1 < 0 ? next0 : qMin(next0, next1);
            // Both tests look at the line as it was read.
            const bool holds0 = i == next0;
            const bool holds1 = i == next1;
            if (holds0) {
                lstDataLOD0.replace(i, a0);
                seen0 = true;
            }
            if (holds1) {
                lstDataLOD0.replace(i, a1);
                seen1 = true;
            }
            if (seen0 && seen1)
                break;
            if (holds0)
                next0 = findKeyword(lstDataLOD0, "AUTOLOD#0=", i + 1);
            if (holds1)
                next1 = findKeyword(lstDataLOD0, "AUTOLOD#1=", i + 1);
        }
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

mw::Report UpdateLOD1(LineList &lstDataLOD1)
{
    return mw::trapErrors("UpdateLOD1", [&](mw::Report &) { lstDataLOD1.substituteInEveryLine("LOD 0", "LOD 1"); });
}

} // namespace slt

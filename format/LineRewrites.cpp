#include "format/LineRewrites.h"

#include "base/Outcome.h"
#include "format/ProfileLookup.h"
#include "format/SourceFiles.h"
#include "format/SourceValues.h"


namespace slt {

// A line the program writes: a value never carries a line end into the file.
QByteArray keywordLine(const char *prefix, const QByteArray &value)
{
    QByteArray line = QByteArray(prefix) + value;
    line.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return line;
}

QByteArray keyLine(const KeyPlace &place, const QByteArray &value)
{
    return keywordLine((QByteArray(place.key) + '=').constData(), value);
}

qsizetype findKeyword(const LineList &lines, QByteArrayView keyword, qsizetype from)
{
    return lines.findKeyword(keyword, from);
}

QByteArray searchedKeyword(const char *key) { return (QByteArray(key) + '=').toUpper(); }

KeyLineFinder::KeyLineFinder(const KeyPlace &place) : m_place(place), m_keyword(searchedKeyword(place.key)) {}

bool KeyLineFinder::take(QByteArrayView line)
{
    if (m_done)
        return false;
    if (m_place.rule == KeyRule::FirstAnywhere)
        return m_done = holdsKeyword(line, m_keyword);
    const mw::ProfileLine l = mw::readProfileLine(line);
    if (l.kind == mw::ProfileLine::Section) {
        // A read looks only in the first section of the name, so a save writes only there.
        if (m_inSection)
            m_done = true;
        else
            m_inSection = l.name.compare(QByteArrayView(m_place.section), Qt::CaseInsensitive) == 0;
        return false;
    }
    if (m_inSection && l.kind == mw::ProfileLine::Entry
        && l.name.compare(QByteArrayView(m_place.key), Qt::CaseInsensitive) == 0)
        return m_done = true;
    return false;
}

qsizetype findKeyLine(const LineList &lines, const KeyPlace &place)
{
    // The list searches its bytes for a keyword faster than line by line.
    if (place.rule == KeyRule::FirstAnywhere)
        return findKeyword(lines, searchedKeyword(place.key));
    KeyLineFinder finder(place);
    for (qsizetype i = 0; i < lines.count() && !finder.done(); ++i)
        if (finder.take(lines.at(i)))
            return i;
    return -1;
}

KeyPlace insertionPlace(const KeyRewrite &rewrite)
{
    return {rewrite.place.rule, rewrite.place.section, rewrite.insertAfter};
}

const KeyRewrite *keyRewrite(QByteArrayView key)
{
    static constexpr const KeyRewrite *rewrites[] = {&rewrite::ColorKey, &rewrite::NumberOfLOD, &rewrite::AutoLOD0,
                                                     &rewrite::AutoLOD1};
    for (const KeyRewrite *r : rewrites)
        if (key == QByteArrayView(r->place.key))
            return r;
    return nullptr;
}

mw::Report UpdateKeywordLOD0(LineList &lstDataLOD0, const KeyPlace &place, const QByteArray &value,
                             const char *procedure, const char *missingNotice, const char *insertAfter)
{
    return mw::trapErrors(procedure, [&](mw::Report &report) {
        const QByteArray prefix = QByteArray(place.key) + '=';
        const QByteArray line = keyLine(place, value);
        const qsizetype i = findKeyLine(lstDataLOD0, place);
        if (i >= 0) {
            lstDataLOD0.replace(i, line);
            return;
        }
        // A key the source never had is written only with a value.
        if (insertAfter && !value.isEmpty()) {
            const qsizetype after = findKeyLine(lstDataLOD0, insertionPlace({place, insertAfter}));
            if (after >= 0) {
                lstDataLOD0.insert(after + 1, line);
                return;
            }
        }
        if (missingNotice) {
            const QString missing = place.rule == KeyRule::FirstAnywhere
                                        ? QStringLiteral("%1 line").arg(QString::fromLatin1(prefix))
                                        : QStringLiteral("%1 line in [%2]").arg(QLatin1String(place.key),
                                                                                QLatin1String(place.section));
            mw::Outcome o = mw::Outcome::notice(QString(), QString::fromLatin1(missingNotice))
                                .because(QStringLiteral("no %1 to rewrite; the %2 value is not written")
                                             .arg(missing, QLatin1String(place.key)));
            o.field = QLatin1String(place.key);
            report.add(o);
        }
    });
}

mw::Report UpdateColorKeyLOD0(LineList &lstDataLOD0, int addColorKey, const QByteArray (&fields)[3])
{
    return mw::trapErrors("UpdateColorKeyLOD0", [&](mw::Report &) {
        const KeyRewrite &rule = rewrite::ColorKey;
        const QByteArray line = keyLine(rule.place, colorKeyValue(fields));
        const qsizetype i = findKeyLine(lstDataLOD0, rule.place);
        if (i >= 0) {
            if (addColorKey == 0)
                lstDataLOD0.removeAt(i);
            else
                lstDataLOD0.replace(i, line);
            return;
        }
        if (addColorKey == 0)
            return;
        const qsizetype t = findKeyLine(lstDataLOD0, insertionPlace(rule));
        if (t >= 0)
            lstDataLOD0.insert(t + 1, line);
    });
}

mw::Report UpdateLODInformation(LineList &lstDataLOD0, int addLOD1, const QByteArray &autoLOD0,
                                const QByteArray &autoLOD1)
{
    return mw::trapErrors("UpdateLODInformation", [&](mw::Report &) {
        const QByteArray a0 = keyLine(rewrite::AutoLOD0.place, autoLOD0);
        const QByteArray a1 = keyLine(rewrite::AutoLOD1.place, autoLOD1);
        if (addLOD1 != 2) {
            const qsizetype i = findKeyLine(lstDataLOD0, rewrite::NumberOfLOD.place);
            if (i < 0)
                return;
            lstDataLOD0.replace(i, keyLine(rewrite::NumberOfLOD.place, QByteArrayLiteral("2")));
            lstDataLOD0.insert(i + 1, QByteArrayLiteral("UseAutoLOD=T"));
            lstDataLOD0.insert(i + 2, a0);
            lstDataLOD0.insert(i + 3, a1);
            return;
        }
        // Every line that holds either key is rewritten until both kinds were seen; the next
        // line of each kind is looked up once and kept until the scan passes it.
        const QByteArray keyword0 = searchedKeyword(rewrite::AutoLOD0.place.key);
        const QByteArray keyword1 = searchedKeyword(rewrite::AutoLOD1.place.key);
        bool seen0 = false, seen1 = false;
        qsizetype next0 = findKeyword(lstDataLOD0, keyword0);
        qsizetype next1 = findKeyword(lstDataLOD0, keyword1);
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
                next0 = findKeyword(lstDataLOD0, keyword0, i + 1);
            if (holds1)
                next1 = findKeyword(lstDataLOD0, keyword1, i + 1);
        }
        if (!seen0) {
            const qsizetype n = findKeyLine(lstDataLOD0, insertionPlace(rewrite::AutoLOD0));
            if (n >= 0)
                lstDataLOD0.insert(n + 1, a0);
        }
        if (!seen1) {
            const qsizetype z = findKeyLine(lstDataLOD0, insertionPlace(rewrite::AutoLOD1));
            if (z >= 0)
                lstDataLOD0.insert(z + 1, a1);
        }
    });
}

mw::Report UpdateLOD1(LineList &lstDataLOD1)
{
    // substituteInEveryLine needs texts of equal length; both are five bytes.
    return mw::trapErrors("UpdateLOD1", [&](mw::Report &) { lstDataLOD1.substituteInEveryLine("LOD 0", "LOD 1"); });
}

} // namespace slt

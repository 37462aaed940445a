#include "format/ProfileLookup.h"

#include "base/Outcome.h"
#include "base/TextLines.h"


namespace mw {

namespace {

// Marks a failed lookup between Lookup::result and GetINIString, which turns it into an empty
// value; both must use the same text.
const QByteArray DefaultText = QByteArrayLiteral("NotFound");

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    // The bound is b, not 0, so a view of blanks alone ends with e equal to b and gives an empty
    // view.
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    // Qt folds only ASCII letters here; other bytes must match exactly.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Walks the lines of the file once and stops as soon as the answer is known.
class Lookup {
public:
    // Keeps views, not copies: the section and key bytes must outlive the lookup.
    Lookup(QByteArrayView section, QByteArrayView key) : m_section(section), m_key(key) {}

    // False once the answer is known.
    bool line(QByteArrayView raw)
    {
        const ProfileLine l = readProfileLine(raw);
        if (l.kind == ProfileLine::Section) {
            if (m_inSection)
                return false; // the first matching section ended without the key
            m_inSection = sameName(l.name, m_section);
            return true;
        }
        if (l.kind != ProfileLine::Entry || !m_inSection || !sameName(l.name, m_key))
            return true;
        QByteArrayView value = l.value;
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        m_result = value.first(qMin(value.size(), MaxProfileValue)).toByteArray();
        m_found = true;
        return false;
    }

    QByteArray result() const { return m_found ? m_result : DefaultText; }
    bool found() const { return m_found; }

private:
    QByteArrayView m_section;
    QByteArrayView m_key;
    bool m_inSection = false;
    bool m_found = false;
    QByteArray m_result;
};

// Feeds the text's lines to the lookup until it knows the answer; the 1-based number of the
// line it stopped at, 0 when it read them all.
qsizetype walk(Lookup &lookup, QByteArrayView text)
{
    qsizetype number = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        const LineSpan line = lineAt(text, pos);
        ++number;
        if (!lookup.line(text.sliced(line.begin, line.end - line.begin)))
            return number;
        pos = line.next;
    }
    return 0;
}

QByteArray profileRead(QByteArrayView section, QByteArrayView key, QByteArrayView text)
{
    Lookup lookup(section, key);
    walk(lookup, text);
    return lookup.result();
}

void reportOutOfMemory(Report *report)
{
    if (!report)
        return;
    Outcome o = Outcome::runTimeError(QString(), QStringLiteral("GetINIString"), err::make(7));
    o.text = QStringLiteral("Unexpected error in GetINIString. \n") + o.error.description
                        + QStringLiteral(" (") + errorNumberText(o.error.number) + QLatin1Char(')');
    report->add(o);
}

} // namespace

ProfileLine readProfileLine(QByteArrayView line)
{
    ProfileLine out;
    const QByteArrayView l = trimmed(line);
    out.text = l;
    if (l.isEmpty())
        return out;
    if (l.front() == '[') {
        out.kind = ProfileLine::Section;
        out.name = l.sliced(1);
        if (const qsizetype close = out.name.indexOf(']'); close >= 0)
            out.name = out.name.first(close);
        return out;
    }
    // The first "=" divides the line, so "a=b=c" is key a with value "b=c".
    const qsizetype eq = l.indexOf('=');
    if (eq < 0)
        return out;
    out.kind = ProfileLine::Entry;
    out.name = trimmed(l.first(eq));
    out.value = trimmed(l.sliced(eq + 1));
    return out;
}

QByteArray GetINIString(QByteArrayView section, QByteArrayView key, QByteArrayView text, Report *report)
{
    try {
        const QByteArray kept = profileRead(section, key, text);
        return kept == DefaultText ? QByteArray() : kept;
    } catch (const std::bad_alloc &) {
        reportOutOfMemory(report);
        return {};
    }
}

QByteArray GetINIStringFromLines(QByteArrayView section, QByteArrayView key,
                                 const std::function<bool(QByteArray &)> &next)
{
    Lookup lookup(section, key);
    for (QByteArray line; next(line);)
        if (!lookup.line(line))
            break;
    const QByteArray kept = lookup.result();
    return kept == DefaultText ? QByteArray() : kept;
}

qsizetype INIKeyLine(QByteArrayView section, QByteArrayView key, QByteArrayView text)
{
    Lookup lookup(section, key);
    const qsizetype line = walk(lookup, text);
    return lookup.found() ? line : 0;
}

qsizetype INISectionLine(QByteArrayView section, QByteArrayView text)
{
    qsizetype number = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        const LineSpan line = lineAt(text, pos);
        ++number;
        const ProfileLine l = readProfileLine(text.sliced(line.begin, line.end - line.begin));
        if (l.kind == ProfileLine::Section && sameName(l.name, section))
            return number;
        pos = line.next;
    }
    return 0;
}

void FlushINICache(const QString &) {}

} // namespace mw

#include "object/Request.h"

#include "base/NumberRules.h"
#include "format/SourceFiles.h"
#include "object/Keywords.h"

#include <QStringList>

namespace slt {

namespace {

// Splits "a,b,c" into exactly n parts.
std::optional<QStringList> parts(const QString &text, int n)
{
    // Empty parts are kept and counted: "1,,3" gives three parts, and the empty one is left for
    // the caller to refuse.
    const QStringList p = text.split(QLatin1Char(','));
    if (p.size() != n)
        return std::nullopt;
    return p;
}

// Limits the length, not the value: "999" passes here and the channel lowers it to 255. Blanks are
// not trimmed, so "1, 2,3" is refused.
bool isChannelText(const QString &c)
{
    if (c.isEmpty() || c.size() > 3)
        return false;
    for (const QChar ch : c)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString Request::valueName(const char *option) const
{
    return wording == Wording::Options ? QStringLiteral("--") + QLatin1String(option)
                                       : QStringLiteral("the %1 column").arg(QLatin1String(option));
}

bool isPlainDecimal(const QString &text)
{
    // Sign, digits, point, digits: at least one digit, nothing else.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    // The count refuses texts without a digit: "-.5" ends with one digit and passes, while "", "+"
    // and "-." end with none.
    return digits > 0;
}

bool isChannelTriple(const QString &text)
{
    const std::optional<QStringList> channels = parts(text, 3);
    bool valid = bool(channels);
    for (int i = 0; valid && i < 3; ++i)
        valid = isChannelText(channels->at(i));
    return valid;
}

std::optional<QString> requestProblem(const Request &r)
{
    const auto name = [&r](const char *n) { return r.valueName(n); };
    if (r.lod0.isEmpty())
        return QStringLiteral("no LOD 0 source is given");
    if (isStandardStream(r.lod0) && isStandardStream(r.lod1))
        return QStringLiteral("standard input can be read only once: give the LOD 0 or the LOD 1 source as -, "
                              "not both");
    for (auto it = r.plain.begin(); it != r.plain.end(); ++it)
        if (const PlainKeyword *keyword = plainKeyword(it.key()))
            if (const std::optional<QString> why = keywordValueProblem(*keyword, it.value()))
                return name(keyword->option) + QLatin1Char(' ') + *why;
    if (r.colorKey && r.noColorKey)
        return QStringLiteral("%1 and %2 exclude each other").arg(name("colorkey"), name("no-colorkey"));
    if (r.colorKey && !isChannelTriple(*r.colorKey))
        return QStringLiteral("%1 takes three channels of one to three digits, as R,G,B (not \"%2\")")
            .arg(name("colorkey"), *r.colorKey);
    if (r.autoLOD) {
        const std::optional<QStringList> points = parts(*r.autoLOD, 2);
        if (!points || !isPlainDecimal(points->at(0).trimmed()) || !isPlainDecimal(points->at(1).trimmed()))
            return QStringLiteral("%1 takes two transition points, plain decimal numbers as A0,A1 such as "
                                  "0.250,0.000 (not \"%2\")")
                .arg(name("autolod"), *r.autoLOD);
        // A point is written in three decimals, as the window's field holds it: beyond the digits
        // a double keeps, another number than the one given would be written.
        for (const QString &point : *points) {
            const QString given = point.trimmed();
            const std::optional<QByteArray> form = mw::threeDecimalFormOf(given.toLatin1());
            if (form && mw::isExactThreeDecimalForm(*form))
                continue;
            const QString written = form ? QStringLiteral("would be written as %1").arg(QLatin1String(*form))
                                         : QStringLiteral("is too large for a number");
            return QStringLiteral("%1 takes transition points of at most %2 digits before the point, which "
                                  "three decimals keep exactly (%3 %4)")
                .arg(name("autolod"))
                .arg(mw::ExactThreeDecimalDigits)
                .arg(given, written);
        }
    }
    return std::nullopt;
}

} // namespace slt

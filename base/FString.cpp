#include "base/FString.h"

#include <utility>

namespace mw {

namespace {
template <class View>
View elementOf(View text, View delimiter, int element)
{
    if (element < 0 || delimiter.isEmpty())
        return {};
    qsizetype start = 0;
    for (int counter = 0;; ++counter) {
        const qsizetype p = start <= text.size() ? text.indexOf(delimiter, start) : -1;
        if (counter == element)
            return p < 0 ? text.sliced(start) : text.sliced(start, p - start);
        if (p < 0)
            return {};
        start = p + delimiter.size();
    }
}
} // namespace

QByteArray GetElement(QByteArrayView text, QByteArrayView delimiter, int element)
{
    return elementOf(text, delimiter, element).toByteArray();
}

QString GetElement(QStringView text, QStringView delimiter, int element)
{
    return elementOf(text, delimiter, element).toString();
}

QString GetFileName(const QString &path)
{
    QString work = path;
    if (work.contains(QLatin1Char('/'))) {
        // A native path: repeated slashes mean one, not the start of a network path. A plain
        // loop, not a shared regular expression: batch rows call this from several threads.
        QString single;
        single.reserve(work.size());
        for (const QChar c : std::as_const(work))
            if (c != QLatin1Char('/') || !single.endsWith(QLatin1Char('/')))
                single += c;
        work = single.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    const QString sep = QStringLiteral("\\");
    if (work.contains(QStringLiteral("\\\\")))
        work = work.mid(2);
    int n = work.startsWith(sep) ? 1 : 0;
    while (!GetElement(work, sep, n).isEmpty())
        ++n;
    return GetElement(work, sep, n - 1);
}

QString GetFolderPart(const QString &path)
{
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return QStringLiteral(".");
    return cut == 0 ? path.left(1) : path.left(cut);
}

QByteArray Substitute(QByteArrayView text, QByteArrayView search, QByteArrayView replacement)
{
    QByteArray work = text.toByteArray();
    if (search.isEmpty())
        return work;
    // Searching again from the start after each replacement also catches occurrences that a
    // replacement forms with its neighbours; resuming at the replacement's start is the same
    // search, since nothing before it can have changed.
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = work.indexOf(search, qMax<qsizetype>(0, from));
        if (p < 0)
            return work;
        work.replace(p, search.size(), replacement.toByteArray());
        from = p - search.size() + 1;
    }
}

QString groupedNumber(qint64 n)
{
    const bool negative = n < 0;
    QString digits = QString::number(negative ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString counted(qint64 n, const char *one, const char *several)
{
    return groupedNumber(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : several);
}

} // namespace mw

/*
 * Builds the batch's progress text and rewrites it in place on the error stream. show asks for the
 * terminal's width, has the text cut to fit, and starts with a carriage return to write over the
 * line before. m_shown carries the width to wipe from one call to the next, so clear must run
 * before other text goes to the same terminal.
 */
#include "cli/ProgressLine.h"

#include "base/FString.h"
#include "platform/Process.h"

#include <cmath>

namespace cli {

namespace {

// At most length characters of text, a surrogate pair kept whole.
QString cut(const QString &text, qsizetype length)
{
    if (length <= 0)
        return QString();
    if (text.size() <= length)
        return text;
    // Cutting "ab" and an emoji to 3 would end on the first half of the emoji's pair, so only "ab"
    // is kept.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

bool estimateReady(const slt::BatchProgress &p)
{
    // Multiplying instead of dividing keeps the share in whole numbers: of 1,000 rows, 49 give
    // 4,900 against 5,000, and 50 are enough. processed > 0 keeps progressText from dividing by
    // zero.
    return p.processed > 0 && p.seconds >= EstimateAfterSeconds && p.processed * 100 >= p.rows * EstimateAfterPercent;
}

QString writtenCount(qint64 rows, bool dryRun)
{
    return mw::groupedNumber(rows) + (dryRun ? QStringLiteral(" would be written") : QStringLiteral(" written"));
}

QString progressText(const QString &manifest, const slt::BatchProgress &p, int columns)
{
    QString line = QStringLiteral("meshwright-cli: %1: %2 of %3, %4, %5 failed")
                       .arg(manifest, mw::groupedNumber(p.processed), mw::counted(p.rows, "row", "rows"),
                            writtenCount(p.written, p.dryRun), mw::groupedNumber(p.failed));
    if (estimateReady(p)) {
        const double rate = double(p.processed) / p.seconds;
        line += rate < 10 ? QStringLiteral(", %1 rows/s").arg(rate, 0, 'f', 1)
                          : QStringLiteral(", %1 rows/s").arg(mw::groupedNumber(qint64(rate)));
        // Rounded up, so that "0 s" does not appear while rows remain. With 500 of 10,000 rows
        // done in 4 s, 9,500 * 4 / 500 gives 76 s.
        const auto left = qint64(std::ceil(double(p.rows - p.processed) * p.seconds / double(p.processed)));
        line += QStringLiteral(", %1 s left").arg(mw::groupedNumber(left));
    }
    return cut(line, columns - 1);
}

void ProgressLine::show(const QString &manifest, const slt::BatchProgress &p)
{
    const int columns = mw::terminalColumns(m_err);
    const QString line = progressText(manifest, p, columns);
    QString text = QLatin1Char('\r') + line;
    if (m_plain) {
        // Spaces over what is left of a longer line before, never into the last column.
        const qsizetype shown = qMin(m_shown, qsizetype(columns - 1));
        if (shown > line.size())
            text += QString(shown - line.size(), QLatin1Char(' '));
        // The blanks count too: after 60 characters, a line of 50 gets 10 spaces and m_shown stays
        // 60.
        m_shown = qMax(shown, line.size());
    } else {
        text += QStringLiteral("\033[K");
        m_shown = line.size();
    }
    mw::writeText(m_err, text);
    std::fflush(m_err);
}

void ProgressLine::clear()
{
    if (m_shown < 0)
        return;
    if (m_plain) {
        const qsizetype blank = qMin(m_shown, qsizetype(mw::terminalColumns(m_err) - 1));
        mw::writeText(m_err, QLatin1Char('\r') + QString(blank, QLatin1Char(' ')) + QLatin1Char('\r'));
    } else {
        mw::writeText(m_err, QStringLiteral("\r\033[K"));
    }
    std::fflush(m_err);
    m_shown = -1;
}

} // namespace cli

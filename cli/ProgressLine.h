#pragma once
// The batch's progress line on standard error: one line rewritten in place while the rows run.
// It never reaches the terminal's last column, since a line that wraps cannot be rewritten: each
// rewrite would leave the wrapped part behind.

#include "jobs/Batch.h"

#include <QString>

#include <cstdio>

namespace cli {

// The rate and the time left are shown only once they mean something: after this long, and once
// this share of the rows is done. Early rates are mostly the start-up of the workers.
constexpr double EstimateAfterSeconds = 2.0;
constexpr int EstimateAfterPercent = 5;

bool estimateReady(const slt::BatchProgress &p);

// The rows written as the progress line and the summary both count them: "1,250 written", or
// "1,250 would be written" in a dry run.
QString writtenCount(qint64 rows, bool dryRun);

// The line's text for a terminal of columns, cut to columns - 1 characters.
QString progressText(const QString &manifest, const slt::BatchProgress &p, int columns);

class ProgressLine {
public:
    // plain: a terminal without escape sequences (TERM=dumb); the line is erased with spaces.
    ProgressLine(std::FILE *err, bool plain) : m_err(err), m_plain(plain) {}

    void show(const QString &manifest, const slt::BatchProgress &p);
    // Takes the line off, so that the next message starts on a clean line.
    void clear();

private:
    std::FILE *m_err;
    bool m_plain;
    qsizetype m_shown = -1; // the length of the line shown; -1: none
};

} // namespace cli

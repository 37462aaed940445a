#pragma once
// A batch manifest: one object a row, as CSV with a header row or as JSON lines (one object a
// line). The columns, or keys, are lod0, lod1, one for each plain keyword (texture), colorkey,
// autolod and output; paths are relative to the manifest's folder; an empty value is a value not
// given.

#include "base/Outcome.h"
#include "object/Request.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace slt {

struct ManifestRow {
    int number = 0;       // 1-based, counting rows only (no header, no blank lines)
    qsizetype line = 0;   // 1-based line of the manifest where the row starts
    Request request;
    QString problem;      // why the row cannot run as written; "" when it can
};

struct Manifest {
    enum class Format { Csv, JsonLines };
    QString path;         // as given; "-" for standard input
    Format format = Format::Csv;
    std::vector<ManifestRow> rows;
};

// A column, or key, of a manifest, and how its value is written where it is more than a name or
// a text ("A0,A1"; "" otherwise).
struct ManifestColumn {
    QString name;
    QString form;
};
// Every column in the order the help lists them, one for each plain keyword among them.
std::vector<ManifestColumn> manifestColumns();

// .jsonl and .ndjson, or a first non-blank character "{": JSON lines; otherwise CSV.
Manifest::Format manifestFormat(const QString &path, QByteArrayView text);
// Whether the name ends as a manifest's does (.csv, .jsonl, .ndjson; any letter case), so that a
// front end takes the file as one of its own accord.
bool hasManifestName(const QString &path);

// Reads the manifest ("-": standard input). The report's refusal says why it cannot be read, or
// why its shape is wrong (a CSV header or quoting fault); a bad row is no reason, it gets a
// problem.
mw::Report readManifest(const QString &path, Manifest &manifest);
// The same for text already read; folder is where relative paths start.
mw::Report parseManifest(QByteArrayView text, const QString &folder, Manifest::Format format, Manifest &manifest);

// The requests as a manifest that readManifest reads back to the same requests: the columns of
// manifestColumns(), paths relative to folder where they lie below it, absolute otherwise; values
// not given are empty (CSV) or left out (JSON lines, typed values as the manifest takes them).
QByteArray manifestText(const std::vector<Request> &rows, Manifest::Format format, const QString &folder);
// Exactly what `meshwright-cli batch` would run for that text saved in folder:
// parseManifest(manifestText(...)).
Manifest manifestOf(const std::vector<Request> &rows, const QString &folder);

} // namespace slt

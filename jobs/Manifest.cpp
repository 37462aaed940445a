/*
 * Turns a manifest's bytes, as CSV or as JSON lines, into numbered rows that each hold a request,
 * and turns requests back into such text. Both readers fill a Cells, one text per column, and
 * rowFrom makes the row from it, so paths, standard streams and a missing output follow one set of
 * rules. A bad row keeps its first problem and the rows after it are still read; a file that
 * cannot be read, a CSV with broken quoting or a CSV with a wrong header is refused whole. The
 * writer uses the same column numbers and tests typed JSON values by passing them back through the
 * reader's jsonText.
 */
#include "jobs/Manifest.h"

#include "platform/FileIO.h"
#include "format/SourceFiles.h"
#include "object/Keywords.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QHash>
#include <QJsonParseError>

#include <cmath>
#include <optional>

namespace slt {

namespace {

// The columns, or keys: the sources, one for each plain keyword, the colour key, the transition
// points, the output.
enum Column { Lod0, Lod1, FirstPlain };

// A column's number is its index in this list, so the order in manifestColumns() has to agree with
// Column, ColorKey(), AutoLOD() and Output().
QStringList columnNames()
{
    QStringList out;
    for (const ManifestColumn &c : manifestColumns())
        out << c.name;
    return out;
}

// These three are functions because they stand after the plain keywords, whose count comes from
// plainKeywords(). With four of them, ColorKey() is 2 + 4 = 6, AutoLOD() 7 and Output() 8.
int ColorKey() { return int(FirstPlain + plainKeywords().size()); }
int AutoLOD() { return ColorKey() + 1; }
int Output() { return ColorKey() + 2; }

// The plain keyword of a column, or nullptr.
const PlainKeyword *plainOf(int column)
{
    // For Lod0 and Lod1 the difference is negative and wraps to a huge size_t; the test of column
    // against FirstPlain below keeps that index from being used.
    const size_t k = size_t(column - FirstPlain);
    return column >= FirstPlain && k < plainKeywords().size() ? &plainKeywords()[k] : nullptr;
}

QString columnName(int column) { return columnNames().at(column); }

// Ignores case, which is what a CSV header is allowed; the JSON reader compares the spelling once
// more by itself. Returns -1 for an unknown name.
int columnOf(const QString &name)
{
    const QStringList names = columnNames();
    for (int i = 0; i < names.size(); ++i)
        if (name.compare(names[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString knownColumns() { return columnNames().join(QStringLiteral(", ")); }

// A row's cells by column, "" for a value not given; the first problem with them, if any.
struct Cells {
    // Sized for all columns from the start, so a reader may set cells in any order and those it
    // never sets read as not given.
    QStringList value = QStringList(columnNames().size(), QString());
    // Whoever sets this first wins: later checks look whether it is empty before they write.
    QString problem;
};

QString resolved(const QString &folder, const QString &path)
{
    // Relative paths count from the manifest's folder, not from the process's current one. With no
    // folder, or ".", the two are the same and the text stays as typed.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || folder.isEmpty() || folder == QLatin1String("."))
        return path;
    return QDir(folder).filePath(path);
}

} // namespace

// Made from the rows as they are now, so that rows tried out beside the program's have columns.
std::vector<ManifestColumn> manifestColumns()
{
    // Adding or moving an entry here renumbers the columns: the Column enum and the functions that
    // count from FirstPlain must change with it.
    std::vector<ManifestColumn> out{{QStringLiteral("lod0"), QString()}, {QStringLiteral("lod1"), QString()}};
    for (const PlainKeyword &k : plainKeywords())
        out.push_back({QLatin1String(k.option), QString()});
    out.push_back({QStringLiteral("colorkey"), QStringLiteral("R,G,B, or none for no colour key")});
    out.push_back({QStringLiteral("autolod"), QStringLiteral("A0,A1")});
    out.push_back({QStringLiteral("output"), QString()});
    return out;
}

namespace {

// Makes a row even from cells that already have a problem, so that the row keeps its number and
// line and can be reported in its place.
ManifestRow rowFrom(const Cells &cells, const QString &folder, int number, qsizetype line)
{
    ManifestRow row;
    row.number = number;
    row.line = line;
    row.problem = cells.problem;
    Request &r = row.request;
    r.wording = Request::Wording::Columns;
    // Tested on the cells as typed, before resolved() runs: in folder "in", a "-" would become
    // "in/-" and pass for an ordinary file.
    for (const int c : {int(Lod0), int(Lod1), Output()})
        if (row.problem.isEmpty() && isStandardStream(cells.value[c]))
            row.problem = QStringLiteral("the %1 column is -: a batch row reads and writes files, not standard "
                                         "input or output")
                              .arg(columnName(c));
    r.lod0 = resolved(folder, cells.value[Lod0]);
    r.lod1 = resolved(folder, cells.value[Lod1]);
    r.output = resolved(folder, cells.value[Output()]);
    // Only values that are there go into the map, so an empty cell and a column left out both mean
    // "not given".
    for (size_t k = 0; k < plainKeywords().size(); ++k)
        if (const QString &value = cells.value[int(FirstPlain + k)]; !value.isEmpty())
            r.plain.insert(plainKeywords()[k].name, value);
    // "none" in any case asks for no colour key; other text is handed on as typed, without a check
    // of its numbers here.
    const QString &key = cells.value[ColorKey()];
    if (key.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        r.noColorKey = true;
    else if (!key.isEmpty())
        r.colorKey = key;
    if (!cells.value[AutoLOD()].isEmpty())
        r.autoLOD = cells.value[AutoLOD()];
    // Comes last, so that an earlier problem, which may be why the output is empty, is the one
    // reported.
    if (row.problem.isEmpty() && r.output.isEmpty())
        row.problem = QStringLiteral("no output file is given (the output column is empty)");
    return row;
}

// --- CSV -------------------------------------------------------------------------------------

struct Record {
    // Where the record starts; a quoted field with line ends in it can make the record run over
    // several lines.
    qsizetype line = 0;
    QStringList fields;
};

// Splits the text into records: fields separated by commas, a field in double quotes may hold
// commas, line ends and "" for a quote. Unquoted fields lose their surrounding blanks.
bool splitRecords(const QString &text, std::vector<Record> &records, QString &error)
{
    const qsizetype n = text.size();
    qsizetype line = 1;
    qsizetype i = 0;
    // The end of the text counts as a line end too, so code that asks isEnd first may then read
    // text[i] without a bounds test of its own.
    const auto isEnd = [&](qsizetype at) {
        return at >= n || text[at] == QLatin1Char('\r') || text[at] == QLatin1Char('\n');
    };
    // Takes "\r\n", a lone "\r" or a lone "\n" as one line end. At the end of the text it moves
    // nothing.
    const auto skipLineEnd = [&] {
        if (i < n && text[i] == QLatin1Char('\r'))
            ++i;
        if (i < n && text[i] == QLatin1Char('\n'))
            ++i;
        ++line;
    };
    while (i < n) {
        Record rec;
        rec.line = line;
        for (;;) {
            QString field;
            if (i < n && text[i] == QLatin1Char('"')) {
                // Kept for the message: an unclosed quote is noticed only at the end of the text,
                // when line has long moved on from where the mistake is.
                const qsizetype opened = line;
                ++i;
                for (;;) {
                    if (i >= n) {
                        error = QStringLiteral("line %1: a quoted field is not closed").arg(opened);
                        return false;
                    }
                    const QChar c = text[i];
                    if (c == QLatin1Char('"')) {
                        // A doubled quote stands for one and does not close the field: "a ""b"""
                        // in the file reads as a "b".
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Counts a line end inside the field once: for "\r\n" the "\r" is passed over
                    // here and the "\n" counts. The characters themselves stay in the field
                    // unchanged.
                    if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))))
                        ++line;
                    field += c;
                    ++i;
                }
                // Blanks are allowed after a closing quote but not before an opening one: a field
                // that starts with a blank takes the unquoted branch, where its quote is refused.
                while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
                    ++i;
                if (!isEnd(i) && text[i] != QLatin1Char(',')) {
                    error = QStringLiteral("line %1: text after the closing quote of a field").arg(line);
                    return false;
                }
            } else {
                const qsizetype from = i;
                while (!isEnd(i) && text[i] != QLatin1Char(','))
                    ++i;
                field = text.mid(from, i - from).trimmed();
                if (field.contains(QLatin1Char('"'))) {
                    error = QStringLiteral("line %1: a quote inside a field that does not start with one (quote "
                                           "the whole field and double the quotes in it)")
                                .arg(line);
                    return false;
                }
            }
            rec.fields << field;
            // A comma promises another field even when nothing follows, so "a," gives two fields,
            // the second empty.
            if (i < n && text[i] == QLatin1Char(',')) {
                ++i;
                continue;
            }
            break;
        }
        skipLineEnd();
        // A line that is empty or holds only blanks gives no record, but still counts in the line
        // numbers. A line such as ",," is three empty fields and stays a record.
        const bool blank = rec.fields.size() == 1 && rec.fields.front().isEmpty();
        if (!blank)
            records.push_back(std::move(rec));
    }
    return true;
}

bool parseCsv(const QString &text, const QString &folder, Manifest &manifest, QString &error)
{
    std::vector<Record> records;
    // One broken quote refuses the whole file, because it leaves open where the records after it
    // begin. Nothing has been added to the manifest by then.
    if (!splitRecords(text, records, error))
        return false;
    if (records.empty()) {
        error = QStringLiteral("no header row (columns %1)").arg(knownColumns());
        return false;
    }
    const Record &header = records.front();
    // The column for each position in a row, so the header may name columns in any order: with
    // four plain keywords, "output,lod0" gives {8, 0}.
    std::vector<int> columnAt;
    std::vector<bool> seen(size_t(columnNames().size()));
    for (const QString &name : header.fields) {
        const int c = columnOf(name);
        // A trailing comma in the header makes an empty name, which is unknown and refused like
        // any other.
        if (c < 0) {
            error = QStringLiteral("line %1: unknown column \"%2\" (the columns are %3)")
                        .arg(header.line)
                        .arg(name, knownColumns());
            return false;
        }
        // Since columnOf ignores case, "lod0" and "LOD0" are the same column here. Without this
        // test the later field would silently replace the earlier one.
        if (seen[c]) {
            error = QStringLiteral("line %1: the column %2 is there twice").arg(header.line).arg(name);
            return false;
        }
        seen[c] = true;
        columnAt.push_back(c);
    }
    for (const int c : {int(Lod0), Output()})
        if (!seen[c]) {
            error = QStringLiteral("line %1: the header has no %2 column").arg(header.line).arg(columnName(c));
            return false;
        }
    // Counts records, not lines: blank lines take no number, while the record's line still says
    // where it stands in the file.
    int number = 0;
    for (size_t r = 1; r < records.size(); ++r) {
        const Record &rec = records[r];
        Cells cells;
        // A row shorter than the header leaves its last columns as not given. Extra fields are
        // accepted when empty, so stray commas at the end do no harm, and are a problem otherwise.
        for (qsizetype f = 0; f < rec.fields.size(); ++f) {
            if (f < qsizetype(columnAt.size()))
                cells.value[columnAt[size_t(f)]] = rec.fields[f];
            else if (!rec.fields[f].isEmpty() && cells.problem.isEmpty())
                cells.problem = QStringLiteral("the row has %1 fields, the header %2").arg(rec.fields.size()).arg(columnAt.size());
        }
        manifest.rows.push_back(rowFrom(cells, folder, ++number, rec.line));
    }
    return true;
}

// --- JSON lines ------------------------------------------------------------------------------

QString jsonText(const QJsonValue &v, int column, QString &problem)
{
    // Gives back an empty text so that callers can return its result directly. Empty also means
    // "not given", so problem is the only sign that the value was wrong.
    const auto wrong = [&](const char *expected) {
        if (problem.isEmpty())
            problem = QStringLiteral("the value of \"%1\" must be %2").arg(columnName(column),
                                                                            QLatin1String(expected));
        return QString();
    };
    // A null is the same as leaving the key out.
    if (v.isNull() || v.isUndefined())
        return QString();
    // A string is taken as typed in any column, which is how a value keeps a spelling that a JSON
    // number would lose, such as "0.250".
    if (v.isString())
        return v.toString();
    // A plain keyword's column takes what its type is, the colour key's and the points' theirs.
    const PlainKeyword *plain = plainOf(column);
    // The colour key and the transition points are no plain keywords and get Text here, so the
    // tests below ask for their columns by number as well.
    const KeywordType type = plain ? plain->type : KeywordType::Text;
    const bool colour = column == ColorKey() || type == KeywordType::Colour;
    const bool points = column == AutoLOD();
    // A number as a plain decimal, never with an exponent ("1e-05" is no plain decimal): the
    // shortest digits that give the same number back.
    const auto decimal = [](double d) { return QString::number(d, 'f', QLocale::FloatingPointShortest); };
    // rowFrom reads "none" as no colour key. The value true has no meaning and falls through to
    // the error at the end.
    if (column == ColorKey() && v.isBool() && !v.toBool())
        return QStringLiteral("none");
    if (type == KeywordType::Number && v.isDouble())
        return decimal(v.toDouble());
    // The array becomes the comma-separated text a CSV cell would hold: [255, 0, 255] gives
    // "255,0,255", and [0.25, 0] gives "0.25,0".
    if ((colour || points) && v.isArray()) {
        // Each item is one channel or point: a string holding a comma would make two.
        const QJsonArray array = v.toArray();
        const qsizetype wanted = colour ? 3 : 2;
        if (array.size() != wanted)
            return wrong(colour ? "an array of three numbers" : "an array of two numbers");
        QStringList items;
        for (const QJsonValue &item : array) {
            if (item.isDouble()) {
                const double d = item.toDouble();
                // A channel is a whole number: 255.5 is no channel, and rounding it would write
                // another value than the one given.
                if (colour && d != std::floor(d)) {
                    // Shown with 17 digits so the reader can see what is wrong: with 6, the value
                    // 255.0000001 would print as 255.
                    if (problem.isEmpty())
                        problem = QStringLiteral("the value of \"%1\" must be whole numbers (not %2)")
                                      .arg(columnName(column), QString::number(d, 'g', 17));
                    return QString();
                }
                items << (colour ? QString::number(d, 'f', 0) : decimal(d));
            } else if (item.isString() && !item.toString().contains(QLatin1Char(','))) {
                items << item.toString();
            } else {
                return wrong(colour ? "an array of three numbers" : "an array of two numbers");
            }
        }
        return items.join(QLatin1Char(','));
    }
    return wrong(column == ColorKey() ? "a string such as \"255,0,255\", an array of three numbers, or false"
                 : colour             ? "a string such as \"255,0,255\" or an array of three numbers"
                 : points             ? "a string such as \"0.250,0.000\" or an array of two numbers"
                 : type == KeywordType::Number ? "a number such as 0.5 or a string that holds one"
                                               : "a string");
}

// The first key the object in json (a valid JSON object) holds twice, with the 1-based characters
// where both stand; QJsonDocument would keep the last value without a word.
struct DuplicateKey {
    QString key;
    qsizetype first = 0;
    qsizetype second = 0;
};
std::optional<DuplicateKey> duplicateKey(const QString &json)
{
    // Each key found so far, with the 1-based character where its opening quote stands.
    QHash<QString, qsizetype> seen;
    int depth = 0;
    const qsizetype n = json.size();
    // Strings are stepped over whole, so a brace or bracket inside one does not change depth. This
    // relies on the text having parsed as JSON already.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = json[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char('}') || c == QLatin1Char(']'))
            --depth;
        if (c != QLatin1Char('"'))
            continue;
        const qsizetype start = i;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. The loop stops with i on the closing quote.
        for (++i; i < n && json[i] != QLatin1Char('"'); ++i)
            if (json[i] == QLatin1Char('\\'))
                ++i;
        // Only the outer object's own keys are compared; strings in nested objects and arrays lie
        // deeper.
        if (depth != 1)
            continue;
        qsizetype after = i + 1;
        while (after < n && json[after].isSpace())
            ++after;
        if (after >= n || json[after] != QLatin1Char(':'))
            continue; // a value, not a key
        // The key with its escapes read, so that "a" and "\u0061" are the same key; one without
        // escapes is its characters (the line is valid JSON), with no parse of its own.
        const QString token = json.mid(start, i + 1 - start);
        // Wrapped in an array because QJsonDocument parses a whole document, not a string by
        // itself.
        const QString key =
            token.contains(QLatin1Char('\\'))
                ? QJsonDocument::fromJson((QStringLiteral("[") + token + QLatin1Char(']')).toUtf8()).array().at(0).toString()
                : token.mid(1, token.size() - 2);
        const auto it = seen.constFind(key);
        // For {"lod0":"a","lod0":"b"} this returns the key lod0 with positions 2 and 13.
        if (it != seen.constEnd())
            return DuplicateKey{key, *it, start + 1};
        seen.insert(key, start + 1);
    }
    return std::nullopt;
}

void parseJsonLines(const QString &text, const QString &folder, Manifest &manifest)
{
    // A JSON string cannot hold a raw line end, so splitting here never cuts an object that is
    // written on one line as the format asks.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int number = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        QString line = lines[l];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        Cells cells;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            cells.problem = QStringLiteral("not a JSON object: %1 at character %2")
                                .arg(parseError.errorString())
                                .arg(parseError.offset + 1);
        } else if (!doc.isObject()) {
            cells.problem = QStringLiteral("not a JSON object");
        } else if (const std::optional<DuplicateKey> twice = duplicateKey(line)) {
            cells.problem = QStringLiteral("the key \"%1\" is there twice (at characters %2 and %3); give it once")
                                .arg(twice->key)
                                .arg(twice->first)
                                .arg(twice->second);
        } else {
            const QJsonObject object = doc.object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                const int c = columnOf(it.key());
                // columnOf would accept "LOD0", but keys must be spelled exactly: duplicateKey
                // tells "lod0" and "LOD0" apart, and both would fill the same cell.
                if (c < 0 || it.key() != columnName(c)) {
                    if (cells.problem.isEmpty())
                        cells.problem = QStringLiteral("unknown key \"%1\" (the keys are %2)").arg(it.key(), knownColumns());
                    continue;
                }
                // The remaining keys are still read after a problem; jsonText leaves the first
                // message in place.
                cells.value[c] = jsonText(it.value(), c, cells.problem);
            }
        }
        // A line that is no object becomes a row too, with its problem, so the rows after it keep
        // their numbers. The line is l + 1 because l counts from 0 and includes blank lines.
        manifest.rows.push_back(rowFrom(cells, folder, ++number, l + 1));
    }
}

} // namespace

namespace {
// Expects the suffix in lower case; both callers convert it first.
bool namesJsonLines(const QString &suffix)
{
    return suffix == QLatin1String("jsonl") || suffix == QLatin1String("ndjson");
}
} // namespace

bool hasManifestName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || namesJsonLines(suffix);
}

Manifest::Format manifestFormat(const QString &path, QByteArrayView text)
{
    // Only these suffixes settle the format. Any other name, ".csv" and standard input included,
    // is decided by the first character that is not blank: "{" means JSON lines.
    if (namesJsonLines(QFileInfo(path).suffix().toLower()))
        return Manifest::Format::JsonLines;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' ? Manifest::Format::JsonLines : Manifest::Format::Csv;
    }
    // Blank or empty text goes to the CSV reader, which refuses it for having no header row.
    return Manifest::Format::Csv;
}

// Needs manifest.path set beforehand, as a refusal names the file by it. Earlier rows are dropped,
// and a refused CSV leaves none.
mw::Report parseManifest(QByteArrayView text, const QString &folder, Manifest::Format format, Manifest &manifest)
{
    manifest.format = format;
    manifest.rows.clear();
    QString decoded = QString::fromUtf8(text);
    // A byte order mark left in would become part of the first column's name and make it unknown.
    if (decoded.startsWith(QChar(0xfeff)))
        decoded.remove(0, 1);
    if (format == Manifest::Format::JsonLines) {
        parseJsonLines(decoded, folder, manifest);
        // JSON lines are never refused as a whole; what is wrong with a line is in its row.
        return {};
    }
    QString error;
    if (parseCsv(decoded, folder, manifest, error))
        return {};
    return mw::Outcome::refusal(sourceDisplayName(manifest.path),
                                QStringLiteral("cannot be read as a manifest: %1").arg(error));
}

mw::Report readManifest(const QString &path, Manifest &manifest)
{
    // Set before the read, because parseManifest takes the name for its messages from it.
    manifest.path = path;
    const mw::SourceRead read = isStandardStream(path) ? mw::readStandardInput() : mw::readSourceFile(path);
    if (read.failure != mw::SourceRead::None) {
        const QString reason = read.failure == mw::SourceRead::NotRegular ? QStringLiteral("not a regular file")
                               : !read.reason.isEmpty()                    ? read.reason
                                                                           : read.error.description;
        return mw::Outcome::refusal(sourceDisplayName(path),
                                    QStringLiteral("cannot be read as a manifest: %1").arg(reason))
            .fromSystem();
    }
    // For "in/rows.csv" the folder is "in", so a cell "a.txt" means "in/a.txt"; for plain
    // "rows.csv" it is ".", which resolved() leaves out. Standard input has no folder, and its
    // relative paths stay as typed.
    const QString folder = isStandardStream(path) ? QString() : QFileInfo(path).path();
    return parseManifest(QByteArrayView(read.bytes), folder, manifestFormat(path, QByteArrayView(read.bytes)), manifest);
}

} // namespace slt

namespace slt {

namespace {

// Where a row's path goes in a manifest in folder: relative below it, absolute otherwise, and never
// a text the manifest reads as something else ("-" is standard input).
QString manifestPath(const QString &path, const QString &folder)
{
    if (path.isEmpty() || isStandardStream(path))
        return path;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Without a real folder to count from, only an absolute path means the same file wherever the
    // text is read.
    if (folder.isEmpty() || folder == QLatin1String("."))
        return absolute;
    // In folder /w, /w/a/b becomes "a/b", while /v/c would be "../v/c" and therefore stays
    // absolute. A file named "-" directly in the folder also stays absolute.
    const QString relative = QDir(QFileInfo(folder).absoluteFilePath()).relativeFilePath(absolute);
    if (relative.isEmpty() || relative == QLatin1String(".") || relative.startsWith(QLatin1String("../"))
        || relative == QLatin1String("..") || QDir::isAbsolutePath(relative) || isStandardStream(relative))
        return absolute;
    return relative;
}

// The cells of a request, by column (columns of them), "" for a value not given.
QStringList cellsOf(const Request &r, const QString &folder, qsizetype columns)
{
    QStringList cells(columns, QString());
    cells[Lod0] = manifestPath(r.lod0, folder);
    cells[Lod1] = manifestPath(r.lod1, folder);
    cells[Output()] = manifestPath(r.output, folder);
    for (size_t k = 0; k < plainKeywords().size(); ++k)
        cells[int(FirstPlain + k)] = r.plain.value(plainKeywords()[k].name);
    // A given colour key wins when noColorKey is set as well, since one cell can hold only one of
    // them.
    if (r.colorKey)
        cells[ColorKey()] = *r.colorKey;
    else if (r.noColorKey)
        cells[ColorKey()] = QStringLiteral("none");
    if (r.autoLOD)
        cells[AutoLOD()] = *r.autoLOD;
    return cells;
}

// A CSV field that reads back as the same text: quoted where a comma, a quote, a line end or
// blanks at either end would change it.
QString csvField(const QString &value)
{
    // The comparison with trimmed() is there because splitRecords strips blanks from unquoted
    // fields.
    const bool quoted = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
                        || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
                        || value != value.trimmed();
    if (!quoted)
        return value;
    QString out = value;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray jsonValueText(const QJsonValue &value)
{
    // QJsonDocument writes arrays and objects only, so the value is written as an array of one and
    // the brackets are cut off again.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// The value as its column's type takes it (a number, an array of channels or points, false for no
// colour key) where the manifest reads that back as the same text; the text itself otherwise.
QJsonValue typedValue(const QString &text, int column)
{
    QJsonValue typed;
    const PlainKeyword *plain = plainOf(column);
    const KeywordType type = plain ? plain->type : KeywordType::Text;
    bool ok = true;
    // Only this exact spelling becomes false, because false reads back as "none". "None" fails as
    // a number below and is written as a string.
    if (column == ColorKey() && text == QLatin1String("none")) {
        typed = false;
    } else if (type == KeywordType::Number) {
        typed = text.toDouble(&ok);
    } else if (column == ColorKey() || column == AutoLOD() || type == KeywordType::Colour) {
        const QStringList parts = text.split(QLatin1Char(','));
        QJsonArray items;
        for (const QString &part : parts) {
            // Stops at the first part that is no number, which leaves ok false for the test after
            // the branches.
            const double d = part.toDouble(&ok);
            if (!ok)
                break;
            items.append(d);
        }
        typed = items;
    } else {
        return text;
    }
    if (!ok)
        return text;
    // As a reader of the manifest will take it: from the written text, through the same rules.
    QJsonParseError error;
    // "255,0,255" reads back the same and is written as an array. "0.250,0.000" would come back as
    // "0.25,0", so it stays a string and keeps its digits. A wrong number of items sets problem
    // and stays a string too.
    const QJsonDocument back = QJsonDocument::fromJson('[' + jsonValueText(typed) + ']', &error);
    QString problem;
    if (error.error != QJsonParseError::NoError || jsonText(back.array().at(0), column, problem) != text
        || !problem.isEmpty())
        return text;
    return typed;
}

} // namespace

// folder is where the text is going to be kept: paths below it are written relative to it and must
// be read with the same folder.
QByteArray manifestText(const std::vector<Request> &rows, Manifest::Format format, const QString &folder)
{
    const QStringList names = columnNames();
    QByteArray out;
    if (format == Manifest::Format::Csv) {
        out += names.join(QLatin1Char(',')).toUtf8() + '\n';
        for (const Request &r : rows) {
            QStringList fields;
            for (const QString &cell : cellsOf(r, folder, names.size()))
                fields << csvField(cell);
            out += fields.join(QLatin1Char(',')).toUtf8() + '\n';
        }
        return out;
    }
    for (const Request &r : rows) {
        const QStringList cells = cellsOf(r, folder, names.size());
        QByteArray line = "{";
        for (int c = 0; c < cells.size(); ++c) {
            // A key left out reads the same as an empty cell, so only given values are written;
            // CSV has to keep its empty fields to hold the positions.
            if (cells[c].isEmpty())
                continue;
            if (line.size() > 1)
                line += ',';
            line += jsonValueText(names[c]) + ':' + jsonValueText(typedValue(cells[c], c));
        }
        out += line + "}\n";
    }
    return out;
}

Manifest manifestOf(const std::vector<Request> &rows, const QString &folder)
{
    Manifest manifest;
    // Made absolute because manifestPath() and resolved() both treat "." as no folder at all. An
    // empty folder stays empty, and the paths are then written absolute.
    const QString absolute = folder.isEmpty() ? folder : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The requests go out as CSV and come back through the reader, so rows made in a window pass
    // the same checks as rows from a file.
    parseManifest(manifestText(rows, Manifest::Format::Csv, absolute), absolute, Manifest::Format::Csv, manifest);
    // A path read back as it was given shares the caller's text: a window's rows and the batch of
    // them hold their paths once.
    const auto share = [](QString &read, const QString &given) {
        // The texts are equal, so this changes no value: QString shares its data on assignment,
        // and the copy made while reading is released.
        if (read == given)
            read = given;
    };
    // Rows and requests match by index: each request writes one record of several fields, which
    // splitRecords does not drop as blank, and the order is kept.
    for (std::size_t i = 0; i < manifest.rows.size() && i < rows.size(); ++i) {
        Request &read = manifest.rows[i].request;
        share(read.lod0, rows[i].lod0);
        share(read.lod1, rows[i].lod1);
        share(read.output, rows[i].output);
    }
    return manifest;
}

} // namespace slt

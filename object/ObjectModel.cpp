/*
 * Holds one object between opening and saving: the loaded sources, their line lists, and the
 * values that may be changed before a save. Opening validates a file, takes its values into the
 * model and announces each step through signals. A save restores the loaded lines, rewrites them
 * with the present values, then reads the result back with the lookup an open uses and reports
 * what would not come back. A scripted request drives the same steps in one call, and leaves the
 * writing to its caller. The second level's state steers both: 0 for none, 1 for a source added
 * here, 2 for a LOD 0 file that itself declares two or more.
 */
#include "object/ObjectModel.h"

#include "base/NumberRules.h"
#include "format/ProfileLookup.h"
#include "format/SourceValues.h"
#include "format/LineRewrites.h"
#include "platform/FileIO.h"
#include "save/Output.h"

#include <QStringList>

#include <algorithm>

namespace slt {

namespace {

// Compared with an outcome's procedure when a request is applied, so it must match the name that
// colour key errors carry. Otherwise a refused colour key would end the request before its own
// colour key is looked at.
const char ReadColorKeyProcedure[] = "ReadColorKeyINI";

// Works by address, so the keyword must be an element of the current plainKeywords() list. A copy
// of a row would give a meaningless index.
size_t indexOf(const PlainKeyword &keyword) { return size_t(&keyword - plainKeywords().data()); }

// The value the lookup reads from line, when it stands in section; "" for no line.
QByteArray valueOfLine(const char *section, const char *key, const QByteArray &line)
{
    if (line.isEmpty())
        return {};
    // A tiny file of two lines, such as "[Material - 0]" and "TextureMap=a.bmp", goes through the
    // normal lookup. Whatever the lookup does to a value is thus done to the expected one too, and
    // the two can be compared byte for byte.
    return mw::GetINIString(section, key, QByteArrayView(QByteArray("[") + section + "]\n" + line));
}

// How a save writes the line of a key in section: by its keyword's row, else by the rewrite
// of the key.
KeyRewrite keyRewriteOf(const char *key, const char *section)
{
    // The plain rows come first, then the fixed rewrites. A key known to neither is sought as the
    // first line anywhere that holds it, with no line added when it is missing.
    if (const PlainKeyword *k = plainKeyword(key))
        return keyRewrite(*k);
    if (const KeyRewrite *r = keyRewrite(key))
        return *r;
    return {{KeyRule::FirstAnywhere, section, key}, nullptr};
}

} // namespace

// The dereference relies on the TextureMap row, which the program's own list has and which extra
// keywords only add to.
QByteArray textureNameBytes(const QString &typed) { return keywordBytes(*plainKeyword(TextureMapKeyword), typed); }

// One slot for each keyword row, counted once here. The list of rows must therefore stay the same
// for as long as the model lives.
ObjectModel::ObjectModel(QObject *parent) : QObject(parent), m_plain(plainKeywords().size())
{
    m_autoLOD[0] = DefaultAutoLOD0;
    m_autoLOD[1] = DefaultAutoLOD1;
}

ObjectModel::~ObjectModel() = default;

// Emits the outcomes in order, then appends them to the caller's report. A report passed through
// here must not be announced again further up, or listeners would hear it twice.
void ObjectModel::announce(const mw::Report &report, mw::Report &into)
{
    for (const mw::Outcome &o : report)
        emit reported(o);
    into += report;
}

// --- Opening ---------------------------------------------------------------------------------------

mw::Report ObjectModel::openLOD0(const QString &path, bool *accepted)
{
    // The returned report can fail although the file was opened: a refused colour key is reported
    // after the new source is in place. The accepted flag tells the two apart, as it is set from
    // the validation alone.
    mw::Report report;
    mw::FlushINICache(path);
    // A loader set on the model takes the place of the read from disk.
    SourceFile source = m_loader ? m_loader(path) : SourceFile::load(path);
    announce(ValidateFileLOD0(source), report);
    if (accepted)
        *accepted = report.ok();
    // Nothing has been changed yet, so a refused file leaves the object that was open before as it
    // was.
    if (report.failed())
        return report;

    // What belonged to the former object goes before any new value is taken. The AutoLOD texts and
    // the colour channels are not reset here and keep their values unless the new file replaces
    // them. Listeners to the source change still see the old plain values.
    m_lod0 = std::move(source);
    m_lod1 = SourceFile();
    m_pendingLOD1 = SourceFile();
    m_lod1Lines.clear();
    m_numberOfLOD = 0;
    m_lod1State = 0;
    m_colorKeyRefused = false;
    emit changed(Change::Source);

    // Each plain value is emptied first, so that everything bound to it follows even when the
    // new file holds the same value.
    for (const PlainKeyword &keyword : plainKeywords()) {
        // With "a.bmp" held and "a.bmp" in the new file, this gives two changes, to empty and
        // back. Setting the equal value alone would give none.
        setPlainValue(keyword, QByteArray());
        setPlainValue(keyword, m_lod0.value(keyword.section, keyword.name));
    }
    // A refused colour key only ends its own step. The number of levels and the lines are still
    // read, so the model is complete apart from that key.
    takeColorKey(report);
    takeNumberOfLOD(report);
    announce(ReadFileLOD0(m_lod0Lines, m_lod0), report);
    emit changed(Change::Lines);
    return report;
}

void ObjectModel::takeColorKey(mw::Report &report)
{
    // Three ends are possible: no key sets the state to 0, an accepted key sets it to 1, and a
    // refused key leaves the state alone and emits no colour key change.
    const ColorKeyReading reading = ReadColorKeyINI(m_lod0);
    if (!reading.present) {
        m_colorKeyState = 0; // the channels keep their values
        emit changed(Change::ColorKey);
        return;
    }
    // The channels follow the file; a refused channel ends the reading there.
    const ColorKeyTake take = takeFileColorKey(reading.elements, m_channels);
    if (take.report.failed()) {
        m_colorKeyRefused = true;
        // A copy, because the file's name and the line of the key are added to it before it is
        // announced.
        mw::Report refused = take.report;
        refused.about(sourceDisplayName(m_lod0.path))
            .atLine(mw::INIKeyLine(MaterialSection, "ColorKey", m_lod0.text()));
        announce(refused, report);
        return;
    }
    m_colorKeyState = 1;
    emit changed(Change::ColorKey);
}

void ObjectModel::takeNumberOfLOD(mw::Report &report)
{
    const mw::Result<qint32> number = ReadNumberOfLOD(m_lod0);
    announce(number.report, report);
    // Without a number the count stays at the 0 set on opening, and the AutoLOD values are not
    // read.
    if (!number.value)
        return;
    m_numberOfLOD = *number.value;
    // State 2 marks a second level that comes from the file itself, so dropping an added source
    // later does not clear it.
    if (m_numberOfLOD >= 2)
        m_lod1State = 2;
    emit changed(Change::NumberOfLOD);
    if (m_numberOfLOD < 2)
        return;
    // Both values first, with their notices; then the fields take them.
    const mw::Result<QByteArray> a0 = ReadAutoLODValue(m_lod0, 0);
    // Announced before the second value is read, so the notices come in the order of the keys.
    announce(a0.report, report);
    const mw::Result<QByteArray> a1 = ReadAutoLODValue(m_lod0, 1);
    announce(a1.report, report);
    m_autoLOD[0] = *a0.value;
    m_autoLOD[1] = *a1.value;
    emit changed(Change::AutoLOD);
}

mw::Report ObjectModel::checkLOD1(const QString &path)
{
    // Only checks and sets aside. The current LOD 1 lines and state stay untouched, so a caller
    // can still turn back before adding or replacing. A refused file leaves an earlier pending
    // source where it was.
    mw::Report report;
    mw::FlushINICache(path);
    SourceFile source = m_loader ? m_loader(path) : SourceFile::load(path);
    announce(ValidateFileLOD1(source), report);
    if (report.ok())
        m_pendingLOD1 = std::move(source);
    return report;
}

mw::Report ObjectModel::loadLOD1Lines()
{
    // Needs a successful checkLOD1 first: the pending source is used up here, and a second call
    // without a new check would load an empty one.
    m_lod1 = std::move(m_pendingLOD1);
    m_pendingLOD1 = SourceFile();
    mw::Report report;
    announce(ReadFileLOD1(m_lod1Lines, m_lod1), report);
    emit changed(Change::Lines);
    return report;
}

mw::Report ObjectModel::addLOD1()
{
    // The state turns to 1 only after the lines are loaded, so a listener to the line change still
    // sees the former state. The AutoLOD texts go back to their defaults, which is why a caller
    // with its own values must set them afterwards.
    useDefaultAutoLOD();
    mw::Report report = loadLOD1Lines();
    m_lod1State = 1;
    emit changed(Change::LOD1);
    return report;
}

// Unlike adding, this keeps the AutoLOD texts and the state.
mw::Report ObjectModel::replaceLOD1() { return loadLOD1Lines(); }

void ObjectModel::dropLOD1()
{
    // Taken before the clearing below, which would otherwise hide that there was something to
    // drop.
    const bool had = hasLOD1Source() || m_lod1State == 1;
    m_lod1 = SourceFile();
    m_pendingLOD1 = SourceFile();
    m_lod1Lines.clear();
    // State 2 stays, as the LOD 0 file still declares its second level.
    if (m_lod1State == 1)
        m_lod1State = 0;
    if (had)
        emit changed(Change::LOD1);
}

// --- Values --------------------------------------------------------------------------------------

QByteArray ObjectModel::plainValue(const PlainKeyword &keyword) const { return m_plain[indexOf(keyword)]; }

QByteArray ObjectModel::textureMap() const { return plainValue(*plainKeyword(TextureMapKeyword)); }

void ObjectModel::setPlainValue(const PlainKeyword &keyword, const QByteArray &value)
{
    QByteArray &held = m_plain[indexOf(keyword)];
    // Equal values end here without a signal, so a bound field that writes back what it was just
    // told starts no further round.
    if (held == value)
        return;
    held = value;
    emit changed(Change::PlainValue);
}


void ObjectModel::setColorKeyState(int state)
{
    if (state == m_colorKeyState)
        return;
    m_colorKeyState = state;
    emit changed(Change::ColorKey);
}

QByteArray ObjectModel::colorKeyText() const
{
    // Uses the field texts and not the spin values: an emptied field keeps its last number in
    // value(), but counts as empty here.
    const QByteArray fields[3] = {m_channels[0].fieldText(), m_channels[1].fieldText(), m_channels[2].fieldText()};
    return colorKeyValue(fields);
}

void ObjectModel::setAutoLODText(int which, const QByteArray &text)
{
    // The index must be 0 or 1; it is not checked.
    if (m_autoLOD[which] == text)
        return;
    m_autoLOD[which] = text;
    emit changed(Change::AutoLOD);
}

void ObjectModel::useDefaultAutoLOD()
{
    // Compared before the texts are overwritten, so that both together give at most one signal.
    const bool same = m_autoLOD[0] == DefaultAutoLOD0 && m_autoLOD[1] == DefaultAutoLOD1;
    m_autoLOD[0] = DefaultAutoLOD0;
    m_autoLOD[1] = DefaultAutoLOD1;
    if (!same)
        emit changed(Change::AutoLOD);
}

std::vector<const LineList *> ObjectModel::outputLists() const
{
    // The pointers lead to the model's own lists, so they show later rewrites and must not outlive
    // the model. The second list can be empty in state 2, when no LOD 1 source has been loaded.
    if (m_lod1State > 0)
        return {&m_lod0Lines.lines(), &m_lod1Lines.lines()};
    return {&m_lod0Lines.lines()};
}

qsizetype ObjectModel::outputLines() const
{
    qsizetype lines = 0;
    for (const LineList *list : outputLists())
        lines += list->count();
    return lines;
}

// --- A script's request ----------------------------------------------------------------------------

mw::Report ObjectModel::apply(const Request &r)
{
    mw::Report report;
    const QString lod0Name = sourceDisplayName(r.lod0);
    // The file's colour key refused by the channels is the request's business: it may say which
    // colour key to write instead.
    std::optional<mw::Outcome> keyRefusal;
    // The opening has already emitted its outcomes. Here they are only sorted: the colour key's
    // error is held back, everything else goes into the report.
    for (const mw::Outcome &o : openLOD0(r.lod0)) {
        if (o.kind == mw::Outcome::Kind::Error && o.procedure == QLatin1String(ReadColorKeyProcedure))
            keyRefusal = o;
        else
            report.add(o);
    }
    if (report.failed())
        return report;

    if (!r.lod1.isEmpty()) {
        // Checked after the opening, because the number of levels is known only from the file just
        // read.
        if (!canAddLOD1()) {
            const QString why = QStringLiteral("already holds two levels of detail; no LOD 1 source can be added");
            report.add(mw::Outcome::refusalNaming(lod0Name, lod0Name + QLatin1Char(' ') + why)
                           .because(why)
                           .atLine(mw::INIKeyLine(LODInfoSection, "NumberOfLOD", m_lod0.text())));
            return report;
        }
        // Check and add follow each other directly here, but a failed check must still stop before
        // the add, which would take whatever is pending.
        report += checkLOD1(r.lod1);
        if (report.failed())
            return report;
        report += addLOD1();
        if (report.failed())
            return report;
    }
    // Has to come after the LOD 1 source is added, since adding puts the default values back.
    if (r.autoLOD) {
        if (m_lod1State == 0) {
            report.add(mw::Outcome::refusal(lod0Name, QStringLiteral("%1 needs a second level of detail: add one with %2")
                                                          .arg(r.valueName("autolod"), r.valueName("lod1"))));
            return report;
        }
        // Kept in the three-decimal form the dialog's fields give a value when they lose the focus.
        const QStringList points = r.autoLOD->split(QLatin1Char(','));
        // The text must have at least two parts. "10, 20" gives "10" and " 20", and the trimming
        // takes the blank off the second.
        for (int i = 0; i < 2; ++i)
            setAutoLODText(i, autoLODFieldText(points.at(i).trimmed().toLatin1()));
    }
    for (auto it = r.plain.begin(); it != r.plain.end(); ++it)
        if (const PlainKeyword *keyword = plainKeyword(it.key()))
            setPlainValue(*keyword, keywordBytes(*keyword, it.value()));
    // The request's own choice comes first, be it a key or none. The refusal held back from the
    // opening counts only when the request makes no choice.
    if (r.colorKey) {
        const QStringList channels = r.colorKey->split(QLatin1Char(','));
        // Needs three parts; "255,0,128" goes to channels 0, 1 and 2. The field's rules apply, so
        // a part above 255 is written as 255.
        for (int i = 0; i < 3; ++i)
            m_channels[i].setFieldText(channels.at(i).toLatin1());
        // Also needed after a refused file key, which left the state as it was.
        setColorKeyState(1);
    } else if (r.noColorKey) {
        setColorKeyState(0);
    } else if (keyRefusal) {
        const QString choice =
            QStringLiteral(" (choose %1 R,G,B or %2)").arg(r.valueName("colorkey"), r.valueName("no-colorkey"));
        report.add(mw::Outcome::refusal(lod0Name, keyRefusal->text + choice)
                       .because(keyRefusal->reason + choice)
                       .atLine(keyRefusal->line));
        return report;
    }
    // The checks name no file, so the LOD 0 name is put in here.
    report += checkSaveInputs().about(lod0Name);
    if (report.failed())
        return report;
    report += rewriteForSave();
    if (report.failed())
        return report;

    // A value the request gave that the output would not hold is refused, not dropped: the
    // script would take the file for what it asked.
    mw::Report refused;
    // The keys refused so far. They keep the two AutoLOD values to one refusal and later pick out
    // the notices to leave out.
    QStringList fields;
    for (const WrittenValue &v : writtenValues()) {
        if (v.holds())
            continue;
        const QLatin1String key(v.key);
        // Stays empty for a value the request did not give. Such a value is passed over below, and
        // what the rewrite said about it stands.
        QString given;
        if (r.plain.contains(QByteArray(v.key)))
            given = QStringLiteral("%1 gave %2, but").arg(r.valueName(plainKeyword(v.key)->option), r.plain.value(v.key));
        else if (key == QLatin1String("ColorKey") && r.colorKey)
            given = QStringLiteral("%1 gave %2, but").arg(r.valueName("colorkey"), *r.colorKey);
        else if (key == QLatin1String("ColorKey") && r.noColorKey)
            given = r.wording == Request::Wording::Options
                        ? QStringLiteral("%1 was given, but").arg(r.valueName("no-colorkey"))
                        : QStringLiteral("%1 gave none, but").arg(r.valueName("colorkey"));
        else if (key.startsWith(QLatin1String("AutoLOD#")) && r.autoLOD)
            given = QStringLiteral("%1 gave %2, but").arg(r.valueName("autolod"), *r.autoLOD);
        // One refusal for each value given.
        if (given.isEmpty() || (key.startsWith(QLatin1String("AutoLOD#")) && fields.contains(QLatin1String("AutoLOD#0"))))
            continue;
        const std::pair<QString, qsizetype> why = notHeldReason(v);
        const QString text = QStringLiteral("%1 %2; nothing is written").arg(given, why.first);
        refused.add(mw::Outcome::refusal(lod0Name, text).because(text).atLine(why.second));
        fields << key;
    }
    if (refused.isEmpty())
        return report;
    // The notices about the same values said less.
    mw::Report out;
    // Failures stay in any case; only notices whose field was refused are left out of the returned
    // report.
    for (const mw::Outcome &o : report)
        if (o.failed() || !fields.contains(o.field))
            out.add(o);
    return out += refused;
}

// --- Save As ---------------------------------------------------------------------------------------

mw::Report ObjectModel::checkSaveInputs() const
{
    // Gives the first problem only, plain keywords before the colour key. The outcome's field
    // names the entry concerned, for instance "ColorKey1" for green.
    for (const PlainKeyword &keyword : plainKeywords()) {
        if (keyword.requiredMessage && plainValue(keyword).isEmpty()) {
            mw::Outcome o = mw::Outcome::refusal(QString(), QString::fromLatin1(keyword.requiredMessage))
                                .because(QStringLiteral("the %1 name is empty").arg(QLatin1String(keyword.name)));
            o.field = QLatin1String(keyword.name);
            return o;
        }
    }
    // With state 0 no key is written, so empty channels do not matter.
    if (m_colorKeyState > 0) {
        // The lowest empty channel is pointed at.
        for (int i = 0; i < 3; ++i) {
            if (m_channels[i].fieldText().isEmpty()) {
                mw::Outcome o =
                    mw::Outcome::refusal(QString(), QString::fromLatin1(msg::CompleteColorKey))
                        .because(QStringLiteral("the ColorKey %1 channel is empty").arg(QLatin1String(channelName(i))));
                o.field = QStringLiteral("ColorKey%1").arg(i);
                return o;
            }
        }
    }
    return {};
}

mw::Report ObjectModel::rewriteForSave()
{
    // Start from the loaded lines, so a repeated save writes what a first save with these values
    // would, instead of stacking a second set of LOD lines on the first.
    m_lod0Lines.restore();
    m_lod1Lines.restore();
    LineList &lod0 = m_lod0Lines.lines();
    mw::Report lod0Report;
    for (const PlainKeyword &keyword : plainKeywords()) {
        // The rewrites run in row order on the same list, so each one works on the lines the
        // earlier ones left.
        const KeyRewrite rewrite = keyRewrite(keyword);
        lod0Report += UpdateKeywordLOD0(lod0, rewrite.place, plainValue(keyword), keyword.procedure,
                                        keyword.missingNotice, rewrite.insertAfter);
    }
    const QByteArray fields[3] = {m_channels[0].fieldText(), m_channels[1].fieldText(), m_channels[2].fieldText()};
    // Called in state 0 as well, as the rewrite is given the state along with the texts.
    lod0Report += UpdateColorKeyLOD0(lod0, m_colorKeyState, fields);
    mw::Report lod1Report;
    if (m_lod1State > 0) {
        lod0Report += UpdateLODInformation(lod0, m_lod1State, m_autoLOD[0], m_autoLOD[1]);
        lod1Report += UpdateLOD1(m_lod1Lines.lines());
    }
    // What a later open would not read back as the save wrote it.
    if (lod0Report.ok()) {
        // Runs only when the rewrites themselves did not fail. It looks at the finished lines, so
        // it also finds a value that was rewritten in one place while a later open reads it from
        // another.
        for (const WrittenValue &v : writtenValues()) {
            if (v.holds())
                continue;
            const std::pair<QString, qsizetype> reason = notHeldReason(v);
            const QString &why = reason.first;
            const auto said = [&](const char *text, mw::Outcome::Kind kind, const QString &plain) {
                mw::Outcome o = kind == mw::Outcome::Kind::Notice ? mw::Outcome::notice(QString(), QLatin1String(text))
                                                                  : mw::Outcome::refusal(QString(), QLatin1String(text));
                o.because(plain).atLine(reason.second);
                o.field = QLatin1String(v.key);
                lod0Report.add(o);
            };
            // The rewrite may have given the missing-line notice already; the field it carries
            // shows that, and the notice is not given twice.
            const bool noticed = std::any_of(lod0Report.begin(), lod0Report.end(),
                                             [&](const mw::Outcome &o) { return o.field == QLatin1String(v.key); });
            const PlainKeyword *plain = plainKeyword(v.key);
            if (plain && plain->missingNotice && !noticed)
                said(plain->missingNotice, mw::Outcome::Kind::Notice, why);
            else if (qstrcmp(v.key, "ColorKey") == 0)
                said(msg::ColorKeyKeywordNotFound, mw::Outcome::Kind::Notice, why);
            else if (qstrcmp(v.key, "NumberOfLOD") == 0)
                said(msg::NumberOfLODKeywordNotFound, mw::Outcome::Kind::Refusal,
                     QStringLiteral("a file with a LOD 1 source added declares NumberOfLOD=2, but %1; nothing is "
                                    "written")
                         .arg(why));
        }
    }
    mw::Report report;
    announce(lod0Report.about(sourceDisplayName(m_lod0.path)), report);
    announce(lod1Report.about(sourceDisplayName(m_lod1.path)), report);
    return report;
}

std::vector<ObjectModel::WrittenValue> ObjectModel::writtenValues() const
{
    // The output's lines in order, the LOD 1 block after the LOD 0 lines; a lookup stops at the
    // end of the first section it looks in, so this reads little of a large file.
    const std::vector<const LineList *> lists = outputLists();
    const auto held = [&lists](const char *section, const char *key) {
        size_t list = 0;
        qsizetype index = 0;
        return mw::GetINIStringFromLines(section, key, [&](QByteArray &line) {
            // A loop and not a single test, because the next list can be empty too.
            while (list < lists.size() && index >= lists[list]->count()) {
                ++list;
                index = 0;
            }
            if (list >= lists.size())
                return false;
            line = lists[list]->at(index++);
            return true;
        });
    };
    std::vector<WrittenValue> out;
    // Each key where its rewrite places it: a later open reads it in that section.
    const auto add = [&](const KeyPlace &place, const QByteArray &line) {
        // Pairs what the save meant to write, as the lookup would read it, with what the lookup
        // finds in the whole output.
        out.push_back({place.key, place.section, valueOfLine(place.section, place.key, line),
                       held(place.section, place.key)});
    };
    for (const PlainKeyword &keyword : plainKeywords())
        add(keyPlace(keyword), keyLine(keyPlace(keyword), plainValue(keyword)));
    // In state 0 the expected value is empty, so a colour key still readable in the output shows
    // up as a difference.
    add(rewrite::ColorKey.place,
        m_colorKeyState > 0 ? keyLine(rewrite::ColorKey.place, colorKeyText()) : QByteArray());
    // Only an added source changes the declared number; in state 2 the file already gives it.
    if (m_lod1State == 1)
        add(rewrite::NumberOfLOD.place, keyLine(rewrite::NumberOfLOD.place, QByteArrayLiteral("2")));
    if (m_lod1State > 0) {
        add(rewrite::AutoLOD0.place, keyLine(rewrite::AutoLOD0.place, m_autoLOD[0]));
        add(rewrite::AutoLOD1.place, keyLine(rewrite::AutoLOD1.place, m_autoLOD[1]));
    }
    return out;
}

std::pair<QString, qsizetype> ObjectModel::notHeldReason(const WrittenValue &v) const
{
    const QString key = QLatin1String(v.key);
    const QString section = QLatin1String(v.section);
    const QString held = QString::fromLatin1(v.held);
    const LineList &loaded = m_lod0Lines.loaded();
    // Line numbers from this lookup start at 1, while findKeyLine counts from 0 and is negative
    // for no line. Hence the "at - 1" and "rewritten + 1" below.
    const qsizetype at = mw::INIKeyLine(v.section, v.key, m_lod0.text());
    // The same rule as the save's, so that what is said is what the save did.
    const KeyRewrite rewrite = keyRewriteOf(v.key, v.section);
    const KeyPlace &place = rewrite.place;
    // How a save finds a key's line, in words: "holds \"KEY=\"" or "is the KEY line of [SECTION]".
    const auto found = [&](const char *k) {
        return place.rule == KeyRule::FirstAnywhere
                   ? QStringLiteral("holds \"%1=\"").arg(QLatin1String(k))
                   : QStringLiteral("is the %1 line of [%2]").arg(QLatin1String(k), section);
    };
    // Three cases follow: the output still reads the source's own line, it reads nothing, or it
    // reads some other value. The second half of each result is the source line to point at.
    if (at > 0 && v.held == m_lod0.value(v.section, v.key)) {
        // The source's own line, which the save did not rewrite.
        const QString read = QStringLiteral("the output would still read %1 %2 from line %3 (\"%4\")")
                                 .arg(key, held)
                                 .arg(at)
                                 .arg(QString::fromLatin1(loaded.at(at - 1)));
        const qsizetype rewritten = findKeyLine(loaded, place);
        if (rewritten < 0)
            return {read + QStringLiteral(", which no save rewrites: only a line holding \"%1=\", without a blank "
                                          "before the \"=\", is")
                               .arg(key),
                    at};
        return {read + QStringLiteral("; a save rewrites line %1 instead, the first that holds \"%2=\"")
                           .arg(rewritten + 1)
                           .arg(key),
                at};
    }
    if (v.held.isEmpty()) {
        const QString none = QStringLiteral("the output would hold no %1 in [%2]").arg(key, section);
        // The save did find a line, but the lookup for this section does not reach it.
        if (const qsizetype rewritten = findKeyLine(loaded, place); rewritten >= 0)
            return {none + QStringLiteral(": the line a save rewrites, line %1, the first that holds \"%2=\", is "
                                          "not in it")
                               .arg(rewritten + 1)
                               .arg(key),
                    rewritten + 1};
        QString why = none + QStringLiteral(": no line %1 to be rewritten").arg(found(v.key));
        qsizetype line = 0;
        // A key that can be inserted has a second chance, so the reason also says when the line to
        // insert after is missing, and points at that key's line as the lookup finds it.
        if (const char *after = rewrite.insertAfter) {
            line = mw::INIKeyLine(v.section, after, m_lod0.text());
            if (findKeyLine(loaded, insertionPlace(rewrite)) < 0)
                why += QStringLiteral(", and none %1 to put one after").arg(found(after));
        }
        return {why, line};
    }
    return {QStringLiteral("the output would read %1 %2 in [%3]").arg(key, held, section), at};
}

mw::Report ObjectModel::saveAs(const QString &path)
{
    // Does not check for empty entries; a caller that wants that runs checkSaveInputs first.
    mw::Report report = rewriteForSave();
    // A refused output is not written; the rewrites' other outcomes let the save go on.
    if (std::any_of(report.begin(), report.end(),
                    [](const mw::Outcome &o) { return o.kind == mw::Outcome::Kind::Refusal; }))
        return report;
    mw::Report written;
    // Collected apart, because the rewrite has already announced its own outcomes.
    announce(writeOutput(path), written);
    return report += written;
}

mw::Report ObjectModel::writeOutput(const QString &path) const
{
    // Writes the lists as they stand, so the rewrite must have run before, as it must for the two
    // methods that follow.
    if (m_lod1State > 0)
        return SaveFileCombined(m_lod0Lines.lines(), m_lod1Lines.lines(), path);
    return SaveFileLOD0(m_lod0Lines.lines(), path);
}

mw::Report ObjectModel::writeOutputTo(int descriptor) const
{
    return writeListsTo(descriptor, outputLists(), saveProcedure());
}

mw::Result<std::unique_ptr<mw::DurableFile>> ObjectModel::stageOutput(const QString &path) const
{
    return stageLists(outputLists(), path, saveProcedure());
}

mw::Report ObjectModel::probeOutput(const QString &path) const { return probeOutputTarget(path, saveProcedure()); }

} // namespace slt

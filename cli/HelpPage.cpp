// The command line's section of the help page, in HTML, and the page with it put in.
#include "cli/Documents.h"

#include "cli/Command.h"

namespace cli {

namespace {

// Every text from the descriptions has to pass through here or code() once, and only once: a
// second pass would show the entities themselves.
QString html(const QString &text) { return text.toHtmlEscaped(); }
QString code(const QString &text) { return QStringLiteral("<code>") + html(text) + QStringLiteral("</code>"); }

// The piece goes inside a heading tag the caller has opened, and its last tag is left open for the
// caller's ">". So "<h3" + anchor("cli-info") + ">" gives <h3 id="cli-info"><a
// name="cli-info"></a>.
QString anchor(const QString &id)
{
    return QStringLiteral(" id=\"%1\"><a name=\"%1\"></a").arg(id);
}

// The cells go in as they are, so callers pass finished HTML. Both are filled by one arg call;
// with two calls in a row, a "%2" inside the first text would be taken for the second's place.
QString row(const QString &first, const QString &second)
{
    return QStringLiteral("  <tr><td>%1</td><td>%2</td></tr>\n").arg(first, second);
}

// A gap adds nothing, since paragraphs and tables are set apart by their own tags.
QString description(const char *text)
{
    QString out;
    for (const Block &b : blocks(text)) {
        switch (b.kind) {
        case Block::Kind::Paragraph:
            out += QStringLiteral("<p>") + html(b.text) + QStringLiteral("</p>\n");
            break;
        case Block::Kind::Terms:
            out += QStringLiteral("<table>\n");
            for (const auto &t : b.terms)
                out += row(code(t.first), html(t.second));
            out += QStringLiteral("</table>\n");
            break;
        case Block::Kind::Gap:
            break;
        }
    }
    return out;
}

QString commandSection(const Command &c)
{
    const QString name = QLatin1String(c.name);
    QString out = QStringLiteral("<h3") + anchor(QStringLiteral("cli-") + name) + QStringLiteral(">meshwright-cli ")
                  + html(name) + QStringLiteral("</h3>\n");
    out += QStringLiteral("<pre>meshwright-cli ") + html(QLatin1String(c.usage)) + QStringLiteral("</pre>\n");
    out += description(c.description);
    const std::vector<const ExitStatus *> statuses = statusesOf(c);
    // Without this check a command that no status concerns would get a table with nothing but its
    // heading.
    if (!statuses.empty()) {
        out += QStringLiteral("<table>\n  <tr><th>Exit status</th><th>Meaning</th></tr>\n");
        for (const ExitStatus *s : statuses)
            out += row(QString::number(s->status), html(sentence(s->text(c))));
        out += QStringLiteral("</table>\n");
    }
    const std::vector<const Option *> &options = c.options;
    if (!options.empty()) {
        out += QStringLiteral("<table>\n  <tr><th>Option</th><th>Meaning</th></tr>\n");
        for (const Option *o : options)
            out += row(code(optionHead(o->option)),
                       html(sentence(o->option.description())));
        out += QStringLiteral("</table>\n");
    }
    // The lines are broken at 76 columns before they are escaped, so the width counts the
    // characters the reader sees and not the entities.
    for (const Example &e : c.examples)
        out += QStringLiteral("<p>") + html(QLatin1String(e.does)) + QStringLiteral(":</p>\n<pre>")
               + html(shellLines(QStringLiteral("meshwright-cli ") + QLatin1String(e.commandLine), 76)
                          .join(QLatin1Char('\n')))
               + QStringLiteral("</pre>\n");
    return out;
}

// The two literals join into one line, and helpPage looks for exactly that text: a page that wraps
// the comment or changes a character of it has no marker.
const QString Marker = QStringLiteral("<!-- The command line's section, made by the build from the command "
                                      "descriptions. -->");

} // namespace

QString helpPageSection()
{
    const Program &p = program();
    const std::vector<const Command *> all = allCommands();
    QString out = QStringLiteral("<h2") + anchor(QStringLiteral("cli"))
                  + QStringLiteral(">Command line: meshwright-cli</h2>\n");
    out += QStringLiteral("<p><code>meshwright-cli</code> ") + html(QLatin1String(p.summary))
           + QStringLiteral(" ") + html(QLatin1String(p.notes)) + QStringLiteral("</p>\n<pre>");
    QStringList usages;
    for (const Command *c : all)
        usages << QStringLiteral("meshwright-cli ") + html(QLatin1String(c->usage));
    // last() takes the long name where the names run from short to long: "-h", "--help" gives
    // --help. It needs a list that is not empty.
    usages << QStringLiteral("meshwright-cli ") + html(p.help.names.last() + QStringLiteral(" | ")
                                                       + p.version.names.last());
    out += usages.join(QLatin1Char('\n')) + QStringLiteral("</pre>\n");

    out += QStringLiteral("<table>\n  <tr><th>Command</th><th>What it does</th></tr>\n");
    // The link's target is the anchor commandSection makes from the same prefix and name, so the
    // two must change together.
    for (const Command *c : all)
        out += row(QStringLiteral("<a href=\"#cli-%1\">%2</a>").arg(QLatin1String(c->name), code(QLatin1String(c->name))),
                   html(sentence(QLatin1String(c->summary))));
    for (const ProgramOption *o : {&p.help, &p.version})
        out += row(code(o->names.join(QStringLiteral(", "))), html(sentence(QLatin1String(o->help))));
    out += QStringLiteral("</table>\n");

    for (const Command *c : all)
        out += commandSection(*c);

    // This id shares the prefix of the commands' anchors; a command named status would get the
    // same one.
    out += QStringLiteral("<h3") + anchor(QStringLiteral("cli-status")) + QStringLiteral(">Exit status</h3>\n<table>\n");
    for (const ExitStatus &s : p.statuses)
        out += row(QString::number(s.status), html(sentence(s.text())));
    out += QStringLiteral("</table>\n");
    return out;
}

std::optional<QString> helpPage(const QString &page)
{
    const qsizetype at = page.indexOf(Marker);
    // The second search starts one character after the first find, so it can only find another
    // marker.
    if (at < 0 || page.indexOf(Marker, at + 1) >= 0)
        return std::nullopt;
    // page is const, so a copy is changed. The section's last newline is dropped because whatever
    // followed the marker in the page, usually its line end, stays.
    return QString(page).replace(at, Marker.size(), helpPageSection().chopped(1));
}

} // namespace cli

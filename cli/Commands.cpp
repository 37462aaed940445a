// The commands of meshwright-cli. A new command is a file of its own with its description, and
// one line here; the help, the manual page, the completions and the messages that list the
// commands take it from this list.
#include "cli/Command.h"

namespace cli {

const std::vector<const Command *> &commands()
{
    static const std::vector<const Command *> list{&infoCommand(), &checkCommand(), &buildCommand(),
                                                   &batchCommand()};
    return list;
}

const Command *findCommand(const QString &name)
{
    for (const Command *c : commands())
        if (name == QLatin1String(c->name))
            return c;
    return nullptr;
}

QString commandNames(const QString &last)
{
    QString out;
    const std::vector<const Command *> &list = commands();
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += i + 1 == list.size() ? last : QStringLiteral(", ");
        out += QLatin1String(list[i]->name);
    }
    return out;
}

} // namespace cli

#include "ui/MessageBox.h"

#include "desktop/SettingsStore.h"
#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

namespace mwui {

namespace {
MessageBox::Handler &handler()
{
    static MessageBox::Handler current;
    return current;
}

// The path as the desktop spells it, with any byte that is no text shown as its character.
QString shownFile(const QString &file) { return mw::shownPath(QDir::toNativeSeparators(file)); }
} // namespace

QString Message::details() const
{
    QString where;
    if (!file.isEmpty()) {
        where = shownFile(file);
        if (line > 0)
            where = QCoreApplication::translate("MessageBox", "%1, line %2").arg(where).arg(line);
    }
    if (where.isEmpty() || reason.isEmpty())
        return where.isEmpty() ? reason : where;
    return QCoreApplication::translate("MessageBox", "%1: %2").arg(where, reason);
}

Message messageFor(const mw::Outcome &outcome, const QString &fallbackFile)
{
    Message m{outcome.text, {}, 0, {}};
    const QString file = outcome.file.isEmpty() ? fallbackFile : outcome.file;
    // What the text says already is not said again.
    const bool named = (outcome.namesFile && !outcome.file.isEmpty()) || outcome.text.contains(shownFile(file))
                       || outcome.text.contains(file);
    if (!file.isEmpty() && !named) {
        m.file = file;
        m.line = outcome.line;
    }
    if (!outcome.text.contains(outcome.reason))
        m.reason = outcome.reason;
    return m;
}

QString translatedMessage(const QString &text)
{
    // The core's messages are English for the command line; the window shows them in its
    // language, the procedure's name as it is. Lines below the first (files, reasons) are kept.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString first = text.left(lineEnd);
    const QString rest = lineEnd < 0 ? QString() : text.mid(lineEnd);
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected error in (\\S+): (.*) \\((-?\\s?\\d+)\\)$"));
    if (const QRegularExpressionMatch m = unexpected.match(first); m.hasMatch()) {
        const QByteArray description = m.captured(2).toUtf8();
        return QCoreApplication::translate("Messages", "Unexpected error in %1: %2 (%3)")
                   .arg(m.captured(1), QCoreApplication::translate("Errors", description.constData()), m.captured(3))
               + rest;
    }
    const QByteArray source = first.toUtf8();
    return QCoreApplication::translate("Messages", source.constData()) + rest;
}

void MessageBox::show(QWidget *parent, const Message &untranslated)
{
    Message message = untranslated;
    message.text = translatedMessage(untranslated.text);
    if (handler()) {
        handler()(parent, message);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(mw::ApplicationTitle), message.text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    // Below the text, apart from it: the text stays as it is described, whatever follows.
    if (const QString details = message.details(); !details.isEmpty()) {
        box.setInformativeText(details);
        // A file's name is never markup.
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    box.exec();
}

void MessageBox::setHandlerForTesting(Handler replacement) { handler() = std::move(replacement); }

void showReport(QWidget *parent, const mw::Report &report, const QString &fallbackFile)
{
    for (const mw::Outcome &o : report)
        MessageBox::show(parent, o, fallbackFile);
}

} // namespace mwui

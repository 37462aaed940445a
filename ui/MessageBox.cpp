#include "ui/MessageBox.h"

#include "desktop/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>

namespace mwui {

namespace {
MessageBox::Handler &handler()
{
    static MessageBox::Handler current;
    return current;
}
} // namespace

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

void MessageBox::show(QWidget *parent, const QString &untranslated, const QString &file)
{
    const QString text = translatedMessage(untranslated);
    if (handler()) {
        handler()(parent, text, file);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(mw::ApplicationTitle), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    if (!file.isEmpty())
        box.setInformativeText(QDir::toNativeSeparators(file));
    box.exec();
}

void MessageBox::setHandlerForTesting(Handler replacement) { handler() = std::move(replacement); }

void showReport(QWidget *parent, const mw::Report &report)
{
    for (const mw::Outcome &o : report)
        MessageBox::show(parent, o.text);
}

} // namespace mwui

/*
 * Passes each text to the handler set for tests, or else shows it in a modal box that blocks until
 * closed. showReport goes through the same call, so a handler sees its outcomes too.
 */
#include "ui/MessageBox.h"

#include "desktop/SettingsStore.h"

#include <QDir>
#include <QMessageBox>

namespace mwui {

namespace {
MessageBox::Handler &handler()
{
    static MessageBox::Handler current;
    return current;
}
} // namespace

void MessageBox::show(QWidget *parent, const QString &text, const QString &file)
{
    if (handler()) {
        handler()(parent, text, file);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(mw::ApplicationTitle), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Without this Qt may take a text that looks like HTML for markup.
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

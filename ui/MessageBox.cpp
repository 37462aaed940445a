#include "ui/MessageBox.h"

#include "desktop/SettingsStore.h"

#include <QMessageBox>

namespace mwui {

namespace {
MessageBox::Handler &handler()
{
    static MessageBox::Handler current;
    return current;
}
} // namespace

void MessageBox::show(QWidget *parent, const QString &text)
{
    if (handler()) {
        handler()(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(mw::ApplicationTitle), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MessageBox::setHandlerForTesting(Handler replacement) { handler() = std::move(replacement); }

void WindowMessageSink::showMessage(const QString &text, mw::MessageKind)
{
    MessageBox::show(m_parent, text);
}

} // namespace mwui

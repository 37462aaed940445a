/*
 * Builds a submenu of mutually exclusive language choices and ticks the one that matches the
 * stored setting. Picking another stores its code and shows a message; the texts already on screen
 * stay as they are. An empty code stands for the system's language throughout, from the list of
 * choices to the settings.
 */
#include "ui/LanguageMenu.h"

#include "desktop/SettingsStore.h"
#include "desktop/Translations.h"
#include "ui/MessageBox.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>

namespace mwui {

void addLanguageMenu(QMenu &menu, QWidget *parent)
{
    QMenu *languages = menu.addMenu(QCoreApplication::translate("mwui::LanguageMenu", "&Language"));
    languages->setObjectName(QStringLiteral("mnuLanguage"));
    auto *group = new QActionGroup(languages);
    const QString application = QString::fromLatin1(mw::ApplicationTitle);
    const QString stored = mw::storedLanguage(application);
    // Each language by its own name, so that a user finds theirs whatever the window speaks.
    QList<QPair<QString, QString>> choices = {{QString(), QCoreApplication::translate("mwui::LanguageMenu", "&System Language")},
                                              {QString::fromLatin1(mw::SourceLanguage), QStringLiteral("English")}};
    for (const QString &code : mw::shippedLanguages()) {
        QString name = QLocale(code).nativeLanguageName();
        // QLocale gives some names in lower case, so "français" becomes "Français"; an empty name
        // has no first letter to index.
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        choices.append({code, name});
    }
    for (const auto &[code, name] : choices) {
        QAction *action = languages->addAction(name);
        action->setObjectName(QStringLiteral("actLanguage_") + (code.isEmpty() ? QStringLiteral("system") : code));
        action->setProperty("mwLanguageName", !code.isEmpty());
        action->setCheckable(true);
        // A stored code that is not shipped (any more) means the system's language.
        const bool storedShipped =
            stored == QLatin1String(mw::SourceLanguage) || mw::shippedLanguages().contains(stored);
        // An empty stored code takes the second branch too, which ticks the system entry.
        action->setChecked(storedShipped ? code == stored : code.isEmpty());
        group->addAction(action);
        // Unlike toggled, triggered does not fire for setChecked, so building the menu stores
        // nothing. With parent as context, the connection ends when parent is destroyed.
        QObject::connect(action, &QAction::triggered, parent, [parent, application, code = code, stored] {
            if (code == stored)
                return;
            mw::storeLanguage(application, code);
            MessageBox::show(parent, QCoreApplication::translate("mwui::LanguageMenu", "The language changes when Meshwright starts again."));
        });
    }
}

} // namespace mwui

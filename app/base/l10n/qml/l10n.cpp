/*
 * Hands out registry texts and the current locale name as QString, and passes each loaded signal
 * of LocaleEvents on as textsChanged.
 */
#include "l10n.h"

#include "l10n/locale_events.h"
#include "l10n/message_registry.h"

L10n::L10n(QObject *parent)
    : QObject(parent)
{
    connect(&LocaleEvents::instance(), &LocaleEvents::loaded, this, &L10n::textsChanged);
}

QString L10n::localeName() const
{
    return QString::fromStdString(MessageRegistry::currentLocale());
}

QString L10n::text(const QString &key) const
{
    return QString::fromStdString(texts().text(key.toStdString()));
}

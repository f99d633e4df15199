#pragma once

#include <QObject>

// Tells the screens that a load changed the texts (every AppLocalizations::load, start-up and
// screen layer alike), so bound texts are read again.
class LocaleEvents : public QObject
{
    Q_OBJECT

public:
    static LocaleEvents &instance();

signals:
    void loaded();
};

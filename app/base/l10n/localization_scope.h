#pragma once

#include <memory>

#include <QObject>

#include "app_localizations.h"

// Holds the AppLocalizations that the screens below it (child objects and visual children) reach
// through AppLocalizations::of. The screen layer sets it after each load.
class LocalizationScope : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const std::shared_ptr<const AppLocalizations> &localizations() const { return m_localizations; }
    void setLocalizations(std::shared_ptr<const AppLocalizations> localizations)
    {
        m_localizations = std::move(localizations);
    }

private:
    std::shared_ptr<const AppLocalizations> m_localizations;
};

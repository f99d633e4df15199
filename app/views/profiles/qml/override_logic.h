#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/profile.h"
#include "models/rule.h"
#include "state/subscription.h"

class AppController;
namespace state {
class ProviderContainer;
}

// The override page of one profile: its kind (standard rules or a script), the chosen script,
// the switches that turn global rules off for it, and the preview of the configuration the core
// would get. Every change is stored at once; leaving the page applies the current profile again
// when its setup changed.
class OverrideLogic : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString overwriteType READ overwriteType NOTIFY profileChanged FINAL)
    Q_PROPERTY(QString scriptId READ scriptId NOTIFY profileChanged FINAL)
    Q_PROPERTY(QVariantList scripts READ scripts NOTIFY scriptsChanged FINAL)
    Q_PROPERTY(QVariantList globalRules READ globalRules NOTIFY globalRulesChanged FINAL)
    Q_PROPERTY(bool exists READ exists NOTIFY profileChanged FINAL)

public:
    OverrideLogic(AppController &controller, state::ProviderContainer &container, std::int64_t profileId,
                  QObject *parent = nullptr);
    ~OverrideLogic() override;

    std::int64_t profileId() const { return m_profileId; }
    void setProfileId(std::int64_t id);

    QString overwriteType() const;
    QString scriptId() const;
    QVariantList scripts() const;
    QVariantList globalRules() const;
    bool exists() const;

    Q_INVOKABLE void setType(const QString &type);
    // Choosing the chosen script again clears the choice.
    Q_INVOKABLE void chooseScript(const QString &id);
    Q_INVOKABLE void setGlobalRuleEnabled(const QString &ruleId, bool enabled);
    QCoro::Task<std::optional<std::string>> previewText();
    Q_INVOKABLE void preview(const QJSValue &onText);
    Q_INVOKABLE void closed();

signals:
    void profileChanged();
    void scriptsChanged();
    void globalRulesChanged();

protected:
    // The QML type's: the container and controller are handed over once QML has given the
    // view-model its engine (without a container the page shows nothing and changes nothing).
    OverrideLogic(std::int64_t profileId, QObject *parent) : QObject(parent), m_profileId(profileId) {}
    void useContainer(state::ProviderContainer *container);
    void useController(AppController *controller) { m_controller = controller; }

private:
    void watch();
    void takeProfile(const std::optional<Profile> &profile);

    // What the properties show, kept by the listeners: a getter that read the container would
    // recompute it inside a QML binding, and the listener's signal then re-entered that binding
    // (a binding loop on every property that depends on these).

    AppController *m_controller = nullptr;
    state::ProviderContainer *m_container = nullptr;
    std::int64_t m_profileId;
    std::vector<state::Subscription> m_subs;
    QString m_overwriteType;
    QString m_scriptId;
    bool m_exists = false;
    QVariantList m_scripts;
    std::vector<Rule> m_globalRules;
    std::vector<std::int64_t> m_disabledRuleIds;
    bool m_closedOnce = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "state/subscription.h"
#include "views/config/settings_field_access.h"

namespace state {
class ProviderContainer;
}

// One settings field for a row: SettingFieldViewModel { section: "patchClashConfig"; path: "/ipv6" }.
// `value` changes only when this field's stored value changes; `set(v)` stores the record with
// this field replaced. Maps (hosts, nameserver policy) also come as `entries`, a list of
// {key, value} in their stored order, and are written in order with `setEntries`.
class SettingFieldViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY valueChanged)
    Q_PROPERTY(int changes READ changes NOTIFY valueChanged)

public:
    explicit SettingFieldViewModel(QObject *parent = nullptr);
    // For tests: a field of the given container (otherwise the one of the view-model's screens,
    // ScreenServices::of, once QML has completed it).
    SettingFieldViewModel(state::ProviderContainer *container, const QString &section, const QString &path,
                          QObject *parent = nullptr);
    ~SettingFieldViewModel() override;

    QString section() const { return m_section; }
    void setSection(const QString &section);
    QString path() const { return m_path; }
    void setPath(const QString &path);
    QVariant value() const { return m_value; }
    QVariantList entries() const;
    // How often the value changed since the field was bound (tests read it: one change, one count).
    int changes() const { return m_changes; }

    // False (and a log line) when the value does not fit the field; nothing is stored then.
    Q_INVOKABLE bool set(const QVariant &value);
    Q_INVOKABLE bool setEntries(const QVariantList &entries);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sectionChanged();
    void pathChanged();
    void valueChanged();

private:
    void bind();
    bool store(const Json &value);

    state::ProviderContainer *m_container = nullptr;
    QString m_section;
    QString m_path;
    QVariant m_value;
    Json m_json;
    int m_changes = 0;
    bool m_complete = false;
    std::unique_ptr<SettingsFieldAccess> m_access;
    state::Subscription m_subscription;
};

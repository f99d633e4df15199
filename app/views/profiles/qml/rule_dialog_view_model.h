#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "views/profiles/rule_form.h"

// The rule dialog's state for QML: the action, content, target and flags, the line they make,
// and the rule the dialog closes with.
class RuleDialogViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY formChanged FINAL)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY formChanged FINAL)
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY formChanged FINAL)
    Q_PROPERTY(bool noResolve READ noResolve WRITE setNoResolve NOTIFY formChanged FINAL)
    Q_PROPERTY(bool src READ src WRITE setSrc NOTIFY formChanged FINAL)
    Q_PROPERTY(bool hasParams READ hasParams NOTIFY formChanged FINAL)
    Q_PROPERTY(QString line READ line NOTIFY formChanged FINAL)
    Q_PROPERTY(bool editing READ editing NOTIFY formChanged FINAL)
    Q_PROPERTY(QStringList actions READ actions CONSTANT FINAL)
    Q_PROPERTY(QStringList targets READ targets CONSTANT FINAL)

public:
    explicit RuleDialogViewModel(QObject *parent = nullptr);

    QString action() const { return QString::fromStdString(std::string(ruleActionText(m_form.action))); }
    void setAction(const QString &text);
    QString content() const { return QString::fromStdString(m_form.content); }
    void setContent(const QString &text);
    QString target() const { return QString::fromStdString(m_form.target); }
    void setTarget(const QString &text);
    bool noResolve() const { return m_form.noResolve; }
    void setNoResolve(bool on);
    bool src() const { return m_form.src; }
    void setSrc(bool on);
    bool hasParams() const { return m_form.hasParams(); }
    QString line() const { return QString::fromStdString(m_form.line()); }
    bool editing() const { return m_given.has_value(); }
    QStringList actions() const;
    QStringList targets() const;

    // Fills the form from a rule ({id, value, order}) or, for null, as a new rule.
    Q_INVOKABLE void load(const QVariant &rule);
    // The rule to close with ({id, value, order}).
    Q_INVOKABLE QVariantMap result() const;

signals:
    void formChanged();

private:
    RuleForm m_form;
    std::optional<Rule> m_given;
};

/*
 * Keeps one rule form for a QML dialog: load fills it, the setters change one field at a time, and
 * result turns it back into a map. The properties built from the form share the single signal
 * formChanged, because one field can alter others such as the line, so a setter emits it only on a
 * real change.
 */
#include "rule_dialog_view_model.h"

#include "views/profiles/qml/rule_list_logic.h"

RuleDialogViewModel::RuleDialogViewModel(QObject *parent) : QObject(parent), m_form(RuleForm::forRule(std::nullopt)) {}

void RuleDialogViewModel::setAction(const QString &text)
{
    // Text that matches no action leaves the form as it was and emits nothing.
    if (auto action = RuleForm::actionFromText(text.toStdString()); action && *action != m_form.action) {
        m_form.action = *action;
        emit formChanged();
    }
}

void RuleDialogViewModel::setContent(const QString &text)
{
    if (text.toStdString() != m_form.content) {
        m_form.content = text.toStdString();
        emit formChanged();
    }
}

void RuleDialogViewModel::setTarget(const QString &text)
{
    if (text.toStdString() != m_form.target) {
        m_form.target = text.toStdString();
        emit formChanged();
    }
}

void RuleDialogViewModel::setNoResolve(bool on)
{
    if (on != m_form.noResolve) {
        m_form.noResolve = on;
        emit formChanged();
    }
}

void RuleDialogViewModel::setSrc(bool on)
{
    if (on != m_form.src) {
        m_form.src = on;
        emit formChanged();
    }
}

QStringList RuleDialogViewModel::actions() const
{
    QStringList list;
    for (const std::string &text : RuleForm::actionTexts())
        list.append(QString::fromStdString(text));
    return list;
}

QStringList RuleDialogViewModel::targets() const
{
    QStringList list;
    for (const std::string &text : RuleForm::targets())
        list.append(QString::fromStdString(text));
    return list;
}

void RuleDialogViewModel::load(const QVariant &rule)
{
    // A map that ruleFromVariant refuses, such as one without "value", also counts as no rule: the
    // form starts as for a new one and editing is false.
    m_given = rule.isNull() ? std::nullopt : ruleFromVariant(rule);
    m_form = m_given ? RuleForm::forRule(m_given) : RuleForm::forRule(std::nullopt);
    emit formChanged();
}

QVariantMap RuleDialogViewModel::result() const { return ruleToVariant(m_form.result(m_given)); }

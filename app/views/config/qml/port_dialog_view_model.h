#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace state {
class ProviderContainer;
}

// The port dialog's rules over the five texts it holds (mixed, port, socks, redir, tproxy):
// the texts come from the stored kernel settings when the dialog opens and are not watched after.
class PortDialogViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList initialTexts READ initialTexts CONSTANT)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)

public:
    explicit PortDialogViewModel(QObject *parent = nullptr);
    // For tests: on the given container; the QML type takes its screens' (ScreenServices::of) when
    // QML begins it.
    explicit PortDialogViewModel(state::ProviderContainer *container, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    QStringList initialTexts() const { return m_initialTexts; }
    QStringList labels() const;

    // The message under one field ("" when valid); every field takes part in the rules.
    Q_INVOKABLE QString validate(const QStringList &texts, int index) const;
    // The first field with a message, -1 when all are valid.
    Q_INVOKABLE int firstInvalid(const QStringList &texts) const;
    // Stores the five ports when all are valid; false (nothing stored) otherwise.
    Q_INVOKABLE bool submit(const QStringList &texts);
    // Mixed port 7890, the four others off.
    Q_INVOKABLE void reset();

private:
    void use(state::ProviderContainer *container);
    state::ProviderContainer &container() const { return *m_container; }

    state::ProviderContainer *m_container = nullptr;
    QStringList m_initialTexts;
};

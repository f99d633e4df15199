#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "models/profile.h"
#include "models/view_records.h"
#include "screen_services/screen_services.h"

class AppController;
namespace state {
class ProviderContainer;
}

// The edit-profile form: name, address, auto update and its interval, and the stored document,
// which an upload or the code editor replaces. Nothing is stored until the form is saved; a new
// document is checked by the core first.
class EditProfileLogic : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY formChanged FINAL)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY formChanged FINAL)
    Q_PROPERTY(bool autoUpdate READ autoUpdate WRITE setAutoUpdate NOTIFY formChanged FINAL)
    Q_PROPERTY(QString interval READ interval WRITE setInterval NOTIFY formChanged FINAL)
    Q_PROPERTY(bool isUrlProfile READ isUrlProfile CONSTANT FINAL)
    Q_PROPERTY(bool hasFileInfo READ hasFileInfo NOTIFY fileInfoChanged FINAL)
    Q_PROPERTY(QString fileInfoText READ fileInfoText NOTIFY fileInfoChanged FINAL)
    Q_PROPERTY(bool hasPendingContent READ hasPendingContent NOTIFY fileInfoChanged FINAL)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged FINAL)
    Q_PROPERTY(QString editorTitle READ editorTitle CONSTANT FINAL)

public:
    // The core's answer to a validation that never came: an error, not an empty answer.
    static constexpr const char *kValidationTimedOut = "validation timed out";

    // On the screens' controller and container (ready), asking through them.
    EditProfileLogic(const ScreenServices &services, Profile profile, QObject *parent = nullptr);
    ~EditProfileLogic() override;

    QString label() const { return m_label; }
    void setLabel(const QString &text);
    QString url() const { return m_url; }
    void setUrl(const QString &text);
    bool autoUpdate() const { return m_autoUpdate; }
    void setAutoUpdate(bool on);
    QString interval() const { return m_interval; }
    void setInterval(const QString &text);
    bool isUrlProfile() const { return !m_profile.url.empty(); }
    bool hasFileInfo() const { return m_fileInfo.has_value(); }
    QString fileInfoText() const;
    std::optional<FileInfo> fileInfo() const { return m_fileInfo; }
    bool hasPendingContent() const { return m_pending.has_value(); }
    QVariantMap errors() const { return m_errors; }
    QString editorTitle() const;

    // Field -> message for the fields that are invalid now (empty when the form is valid).
    QVariantMap validate() const;

    QCoro::Task<void> loadFileInfo();
    // The stored document as text (loaded once, then the last editor save).
    QCoro::Task<std::string> storedText();
    // The core's verdict on an edited text: none when accepted (the text becomes the pending
    // content), else the message that was shown.
    QCoro::Task<std::optional<std::string>> saveEdited(std::string text);
    // Whether leaving the editor with this text needs the question (it differs from the cache).
    bool editorChanged(const std::string &text) const { return text != m_cachedText.value_or(std::string()); }
    QCoro::Task<void> upload();
    // The save: validated, then one of the three branches; true when the page may close.
    QCoro::Task<bool> confirm();

    Q_INVOKABLE void openEditor(const QJSValue &onText);
    Q_INVOKABLE void submitEditorText(const QString &text, const QJSValue &onAccepted);
    Q_INVOKABLE bool editorTextChanged(const QString &text) const { return editorChanged(text.toStdString()); }
    Q_INVOKABLE void askCacheChanges(const QString &title, const QJSValue &onAnswer);
    Q_INVOKABLE void uploadFile();
    Q_INVOKABLE void save(const QJSValue &onClosed);
    // Back: true when the page may close at once; otherwise asks and calls onClosed when the page
    // should close.
    Q_INVOKABLE bool handleBack(const QJSValue &onClosed);
    // The page went away: the current profile is applied again when its setup changed.
    Q_INVOKABLE void closed();

signals:
    void formChanged();
    void fileInfoChanged();
    void errorsChanged();

protected:
    void call(const QJSValue &callback, const QVariantList &values);

private:
    // The message of a field that shows one, checked again after the field changed.
    void recheck(const QString &field);

private:
    ScreenServices m_screens;
    AppController &m_controller;
    state::ProviderContainer &m_container;
    Profile m_profile;
    QString m_label;
    QString m_url;
    bool m_autoUpdate = true;
    QString m_interval;
    std::optional<FileInfo> m_fileInfo;
    std::optional<std::string> m_cachedText;
    std::optional<QByteArray> m_pending;
    QVariantMap m_errors;
    bool m_closedOnce = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

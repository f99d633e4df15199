#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/screens/update_download_rules.h"
#include "request/cancel_token.h"

class QQmlEngine;
class QJSEngine;

// The update download of the whole process (at most one at a time): it goes on when its page is
// closed, and a page opened later shows its progress and offers its cancellation. The page that
// started it is the context of its notices; they are dropped once that page has gone.
class UpdateDownloadViewModel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateDownload)
    QML_SINGLETON
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double speed READ speed NOTIFY changed)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)
    Q_PROPERTY(QString activeUrl READ activeUrl NOTIFY changed)
    Q_PROPERTY(QString activeLabel READ activeLabel NOTIFY changed)
    Q_PROPERTY(int tick READ tick NOTIFY changed)

public:

    static UpdateDownloadViewModel *instance();
    static UpdateDownloadViewModel *create(QQmlEngine *, QJSEngine *);

    bool downloading() const { return m_downloading; }
    double progress() const { return m_sampler.progress(); }
    double speed() const { return m_sampler.speed(); }
    QString speedLabel() const { return UpdateDownloadRules::formatSpeedLabel(speed()); }
    QString activeUrl() const { return m_activeUrl; }
    QString activeLabel() const { return m_activeLabel; }
    int tick() const { return m_tick; }

    // The page's versions: up to date when both are given and the current one is not older.
    Q_INVOKABLE bool upToDate(const QString &current, const QString &latest) const;
    // The download press after the confirmation (the page shows the dialog first).
    Q_INVOKABLE void downloadAndInstall(QObject *context, const QString &label, const QString &address);
    QCoro::Task<void> downloadAndInstallTask(QPointer<QObject> context, QString label, QString address);
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void openDownloadUrl(QObject *context, const QString &label, const QString &address);
    Q_INVOKABLE void copyText(QObject *context, const QString &message, const QString &text);
    // The notice shown for a press while another download runs.
    Q_INVOKABLE void showBusy(QObject *context);

    // Every callback of the transfer (received bytes, total or -1).
    void handleDownloadProgress(long long received, long long total);
    // Back to idle (tests).
    void resetForTests();

signals:
    void changed();
    // The installer was not started: its page shows where the file is.
    void savedWithoutStart(QObject *context, const QString &path);

private:
    explicit UpdateDownloadViewModel(QObject *parent);
    void notifyDownloadChanged();
    void finish();

    bool m_downloading = false;
    UpdateDownloadRules::ProgressSampler m_sampler;
    std::optional<CancelToken> m_cancelToken;
    QString m_activeUrl;
    QString m_activeLabel;
    int m_tick = 0;
};

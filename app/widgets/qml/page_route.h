#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QVariantAnimation>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "common/completer.h"
#include "widgets/flippable_tween_sequence.h"
#include "widgets/route_motion.h"

class BaseNavigator;

// One route of a navigator: its kind (fixed when it is pushed), its own animation and the one of
// the route above it, its content and the result it is popped with. Frames (the QML around the
// content) bind to the placement values computed here.
class PageRoute : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are made by a BaseNavigator")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString kindName READ kindName CONSTANT)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qreal secondaryProgress READ secondaryProgress NOTIFY secondaryProgressChanged)
    Q_PROPERTY(qreal curvedProgress READ curvedProgress NOTIFY progressChanged)
    Q_PROPERTY(qreal pageDx READ pageDx NOTIFY placementChanged)
    Q_PROPERTY(qreal pageOpacity READ pageOpacity NOTIFY placementChanged)
    Q_PROPERTY(qreal barrierOpacity READ barrierOpacity NOTIFY progressChanged)
    Q_PROPERTY(bool closing READ closing NOTIFY closingChanged)
    Q_PROPERTY(int openDuration READ openDuration CONSTANT)
    Q_PROPERTY(int closeDuration READ closeDuration CONSTANT)
    Q_PROPERTY(QQuickItem *content READ content NOTIFY contentChanged)
    Q_PROPERTY(QQuickItem *below READ below CONSTANT)
    Q_PROPERTY(QVariantMap options READ options CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    // Options of the sheet forms and the container transform.
    Q_PROPERTY(qreal maxWidth READ maxWidth CONSTANT)
    Q_PROPERTY(bool blur READ blur CONSTANT)
    Q_PROPERTY(bool scrollControlled READ scrollControlled CONSTANT)
    Q_PROPERTY(QQuickItem *closedItem READ closedItem CONSTANT)

public:
    enum class Kind {
        SlidePage = int(RouteMotion::Kind::slidePage),
        FadePage = int(RouteMotion::Kind::fadePage),
        SideSheet = int(RouteMotion::Kind::sideSheet),
        BottomSheet = int(RouteMotion::Kind::bottomSheet),
        Dialog = int(RouteMotion::Kind::dialog),
        Popup = int(RouteMotion::Kind::popup),
        ContainerTransform = int(RouteMotion::Kind::containerTransform),
    };
    Q_ENUM(Kind)

    PageRoute(BaseNavigator *navigator, Kind kind, QVariantMap options, QQuickItem *below);
    ~PageRoute() override;

    Kind kind() const { return m_kind; }
    RouteMotion::Kind motionKind() const { return RouteMotion::Kind(int(m_kind)); }
    QString kindName() const;
    qreal progress() const { return m_progress; }
    qreal secondaryProgress() const { return m_secondary; }
    qreal curvedProgress() const;
    qreal pageDx() const { return m_placement.dx; }
    qreal pageOpacity() const { return m_placement.opacity; }
    qreal barrierOpacity() const;
    bool closing() const { return m_closing; }
    int openDuration() const { return RouteMotion::openDuration(motionKind()); }
    int closeDuration() const { return RouteMotion::closeDuration(motionKind()); }
    QQuickItem *content() const { return m_content; }
    QQuickItem *below() const { return m_below; }
    QQuickItem *frame() const { return m_frame; }
    QVariantMap options() const { return m_options; }
    bool dismissible() const { return m_options.value(QStringLiteral("dismissible"), true).toBool(); }
    qreal maxWidth() const;
    bool blur() const { return m_options.value(QStringLiteral("blur"), false).toBool(); }
    bool scrollControlled() const { return m_options.value(QStringLiteral("scrollControlled"), false).toBool(); }
    QQuickItem *closedItem() const { return qvariant_cast<QQuickItem *>(m_options.value(QStringLiteral("closed"))); }
    bool opaque() const { return RouteMotion::isOpaque(motionKind()); }
    bool completed() const { return !m_closing && m_progress >= 1.0; }

    // Placement helpers of the frames at animation value t (bindings pass the route's progress,
    // so they follow it).
    Q_INVOKABLE qreal sideSheetX(qreal availableWidth, qreal sheetWidth, qreal t) const;
    Q_INVOKABLE qreal bottomSheetY(qreal availableHeight, qreal sheetHeight, qreal t) const;
    // The popup's top-left corner in the navigator for a popup of w x h beside its anchor.
    Q_INVOKABLE QPointF popupPosition(qreal w, qreal h, qreal areaWidth, qreal areaHeight) const;
    // The closed element's rectangle in the navigator, measured now.
    Q_INVOKABLE QRectF closedRect() const;
    // The container transform at the current value: the rectangle between `begin` and the full
    // navigator, the opacity of the closed element and of the open page, and the colour mix.
    Q_INVOKABLE QRectF containerRect(const QRectF &begin, qreal t) const;
    Q_INVOKABLE qreal containerClosedOpacity(qreal t) const;
    Q_INVOKABLE qreal containerOpenOpacity(qreal t) const;

    // Closes the route without a value (barrier tap, back action).
    Q_INVOKABLE void dismiss();
    // Closes the route with a value.
    Q_INVOKABLE void close(const QVariant &result);

    Future<std::optional<QVariant>> result() const { return m_result.future(); }

    // Navigator side.
    void setFrame(QQuickItem *frame) { m_frame = frame; }
    // Where the keyboard was before this route took it, for when it closes.
    QQuickItem *focusBefore() const { return m_focusBefore; }
    void setFocusBefore(QQuickItem *item) { m_focusBefore = item; }
    void setContent(QQuickItem *content, bool owned);
    void setCallback(QJSValue callback) { m_callback = std::move(callback); }
    void setSecondaryProgress(qreal value);
    void startOpening();
    // Starts the closing animation and hands the result out at once; false when already closing.
    bool startClosing(std::optional<QVariant> result);
    // Jumps the animation to its end (a route pushed or popped without motion).
    void finishAnimation();
    // Gives a given (not created) content back before the frame goes.
    void releaseContent();

signals:
    void progressChanged();
    void secondaryProgressChanged();
    void placementChanged();
    void closingChanged();
    void contentChanged();
    void opened();
    void closed();

private:
    void setProgress(qreal value);
    void updatePlacement();

    BaseNavigator *m_navigator;
    Kind m_kind;
    QVariantMap m_options;
    QPointer<QQuickItem> m_below;
    QPointer<QQuickItem> m_frame;
    QPointer<QQuickItem> m_focusBefore;
    QPointer<QQuickItem> m_content;
    bool m_ownsContent = true;
    qreal m_progress = 0;
    qreal m_secondary = 0;
    RouteMotion::PagePlacement m_placement{0, 0};
    bool m_closing = false;
    QVariantAnimation m_animation;
    Completer<std::optional<QVariant>> m_result;
    QJSValue m_callback;
    ContainerTransform::Status m_status = ContainerTransform::Status::dismissed;
    ContainerTransform::Status m_lastStatus = ContainerTransform::Status::dismissed;
    bool m_interrupted = false;
    void setStatus(ContainerTransform::Status status);
};

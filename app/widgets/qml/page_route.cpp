/*
 * Carries one route through its opening and closing. A single animation moves the progress from 0
 * to 1 and back, and the placement, curves and container shapes are worked out from it. dismiss()
 * and close() only ask the navigator, while startOpening() and startClosing() begin the motion.
 * The status and the interrupted flag change along with it and decide how the container transform
 * is read. The result goes to its waiter and the callback when the closing starts, not when
 * closed() is emitted.
 */
#include "widgets/qml/page_route.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "common/common_print.h"
#include "widgets/popup_layout.h"
#include "widgets/qml/base_navigator.h"

PageRoute::PageRoute(BaseNavigator *navigator, Kind kind, QVariantMap options, QQuickItem *below)
    : QObject(navigator), m_navigator(navigator), m_kind(kind), m_options(std::move(options)), m_below(below)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setProgress(v.toReal()); });
    // Serves both directions; m_closing tells which end was reached. The status is set before the
    // signal, so handlers find the final one.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        setStatus(m_closing ? ContainerTransform::Status::dismissed : ContainerTransform::Status::completed);
        if (m_closing)
            emit closed();
        else
            emit opened();
    });
    // Gives the route its placement at progress 0 before the first step of the animation.
    updatePlacement();
}

PageRoute::~PageRoute()
{
    m_animation.stop();
    // A route torn down with its navigator still answers its waiter.
    if (!m_result.isCompleted())
        m_result.complete(std::nullopt);
}

QString PageRoute::kindName() const
{
    switch (m_kind) {
    case Kind::SlidePage: return QStringLiteral("CommonRoute");
    case Kind::FadePage: return QStringLiteral("CommonDesktopRoute");
    case Kind::SideSheet: return QStringLiteral("ModalSideSheetRoute");
    case Kind::BottomSheet: return QStringLiteral("ModalBottomSheetRoute");
    case Kind::Dialog: return QStringLiteral("DialogRoute");
    case Kind::Popup: return QStringLiteral("CommonPopupRoute");
    case Kind::ContainerTransform: return QStringLiteral("OpenContainerRoute");
    }
    return {};
}

qreal PageRoute::curvedProgress() const
{
    switch (m_kind) {
    case Kind::Popup: return RouteMotion::easeOutBack(m_progress);
    case Kind::ContainerTransform: return RouteMotion::standardCurve(m_progress);
    default: return RouteMotion::decelerateCurve(m_progress);
    }
}

qreal PageRoute::barrierOpacity() const { return RouteMotion::barrierOpacity(m_progress); }

qreal PageRoute::maxWidth() const
{
    const QVariant value = m_options.value(QStringLiteral("maxWidth"));
    // A missing or null option falls back to the default, while a given 0 is kept.
    return value.isValid() && !value.isNull() ? value.toReal() : RouteMotion::kSideSheetMaxWidth;
}

qreal PageRoute::sideSheetX(qreal availableWidth, qreal sheetWidth, qreal t) const
{
    return RouteMotion::sideSheetX(availableWidth, sheetWidth, t);
}

qreal PageRoute::bottomSheetY(qreal availableHeight, qreal sheetHeight, qreal t) const
{
    return RouteMotion::bottomSheetY(availableHeight, sheetHeight, t);
}

QPointF PageRoute::popupPosition(qreal w, qreal h, qreal areaWidth, qreal areaHeight) const
{
    auto *anchor = qvariant_cast<QQuickItem *>(m_options.value(QStringLiteral("anchor")));
    const QPointF offset = m_options.value(QStringLiteral("offset")).toPointF();
    // Mapped into the navigator's coordinates, in which the popup is placed. Without an anchor the
    // offset counts from the origin.
    const QPointF topLeft = anchor ? anchor->mapToItem(m_navigator, QPointF(0, 0)) : QPointF();
    if (m_options.value(QStringLiteral("atAnchor")).toBool())
        return PopupLayout::placeAt(QSizeF(areaWidth, areaHeight), QSizeF(w, h), topLeft + offset);
    return PopupLayout::place(QSizeF(areaWidth, areaHeight), QSizeF(w, h), PopupLayout::target(topLeft, offset));
}

QRectF PageRoute::closedRect() const
{
    auto *closed = qvariant_cast<QQuickItem *>(m_options.value(QStringLiteral("closed")));
    // Without a closed item the start is the whole navigator, the same as the end in
    // containerRect(), so the container doesn't grow.
    if (!closed)
        return QRectF(QPointF(), m_navigator->size());
    return closed->mapRectToItem(m_navigator, QRectF(0, 0, closed->width(), closed->height()));
}

// Blends each of the four values by the same curved share. At a share of 0.5, x 40 and width 100
// moving to x 0 and width 400 give x 20 and width 250.
QRectF PageRoute::containerRect(const QRectF &begin, qreal t) const
{
    const double c = ContainerTransform::curvedRect(t, m_status, m_interrupted);
    const QRectF end(QPointF(), m_navigator->size());
    return QRectF(begin.x() + (end.x() - begin.x()) * c, begin.y() + (end.y() - begin.y()) * c,
                  begin.width() + (end.width() - begin.width()) * c, begin.height() + (end.height() - begin.height()) * c);
}

qreal PageRoute::containerClosedOpacity(qreal t) const
{
    // Built once and shared by all routes; only the choice of the flipped version depends on this
    // route's status.
    static const auto sequence = FlippableTweenSequence::closedOpacity();
    const bool flip = ContainerTransform::useFlipped(m_status, m_interrupted);
    return (flip ? sequence.flipped() : sequence).transform(t);
}

qreal PageRoute::containerOpenOpacity(qreal t) const
{
    static const auto sequence = FlippableTweenSequence::openOpacity();
    const bool flip = ContainerTransform::useFlipped(m_status, m_interrupted);
    return (flip ? sequence.flipped() : sequence).transform(t);
}

// The old status must be saved before it is overwritten, because the interruption is judged from
// the pair.
void PageRoute::setStatus(ContainerTransform::Status status)
{
    m_lastStatus = m_status;
    m_status = status;
    m_interrupted = ContainerTransform::interrupted(m_lastStatus, m_status);
}

void PageRoute::dismiss()
{
    // The two page kinds close in any case; the other kinds only when dismissible() allows it.
    if (dismissible() || m_kind == Kind::SlidePage || m_kind == Kind::FadePage)
        m_navigator->closeRoute(this);
}

void PageRoute::close(const QVariant &result) { m_navigator->closeRoute(this, result); }

void PageRoute::setContent(QQuickItem *content, bool owned)
{
    m_content = content;
    m_ownsContent = owned;
    emit contentChanged();
}

void PageRoute::releaseContent()
{
    // Content that belongs to someone else must outlive the route: it leaves both the scene and
    // the QObject parent that would delete it. Owned content stays attached.
    if (m_content && !m_ownsContent) {
        m_content->setParentItem(nullptr);
        m_content->setParent(nullptr);
    }
}

void PageRoute::setSecondaryProgress(qreal value)
{
    // Shifted by 1 because qFuzzyCompare doesn't work against 0, a value that progress starts from
    // and returns to.
    if (qFuzzyCompare(1.0 + value, 1.0 + m_secondary))
        return;
    m_secondary = value;
    emit secondaryProgressChanged();
    updatePlacement();
}

void PageRoute::setProgress(qreal value)
{
    if (qFuzzyCompare(1.0 + value, 1.0 + m_progress))
        return;
    m_progress = value;
    emit progressChanged();
    updatePlacement();
}

// Runs after a change of either progress, but only SlidePage uses the secondary one. The signal is
// left out when the placement comes out the same.
void PageRoute::updatePlacement()
{
    RouteMotion::PagePlacement p;
    switch (m_kind) {
    case Kind::SlidePage: p = RouteMotion::slidePage(m_progress, m_secondary); break;
    case Kind::FadePage: p = RouteMotion::fadePage(m_progress); break;
    default: p = {0.0, m_progress}; break;
    }
    if (p == m_placement)
        return;
    m_placement = p;
    emit placementChanged();
}

void PageRoute::startOpening()
{
    m_animation.stop();
    m_animation.setDuration(openDuration());
    m_animation.setDirection(QAbstractAnimation::Forward);
    // Set before the start: a run of duration 0 ends inside start(), and its completed status must
    // not be overwritten by this one.
    setStatus(ContainerTransform::Status::forward);
    m_animation.start();
}

void PageRoute::finishAnimation()
{
    // Stopping in mid-run doesn't emit finished(), so the end value, the status and the signal are
    // supplied here.
    m_animation.stop();
    setProgress(m_closing ? 0.0 : 1.0);
    setStatus(m_closing ? ContainerTransform::Status::dismissed : ContainerTransform::Status::completed);
    if (m_closing)
        emit closed();
    else
        emit opened();
}

bool PageRoute::startClosing(std::optional<QVariant> result)
{
    // A second request is turned down, so the result and the callback are served once.
    if (m_closing)
        return false;
    m_closing = true;
    emit closingChanged();
    m_animation.stop();
    // Runs back from where the opening is now, with the closing duration scaled to the way left.
    m_animation.setDuration(closeDuration());
    m_animation.setDirection(QAbstractAnimation::Backward);
    // Read before start(), because a backward run begins at its full time and would overwrite
    // m_progress.
    const qreal from = m_progress;
    setStatus(ContainerTransform::Status::reverse);
    m_animation.start();
    // With a closing duration of 200 and an opening that got to 0.4, the run is put at 80 and has
    // 80 ms left.
    m_animation.setCurrentTime(static_cast<int>(from * closeDuration()));

    m_result.complete(result);
    if (m_callback.isCallable()) {
        QJSEngine *engine = qjsEngine(m_navigator);
        // The callback gets null when the route closes without a result or no engine is found.
        QJSValue argument = result && engine ? engine->toScriptValue(*result) : QJSValue(QJSValue::NullValue);
        QJSValue outcome = m_callback.call({argument});
        // An error in the callback is logged and doesn't stop the closing.
        if (outcome.isError())
            commonPrint().log("Route result handler failed: " + outcome.toString().toStdString() + "\n");
    }
    return true;
}

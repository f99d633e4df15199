/*
 * Runs a stack of routes, m_routes, from the first page at the front to the newest at the back,
 * each pairing a QML frame with its content. The push, open and show calls all end in addRoute,
 * which builds both parts, stacks the route and starts its opening. Closing takes two stages:
 * closeRoute marks the route, which stays stacked until its closed signal leads to removeRoute, so
 * code that looks for the top skips closing routes. updateStack recomputes visibility and the
 * movement of lower pages after each change. A filter on the window keeps Tab and Esc inside the
 * top modal route.
 */
#include "widgets/qml/base_navigator.h"

#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

#include "common/common_print.h"
#include "widgets/route_motion.h"

namespace {

std::function<bool()> &layoutQuery()
{
    // One query is shared by all navigators; while it is empty, isMobile falls back to the
    // navigator's width.
    static std::function<bool()> query;
    return query;
}

QUrl frameUrl(PageRoute::Kind kind)
{
    switch (kind) {
    case PageRoute::Kind::SlidePage:
    case PageRoute::Kind::FadePage: return QUrl(QStringLiteral("qrc:/Orvane/Widgets/PageRouteFrame.qml"));
    case PageRoute::Kind::SideSheet: return QUrl(QStringLiteral("qrc:/Orvane/Widgets/SideSheetFrame.qml"));
    case PageRoute::Kind::BottomSheet: return QUrl(QStringLiteral("qrc:/Orvane/Widgets/BottomSheetFrame.qml"));
    case PageRoute::Kind::Dialog: return QUrl(QStringLiteral("qrc:/Orvane/Widgets/DialogFrame.qml"));
    case PageRoute::Kind::Popup: return QUrl(QStringLiteral("qrc:/Orvane/Widgets/PopupFrame.qml"));
    case PageRoute::Kind::ContainerTransform:
        return QUrl(QStringLiteral("qrc:/Orvane/Widgets/ContainerTransformFrame.qml"));
    }
    // Reached for a value outside the listed kinds; a new kind needs its own case above to get a
    // frame.
    return {};
}

bool isPageKind(PageRoute::Kind kind)
{
    return kind == PageRoute::Kind::SlidePage || kind == PageRoute::Kind::FadePage;
}

// Routes that hold the keyboard while open and close on Esc.
bool isModalKind(PageRoute::Kind kind)
{
    return kind == PageRoute::Kind::SideSheet || kind == PageRoute::Kind::BottomSheet || kind == PageRoute::Kind::Dialog
           || kind == PageRoute::Kind::Popup;
}

// Sets only the properties the object declares (a page need not take sheetType).
void setKnownProperties(QQmlComponent &component, QObject *object, const QVariantMap &properties)
{
    // Must run between beginCreate and completeCreate, so that the page's bindings and its
    // Component.onCompleted already see these values.
    QVariantMap known;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            known.insert(it.key(), it.value());
    }
    component.setInitialProperties(object, known);
}

} // namespace

NavigatorAttached::NavigatorAttached(QObject *owner) : QObject(owner) {}

BaseNavigator *NavigatorAttached::navigator() const
{
    auto *item = qobject_cast<QQuickItem *>(parent());
    // The navigator of an item is the one above it, not the item itself.
    return item ? BaseNavigator::of(item->parentItem()) : nullptr;
}

PageRoute *NavigatorAttached::route() const
{
    // The search starts at the item itself, so a frame finds its own route, as does anything
    // inside it.
    auto *item = qobject_cast<QQuickItem *>(parent());
    BaseNavigator *nav = navigator();
    return nav ? nav->routeOf(item) : nullptr;
}

bool NavigatorAttached::canPop() const
{
    PageRoute *r = route();
    BaseNavigator *nav = navigator();
    // The first route counts as the root, so an item on it cannot pop.
    return r && nav && nav->routeAt(0) != r;
}

bool NavigatorAttached::pop(const QVariant &result)
{
    PageRoute *r = route();
    BaseNavigator *nav = navigator();
    // Closes the route this item sits in, even when another route lies above it, unlike
    // BaseNavigator::pop, which takes the top one.
    return r && nav && nav->closeRoute(r, result);
}

PageRoute *NavigatorAttached::push(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult)
{
    BaseNavigator *nav = navigator();
    return nav ? nav->push(page, properties, onResult) : nullptr;
}

PageRoute *NavigatorAttached::openDialog(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult,
                                         const QVariantMap &options)
{
    BaseNavigator *nav = navigator();
    return nav ? nav->openDialog(page, properties, onResult, options) : nullptr;
}

PageRoute *NavigatorAttached::openSheet(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult,
                                        const QVariantMap &options)
{
    BaseNavigator *nav = navigator();
    return nav ? nav->openSheet(page, properties, onResult, options) : nullptr;
}

PageRoute *NavigatorAttached::openExtend(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult,
                                         const QVariantMap &options)
{
    BaseNavigator *nav = navigator();
    return nav ? nav->openExtend(page, properties, onResult, options) : nullptr;
}

BaseNavigator::BaseNavigator(QQuickItem *parent) : QQuickItem(parent)
{
    // The navigator paints nothing itself. Clipping keeps frames that slide in or out from being
    // drawn beyond its bounds.
    setFlag(ItemHasContents, false);
    setClip(true);
}

BaseNavigator::~BaseNavigator()
{
    // The window may outlive the navigator, so the filter is taken off first. Each route's content
    // is then released before the frame around it is deleted, as in removeRoute.
    if (m_filteredWindow)
        m_filteredWindow->removeEventFilter(this);
    for (PageRoute *route : m_routes) {
        route->releaseContent();
        delete route->frame();
    }
}

// The engine asks for this object once per owner and keeps it; the owner, as its parent, deletes
// it.
NavigatorAttached *BaseNavigator::qmlAttachedProperties(QObject *object) { return new NavigatorAttached(object); }

BaseNavigator *BaseNavigator::of(const QQuickItem *context)
{
    // The walk begins with the context itself, so a navigator passed in returns itself and a null
    // context gives null.
    for (auto *item = const_cast<QQuickItem *>(context); item; item = item->parentItem()) {
        if (auto *nav = qobject_cast<BaseNavigator *>(item))
            return nav;
    }
    return nullptr;
}

PageRoute *BaseNavigator::routeOf(const QQuickItem *context) const
{
    for (auto *item = context; item; item = item->parentItem()) {
        // Closing routes are still in m_routes, so content that is animating out can still find
        // its route.
        for (PageRoute *route : m_routes) {
            if (route->frame() == item)
                return route;
        }
        if (item == this)
            break;
    }
    return nullptr;
}

void BaseNavigator::setLayoutQuery(std::function<bool()> isMobile) { layoutQuery() = std::move(isMobile); }

bool BaseNavigator::isMobile() const
{
    if (layoutQuery())
        return layoutQuery()();
    return RouteMotion::isMobileWidth(width());
}

void BaseNavigator::setInitialPage(const QVariant &page)
{
    m_initialPage = page;
    emit initialPageChanged();
    // Before componentComplete the page is only stored, and it is created there. Later on it is
    // used only while the stack is empty; an open first page is not replaced.
    if (m_complete && m_routes.empty() && page.isValid())
        addRoute(PageRoute::Kind::FadePage, pageFromVariant(page, m_initialProperties), {}, {}, false);
}

void BaseNavigator::setInitialProperties(const QVariantMap &properties)
{
    // The old values are kept for the comparison below, which writes only what differs. A value
    // the page has changed itself is thus not overwritten by an unrelated update, and a name
    // dropped from the map keeps its last value.
    const QVariantMap before = std::exchange(m_initialProperties, properties);
    emit initialPageChanged();
    // The first page keeps following what it was made with: a top-level page's title is its
    // navigation label, which a change of language renames while the page stays open.
    QQuickItem *first = m_routes.empty() ? nullptr : m_routes.front()->content();
    if (!first)
        return;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // The declared-property check below matters because setProperty with an unknown name would
        // add a dynamic property to the item.
        const QByteArray name = it.key().toUtf8();
        if (before.value(it.key()) != it.value() && first->metaObject()->indexOfProperty(name.constData()) >= 0)
            first->setProperty(name.constData(), it.value());
    }
}

// This can be a route that is already closing, since such a route stays in the stack until its
// animation ends.
PageRoute *BaseNavigator::currentRoute() const { return m_routes.empty() ? nullptr : m_routes.back(); }

QQuickItem *BaseNavigator::currentItem() const { return m_routes.empty() ? nullptr : m_routes.back()->content(); }

PageRoute *BaseNavigator::routeAt(int index) const
{
    return index >= 0 && index < depth() ? m_routes[static_cast<std::size_t>(index)] : nullptr;
}

void BaseNavigator::setAnimated(bool on)
{
    if (m_animated == on)
        return;
    m_animated = on;
    emit animatedChanged();
}

void BaseNavigator::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    // Sets the starting value without a signal; geometryChange reports later changes.
    m_mobile = isMobile();
    if (m_routes.empty() && m_initialPage.isValid() && !m_initialPage.isNull())
        addRoute(PageRoute::Kind::FadePage, pageFromVariant(m_initialPage, m_initialProperties), {}, {}, false);
}

void BaseNavigator::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    const bool mobile = isMobile();
    // Resizing signals only when the layout kind flips, not at every step of the size.
    if (mobile != m_mobile) {
        m_mobile = mobile;
        emit mobileChanged();
    }
}

BaseNavigator::Page BaseNavigator::pageFromVariant(const QVariant &page, const QVariantMap &properties)
{
    Page out;
    out.properties = properties;
    // A string converts to QUrl too, so a page may be given as text. A value that fits none of the
    // three leaves the page without a source.
    if (auto *component = qvariant_cast<QQmlComponent *>(page))
        out.component = component;
    else if (auto *item = qvariant_cast<QQuickItem *>(page))
        out.item = item;
    else if (page.canConvert<QUrl>() && !page.toUrl().isEmpty())
        out.url = page.toUrl();
    return out;
}

QQuickItem *BaseNavigator::createContent(const Page &page, QObject *owner, const QVariantMap &extra)
{
    QVariantMap properties = page.properties;
    // The extras go in last and replace a page property of the same name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        properties.insert(it.key(), it.value());
    // An item made by the caller receives just the extras it declares; page.properties is not
    // applied to it.
    if (page.item) {
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (page.item->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
                page.item->setProperty(it.key().toUtf8().constData(), it.value());
        }
        return page.item;
    }
    QQmlEngine *engine = qmlEngine(this);
    if (!engine) {
        commonPrint().log("Navigator has no QML engine\n");
        return nullptr;
    }
    std::unique_ptr<QQmlComponent> loaded;
    QQmlComponent *component = page.component;
    if (!component) {
        loaded = std::make_unique<QQmlComponent>(engine, page.url, QQmlComponent::PreferSynchronous);
        component = loaded.get();
    }
    // Loading must have finished by now: a component still loading is refused like one with
    // errors, because nothing here waits for it.
    if (!component->isReady()) {
        qWarning("Page could not be loaded: %s", qPrintable(component->errorString()));
        return nullptr;
    }
    // A component declared inline needs the context it was written in, or the ids around it would
    // not resolve. Without one, the navigator's context is used, then the engine's root.
    QQmlContext *context = component->creationContext() ? component->creationContext() : qmlContext(this);
    if (!context)
        context = engine->rootContext();
    QObject *object = component->beginCreate(context);
    if (!object) {
        qWarning("Page could not be created: %s", qPrintable(component->errorString()));
        return nullptr;
    }
    setKnownProperties(*component, object, properties);
    component->completeCreate();
    auto *item = qobject_cast<QQuickItem *>(object);
    // A page whose root object is not an item cannot be shown, so it is destroyed here before
    // anyone holds it.
    if (!item) {
        delete object;
        return nullptr;
    }
    // Without this the JavaScript garbage collector could delete the item once a script has held
    // it. The owner is its QObject parent and sets its lifetime; addRoute gives it its visual
    // parent later.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(owner);
    return item;
}

QQuickItem *BaseNavigator::createFrame(PageRoute *route)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, frameUrl(route->kind()), QQmlComponent::PreferSynchronous);
    // Passed as initial properties so that the frame's bindings have the route and the navigator
    // from their first evaluation.
    QObject *object = component.createWithInitialProperties({{QStringLiteral("route"), QVariant::fromValue(route)},
                                                              {QStringLiteral("navigator"), QVariant::fromValue(this)}},
                                                             qmlContext(this) ? qmlContext(this) : engine->rootContext());
    auto *frame = qobject_cast<QQuickItem *>(object);
    if (!frame) {
        qWarning("Route frame could not be created: %s", qPrintable(component.errorString()));
        // The object is null when creation failed and a non-item otherwise; deleting null does
        // nothing.
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(frame, QQmlEngine::CppOwnership);
    // The route as QObject parent decides the lifetime, while the navigator as parent item puts
    // the frame on screen.
    frame->setParent(route);
    frame->setParentItem(this);
    return frame;
}

PageRoute *BaseNavigator::addRoute(PageRoute::Kind kind, Page page, QVariantMap options, QJSValue onResult, bool animate)
{
    // What shows beneath the new route (a sheet's blur pictures it): not a route on its way out,
    // such as the menu whose item opened it.
    QQuickItem *below = nullptr;
    for (auto it = m_routes.rbegin(); it != m_routes.rend() && !below; ++it) {
        if (!(*it)->closing())
            below = (*it)->frame();
    }
    auto *route = new PageRoute(this, kind, options, below);
    route->setCallback(std::move(onResult));
    QQuickItem *frame = createFrame(route);
    // Up to the push below nothing has been stacked or signalled, so a failure is undone by
    // deleting what was made here, and the caller gets null.
    if (!frame) {
        delete route;
        return nullptr;
    }
    route->setFrame(frame);
    QVariantMap extra;
    // Of the options, only the sheet type is handed on to the content; the route has received them
    // all.
    if (options.contains(QStringLiteral("sheetType")))
        extra.insert(QStringLiteral("sheetType"), options.value(QStringLiteral("sheetType")));
    QQuickItem *content = createContent(page, route, extra);
    if (!content) {
        delete frame;
        delete route;
        return nullptr;
    }
    // The second argument is true only for content created here, which tells the route an item
    // brought by the caller apart from its own.
    route->setContent(content, page.item == nullptr);
    // Stacked before the content gets its visual parent, so that routeOf can already find the
    // route when the content is attached.
    m_routes.push_back(route);
    // A frame may name the item that receives the content through `contentHost`; without one the
    // content goes directly into the frame.
    auto *host = qvariant_cast<QQuickItem *>(frame->property("contentHost"));
    content->setParentItem(host ? host : frame);
    // Pages that asked for their navigator before they were placed learn it now.
    if (auto *attached = qobject_cast<NavigatorAttached *>(qmlAttachedPropertiesObject<BaseNavigator>(content, false)))
        emit attached->changed();
    // Connected before the opening starts, so that its first progress reports reach updateStack.
    connect(route, &PageRoute::progressChanged, this, &BaseNavigator::updateStack);
    connect(route, &PageRoute::closed, this, [this, route] { removeRoute(route); });
    // The keyboard goes to what opened: the field of an input dialog (its focused item) or the
    // frame, so the first keys typed are not lost and Esc reaches the navigator.
    if (isModalKind(kind)) {
        // Read before the next line moves the focus; removeRoute uses it to give the keyboard
        // back.
        route->setFocusBefore(window() ? window()->activeFocusItem() : nullptr);
        frame->forceActiveFocus(Qt::PopupFocusReason);
    }
    emit depthChanged();
    // The first page passes animate as false and appears at once, as do all routes while animation
    // is switched off.
    if (animate && m_animated)
        route->startOpening();
    else
        route->finishAnimation();
    updateStack();
    return route;
}

void BaseNavigator::updateStack()
{
    const std::size_t n = m_routes.size();
    for (std::size_t i = 0; i < n; ++i) {
        PageRoute *route = m_routes[i];
        // With a page at progress 0.4 directly above, this route gets a secondary progress of 0.4;
        // with a dialog above it gets 0.
        PageRoute *next = i + 1 < n ? m_routes[i + 1] : nullptr;
        // Only a page pushed on top moves the page below (sheets, dialogs and popups do not).
        route->setSecondaryProgress(next && isPageKind(next->kind()) ? next->progress() : 0.0);
        // A route is hidden only when an opaque route above it has fully arrived. While that route
        // is still moving, both must be drawn, or the uncovered part would be blank.
        bool covered = false;
        for (std::size_t j = i + 1; j < n && !covered; ++j)
            covered = m_routes[j]->opaque() && m_routes[j]->completed();
        if (route->frame())
            route->frame()->setVisible(!covered);
    }
}

void BaseNavigator::removeRoute(PageRoute *route)
{
    auto it = std::find(m_routes.begin(), m_routes.end(), route);
    // A route may be removed directly by popToRoot and also announce that it closed; a second call
    // finds nothing and stops before touching the route.
    if (it == m_routes.end())
        return;
    // Taken out first, so whatever the steps below trigger already sees the stack without this
    // route.
    m_routes.erase(it);
    // Both the focus state and the item to return to must be read while the frame and the route
    // still exist.
    const bool hadKeyboard = route->frame() && route->frame()->hasActiveFocus();
    // QPointer turns null if the item was destroyed in the meantime, and then the focus is left
    // alone.
    QPointer<QQuickItem> focusBefore = route->focusBefore();
    route->releaseContent();
    // The frame goes first, so its bindings never see the route vanish.
    delete route->frame();
    // The deletion is deferred because this usually runs inside the route's own closed signal, and
    // deleting the sender there would pull it away under the running emission.
    route->deleteLater();
    // The focus returns only if the closing route still held it; a user who has moved on to
    // another control keeps it there.
    if (hadKeyboard && focusBefore)
        focusBefore->forceActiveFocus(Qt::PopupFocusReason);
    emit depthChanged();
    updateStack();
}

void BaseNavigator::closeWith(PageRoute *route, std::optional<QVariant> result)
{
    if (!route->startClosing(std::move(result)))
        return;
    updateStack();
    // With animation off there is no run to wait for, so the close is finished here.
    if (!m_animated)
        route->finishAnimation();
}

bool BaseNavigator::closeRoute(PageRoute *route, const QVariant &result)
{
    if (!route || route->closing())
        return false;
    // A route that belongs to another navigator is refused.
    if (std::find(m_routes.begin(), m_routes.end(), route) == m_routes.end())
        return false;
    std::optional<QVariant> value;
    // An undefined or null value from QML counts as closing without a result.
    if (result.isValid() && !result.isNull())
        value = result;
    closeWith(route, std::move(value));
    return true;
}

bool BaseNavigator::pop(const QVariant &result)
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if ((*it)->closing())
            continue;
        // In reverse order, the element just before rend is the front. With the first page and a
        // second one that is closing, the loop skips the second, reaches the first and returns
        // false.
        if (it + 1 == m_routes.rend())
            return false; // the first page stays
        return closeRoute(*it, result);
    }
    return false;
}

bool BaseNavigator::back()
{
    PageRoute *top = nullptr;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (!(*it)->closing()) {
            top = *it;
            break;
        }
    }
    // False tells the caller that the back action found nothing to do here and is free to be used
    // elsewhere.
    if (!top || top == m_routes.front())
        return false;
    if (QQuickItem *content = top->content()) {
        // A page may define handleBack in QML to use the action itself, for instance to clear a
        // selection; a true return keeps it open. A QML function without declared types returns a
        // QVariant, hence the return type asked for.
        if (content->metaObject()->indexOfMethod("handleBack()") >= 0) {
            QVariant handled;
            QMetaObject::invokeMethod(content, "handleBack", Q_RETURN_ARG(QVariant, handled));
            if (handled.toBool())
                return true;
        }
    }
    // A route that may not be dismissed still consumes the action by returning true, so back does
    // not reach what lies behind it. Slide and fade pages close whatever their dismissible value.
    if (!top->dismissible() && !isPageKind(top->kind()))
        return true;
    return closeRoute(top);
}

void BaseNavigator::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // The navigator can move to another window or to none, so the filter leaves the old one before
    // joining the new. A null window means it was taken out of the scene.
    if (m_filteredWindow)
        m_filteredWindow->removeEventFilter(this);
    m_filteredWindow = value.window;
    if (m_filteredWindow)
        m_filteredWindow->installEventFilter(this);
}

PageRoute *BaseNavigator::topModalRoute() const
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if ((*it)->closing())
            continue;
        // Only the topmost route not closing decides: a dialog with a page opened above it does
        // not hold the keyboard.
        return isModalKind((*it)->kind()) && (*it)->frame() ? *it : nullptr;
    }
    return nullptr;
}

void BaseNavigator::cycleFocus(QQuickItem *frame, QQuickItem *from, bool forward)
{
    // The window's focus chain runs through every control in order and comes round again, so
    // walking it from the focused control reaches the frame's next one, or after the frame's
    // last its first.
    QQuickItem *item = from;
    // Coming back to `from` ends the walk with the focus unchanged. The step limit ends it even if
    // the chain never returns there.
    for (int steps = 0; steps < 10000; ++steps) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == from)
            return;
        if (frame->isAncestorOf(item) && item->isVisible() && item->isEnabled()) {
            item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool BaseNavigator::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees all events of the window; anything but a key press takes the default path.
    if (event->type() != QEvent::KeyPress || watched != m_filteredWindow)
        return QQuickItem::eventFilter(watched, event);
    PageRoute *top = topModalRoute();
    QQuickItem *focused = m_filteredWindow->activeFocusItem();
    // When the focus is outside the top modal's frame, the key belongs to another part of the
    // window and passes through.
    if (!top || !focused || (focused != top->frame() && !top->frame()->isAncestorOf(focused)))
        return false;
    // A modal dialog, sheet or popup keeps the keyboard until it closes: Tab and Shift+Tab go
    // round its own controls, never to those behind the barrier, and Esc is the back action on
    // it (it closes unless opened as not dismissible or its content keeps it).
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys from the number pad carry an extra modifier flag, which would otherwise make the
    // comparison with NoModifier fail.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // The key is consumed whatever back returns, so Esc does not also reach the focused
        // control.
        back();
        return true;
    }
    // Combinations with Ctrl or Alt are left for other uses, such as switching tabs.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        // Shift+Tab usually arrives as Key_Backtab but may also come as Key_Tab with Shift; both
        // count as backwards.
        const bool forward = key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        cycleFocus(top->frame(), focused, forward);
        return true;
    }
    return false;
}

void BaseNavigator::popToRoot()
{
    while (m_routes.size() > 1) {
        PageRoute *top = m_routes.back();
        // A route already closing keeps the result it was closed with; the others end without one.
        // Removal follows at once, with no animation, and each turn shortens the stack by one
        // until only the first page is left.
        if (!top->closing())
            top->startClosing(std::nullopt);
        removeRoute(top);
    }
}

PageRoute *BaseNavigator::pushRoute(PageRoute::Kind kind, Page page, QVariantMap options, QJSValue onResult)
{
    return addRoute(kind, std::move(page), std::move(options), std::move(onResult), true);
}

namespace {
QCoro::Task<std::optional<QVariant>> awaitRoute(PageRoute *route)
{
    // A route that could not be created gives the same empty answer as one closed without a
    // result.
    if (!route)
        co_return std::nullopt;
    // QCoro tasks start running when called, so the future is taken while the route surely exists.
    // After the wait only the future is used, as the route may be gone by then.
    auto future = route->result();
    auto value = co_await future;
    co_return value;
}

// The option of a sheet or extend call as given, or its default.
QVariant option(const QVariantMap &options, const char *key, const QVariant &fallback)
{
    auto it = options.find(QLatin1String(key));
    // A key set to undefined or null in QML counts as not given, so `blur: undefined` yields the
    // default.
    return it == options.end() || !it->isValid() || it->isNull() ? fallback : *it;
}
} // namespace

QCoro::Task<std::optional<QVariant>> BaseNavigator::pushPage(Page page)
{
    // The kind is converted by number, so the values pageKindFor returns must keep the same
    // numbers as the matching PageRoute kinds.
    return awaitRoute(pushRoute(PageRoute::Kind(int(RouteMotion::pageKindFor(isMobile()))), std::move(page)));
}

QCoro::Task<std::optional<QVariant>> BaseNavigator::showDialog(Page page, QVariantMap options)
{
    return awaitRoute(dialogRoute(std::move(page), options, {}));
}

PageRoute *BaseNavigator::dialogRoute(Page page, const QVariantMap &options, QJSValue onResult)
{
    // A dialog stands apart from the page behind it as a sheet does: that page is blurred.
    QVariantMap routeOptions = options;
    // Blur is on unless the caller says otherwise, and is written back so that the route finds a
    // definite value.
    routeOptions.insert(QStringLiteral("blur"), option(options, "blur", true));
    return pushRoute(PageRoute::Kind::Dialog, std::move(page), routeOptions, std::move(onResult));
}

PageRoute *BaseNavigator::sheetRoute(Page page, const QVariantMap &options, QJSValue onResult)
{
    QVariantMap routeOptions = options;
    // A narrow layout uses the bottom sheet in any case; on a wide one the caller can ask for it.
    // The insert calls replace a sheetType the caller may have set, so it matches the frame really
    // used.
    if (isMobile() || option(options, "bottomSheet", false).toBool()) {
        routeOptions.insert(QStringLiteral("sheetType"), QStringLiteral("bottomSheet"));
        return pushRoute(PageRoute::Kind::BottomSheet, std::move(page), routeOptions, std::move(onResult));
    }
    routeOptions.insert(QStringLiteral("sheetType"), QStringLiteral("sideSheet"));
    // Width and blur are fixed for this kind of sheet and override the caller's values, while
    // extendRoute accepts them as options.
    routeOptions.insert(QStringLiteral("maxWidth"), RouteMotion::kSideSheetMaxWidth);
    routeOptions.insert(QStringLiteral("blur"), true);
    return pushRoute(PageRoute::Kind::SideSheet, std::move(page), routeOptions, std::move(onResult));
}

PageRoute *BaseNavigator::extendRoute(Page page, const QVariantMap &options, QJSValue onResult)
{
    QVariantMap routeOptions = options;
    // Read once, so that the choice between page and sheet and the kind of page rest on the same
    // answer.
    const bool mobile = isMobile();
    // With the `page` option a wide layout gets a page too, of the kind pageKindFor gives for wide
    // windows.
    if (mobile || option(options, "page", false).toBool()) {
        routeOptions.insert(QStringLiteral("sheetType"), QStringLiteral("page"));
        return pushRoute(PageRoute::Kind(int(RouteMotion::pageKindFor(mobile))), std::move(page), routeOptions,
                         std::move(onResult));
    }
    routeOptions.insert(QStringLiteral("sheetType"), QStringLiteral("sideSheet"));
    // The width and the blur keep the caller's values where given; scrollControlled is set to
    // false regardless.
    routeOptions.insert(QStringLiteral("maxWidth"), option(options, "maxWidth", RouteMotion::kSideSheetMaxWidth));
    routeOptions.insert(QStringLiteral("blur"), option(options, "blur", true));
    routeOptions.insert(QStringLiteral("scrollControlled"), false);
    return pushRoute(PageRoute::Kind::SideSheet, std::move(page), routeOptions, std::move(onResult));
}

QCoro::Task<std::optional<QVariant>> BaseNavigator::showSheet(Page page, QVariantMap options)
{
    return awaitRoute(sheetRoute(std::move(page), options, {}));
}

QCoro::Task<std::optional<QVariant>> BaseNavigator::showExtend(Page page, QVariantMap options)
{
    return awaitRoute(extendRoute(std::move(page), options, {}));
}

PageRoute *BaseNavigator::push(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult)
{
    // No options are passed on, so content opened this way is not told a sheetType.
    return pushRoute(PageRoute::Kind(int(RouteMotion::pageKindFor(isMobile()))), pageFromVariant(page, properties), {},
                     onResult);
}

PageRoute *BaseNavigator::openSheet(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult,
                                    const QVariantMap &options)
{
    return sheetRoute(pageFromVariant(page, properties), options, onResult);
}

PageRoute *BaseNavigator::openExtend(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult,
                                     const QVariantMap &options)
{
    return extendRoute(pageFromVariant(page, properties), options, onResult);
}

PageRoute *BaseNavigator::openDialog(const QVariant &page, const QVariantMap &properties, const QJSValue &onResult,
                                     const QVariantMap &options)
{
    return dialogRoute(pageFromVariant(page, properties), options, onResult);
}

PageRoute *BaseNavigator::openPopup(const QVariant &page, QQuickItem *anchor, const QVariantMap &properties,
                                    const QJSValue &onResult, const QVariantMap &options)
{
    QVariantMap routeOptions = options;
    // Inserted after the copy, so the anchor argument wins over an `anchor` entry in the options.
    routeOptions.insert(QStringLiteral("anchor"), QVariant::fromValue(anchor));
    return pushRoute(PageRoute::Kind::Popup, pageFromVariant(page, properties), routeOptions, onResult);
}

PageRoute *BaseNavigator::openContainer(QQuickItem *closed, const QVariant &page, const QVariantMap &properties,
                                        const QJSValue &onResult)
{
    QVariantMap routeOptions;
    // The route options hold just this item; the caller cannot add others through this call.
    routeOptions.insert(QStringLiteral("closed"), QVariant::fromValue(closed));
    return pushRoute(PageRoute::Kind::ContainerTransform, pageFromVariant(page, properties), routeOptions, onResult);
}

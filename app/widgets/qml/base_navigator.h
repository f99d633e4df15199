#pragma once

#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "widgets/qml/page_route.h"

class BaseNavigator;

// `BaseNavigator.navigator`, `BaseNavigator.pop(value)` and `BaseNavigator.route` on any item:
// the nearest navigator above it and the route it stands in, resolved when read.
class NavigatorAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(BaseNavigator *navigator READ navigator NOTIFY changed)
    Q_PROPERTY(PageRoute *route READ route NOTIFY changed)
    // True when the item stands in a route above the navigator's first page (a back button
    // makes sense).
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)

public:
    explicit NavigatorAttached(QObject *owner);
    BaseNavigator *navigator() const;
    PageRoute *route() const;
    bool canPop() const;
    // Closes the route this item stands in with `result` (undefined: no value).
    Q_INVOKABLE bool pop(const QVariant &result = QVariant());
    // The navigator's openings from any item: finds the nearest navigator and opens `page` (a
    // component or an address, such as `Routes.url(name)`) there; null when the item stands in none.
    Q_INVOKABLE PageRoute *push(const QVariant &page, const QVariantMap &properties = {}, const QJSValue &onResult = {});
    Q_INVOKABLE PageRoute *openDialog(const QVariant &page, const QVariantMap &properties = {},
                                      const QJSValue &onResult = {}, const QVariantMap &options = {});
    Q_INVOKABLE PageRoute *openSheet(const QVariant &page, const QVariantMap &properties = {},
                                     const QJSValue &onResult = {}, const QVariantMap &options = {});
    Q_INVOKABLE PageRoute *openExtend(const QVariant &page, const QVariantMap &properties = {},
                                      const QJSValue &onResult = {}, const QVariantMap &options = {});

signals:
    void changed();
};

// The application's own navigator: a stack of routes whose kind is fixed when each is pushed, so
// that a page keeps its enter and leave motion whatever the window does meanwhile, and whose
// every push hands back the value the route is closed with (a C++ task or a QML callback).
//
// QML: navigator.push(page, properties, onResult) where page is a Component, a file address or
// an Item; onResult(value) runs when the page is popped (null when it was closed without one).
// Inside a page: BaseNavigator.pop(value).
class BaseNavigator : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(NavigatorAttached)
    Q_PROPERTY(QVariant initialPage READ initialPage WRITE setInitialPage NOTIFY initialPageChanged)
    Q_PROPERTY(QVariantMap initialProperties READ initialProperties WRITE setInitialProperties NOTIFY initialPageChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(PageRoute *currentRoute READ currentRoute NOTIFY depthChanged)
    Q_PROPERTY(QQuickItem *currentItem READ currentItem NOTIFY depthChanged)
    Q_PROPERTY(bool mobile READ isMobile NOTIFY mobileChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)

public:
    struct Page
    {
        // One of: a component, a file (qrc: or file address), an item made elsewhere.
        QQmlComponent *component = nullptr;
        QUrl url;
        QQuickItem *item = nullptr;
        QVariantMap properties;
    };

    explicit BaseNavigator(QQuickItem *parent = nullptr);
    ~BaseNavigator() override;

    static NavigatorAttached *qmlAttachedProperties(QObject *object);
    // The nearest navigator at or above `context` (its visual parents), or null.
    static BaseNavigator *of(const QQuickItem *context);
    // The route whose frame holds `context`, or null.
    PageRoute *routeOf(const QQuickItem *context) const;

    // The layout class the routes use. The application asks its controller; without one the
    // navigator's own width decides (mobile up to 600).
    static void setLayoutQuery(std::function<bool()> isMobile);
    bool isMobile() const;

    QVariant initialPage() const { return m_initialPage; }
    void setInitialPage(const QVariant &page);
    QVariantMap initialProperties() const { return m_initialProperties; }
    void setInitialProperties(const QVariantMap &properties);
    int depth() const { return static_cast<int>(m_routes.size()); }
    PageRoute *currentRoute() const;
    QQuickItem *currentItem() const;
    PageRoute *routeAt(int index) const;
    bool animated() const { return m_animated; }
    void setAnimated(bool on);

    // C++: pushes a page with the route the layout class picks now; completes with the value it
    // is popped with (none when closed without one).
    QCoro::Task<std::optional<QVariant>> pushPage(Page page);
    // Any kind of route, with options (maxWidth, blur, scrollControlled, dismissible, anchor...).
    PageRoute *pushRoute(PageRoute::Kind kind, Page page, QVariantMap options = {}, QJSValue onResult = {});
    QCoro::Task<std::optional<QVariant>> showDialog(Page page, QVariantMap options = {});
    // Short panels: bottom sheet on the mobile layout or when options.bottomSheet is set, side
    // sheet (360, blurred) otherwise.
    QCoro::Task<std::optional<QVariant>> showSheet(Page page, QVariantMap options = {});
    // Larger content: a full page on the mobile layout or when options.page is set, otherwise a
    // side sheet of options.maxWidth (360) blurred unless options.blur is false.
    QCoro::Task<std::optional<QVariant>> showExtend(Page page, QVariantMap options = {});

    Q_INVOKABLE PageRoute *push(const QVariant &page, const QVariantMap &properties = {}, const QJSValue &onResult = {});
    Q_INVOKABLE PageRoute *openSheet(const QVariant &page, const QVariantMap &properties = {},
                                     const QJSValue &onResult = {}, const QVariantMap &options = {});
    Q_INVOKABLE PageRoute *openExtend(const QVariant &page, const QVariantMap &properties = {},
                                      const QJSValue &onResult = {}, const QVariantMap &options = {});
    Q_INVOKABLE PageRoute *openDialog(const QVariant &page, const QVariantMap &properties = {},
                                      const QJSValue &onResult = {}, const QVariantMap &options = {});
    // A popup whose top-right corner follows `anchor` (see PopupLayout).
    Q_INVOKABLE PageRoute *openPopup(const QVariant &page, QQuickItem *anchor, const QVariantMap &properties = {},
                                     const QJSValue &onResult = {}, const QVariantMap &options = {});
    // The container transform: `closed` grows into the page.
    Q_INVOKABLE PageRoute *openContainer(QQuickItem *closed, const QVariant &page, const QVariantMap &properties = {},
                                         const QJSValue &onResult = {});
    // Pops the top route (not the first page) with `result`; false when there is nothing to pop.
    Q_INVOKABLE bool pop(const QVariant &result = QVariant());
    // The back action: the top page may keep itself (a method handleBack() returning true);
    // otherwise the top route closes without a value.
    Q_INVOKABLE bool back();
    Q_INVOKABLE void popToRoot();
    Q_INVOKABLE bool closeRoute(PageRoute *route, const QVariant &result = QVariant());

    static Page pageFromVariant(const QVariant &page, const QVariantMap &properties);

signals:
    void initialPageChanged();
    void depthChanged();
    void mobileChanged();
    void animatedChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    // Tab, Shift+Tab and Esc while the keyboard is inside the open dialog, sheet or popup: seen
    // on the window before the focused control, which would otherwise move the focus by itself.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PageRoute *addRoute(PageRoute::Kind kind, Page page, QVariantMap options, QJSValue onResult, bool animate);
    QQuickItem *createContent(const Page &page, QObject *owner, const QVariantMap &extra);
    QQuickItem *createFrame(PageRoute *route);
    void removeRoute(PageRoute *route);
    void closeWith(PageRoute *route, std::optional<QVariant> result);
    void updateStack();
    // The top route when it is a dialog, sheet or popup (not on its way out), else null.
    PageRoute *topModalRoute() const;
    // Moves the focus to the next (or previous) control of `frame`'s, round from its last to its
    // first, so the keyboard never leaves it for what lies behind the barrier.
    static void cycleFocus(QQuickItem *frame, QQuickItem *from, bool forward);
    PageRoute *sheetRoute(Page page, const QVariantMap &options, QJSValue onResult);
    PageRoute *extendRoute(Page page, const QVariantMap &options, QJSValue onResult);
    PageRoute *dialogRoute(Page page, const QVariantMap &options, QJSValue onResult);

    std::vector<PageRoute *> m_routes;
    QVariant m_initialPage;
    QVariantMap m_initialProperties;
    bool m_animated = true;
    bool m_mobile = false;
    bool m_complete = false;
    QPointer<QQuickWindow> m_filteredWindow;
};

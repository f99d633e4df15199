/*
 * Shows a QML page in a real window and turns the result into data a test can compare: a JSON tree
 * of items, a screenshot, collected warnings and errors. The load functions of a scene all end in
 * one creation step that puts the page under the window's content item, after which the caller
 * settles the scene and then searches, dumps or saves it. QML messages are caught through a
 * process-wide message handler that shares its list and mutex with the trap object. Separate
 * helpers check how texts are formatted and count connections made to a local listener.
 */
#include "screen_kit.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QMutex>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

#include "qml_modules.h"

namespace ScreenKit {

namespace {

// Guards the list below, since Qt may call a message handler from whichever thread logs.
QMutex trapMutex;
// Null while no trap exists, which the handler and the accessors check before using it.
QStringList *trapped = nullptr;
QtMessageHandler previousHandler = nullptr;

bool isQmlMessage(const QMessageLogContext &context, const QString &message)
{
    // A context may carry no category, hence the null check before building the byte array.
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (category == "qml" || category == "js" || category.startsWith("qt.qml") || category.startsWith("qt.quick"))
        return true;
    // Catches messages logged under another category by their text, for example one that quotes a
    // position such as "Page.qml:12:5".
    return message.contains(QLatin1String(".qml:")) || message.contains(QLatin1String("QML "));
}

void trapHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info output is let through unrecorded, so a console.log in a page does not count
    // as a warning.
    if (type != QtDebugMsg && type != QtInfoMsg && isQmlMessage(context, message)) {
        QMutexLocker lock(&trapMutex);
        if (trapped)
            trapped->append(message);
    }
    // Recorded or not, the message still reaches the earlier handler, so trapping hides nothing
    // from the test's output. The lock is already released here, which keeps it from being held
    // during foreign code.
    if (previousHandler)
        previousHandler(type, context, message);
}

QString colorText(const QColor &c)
{
    // Opaque colours take the short form and others put alpha first: opaque red gives "#FF0000",
    // red with alpha 128 gives "#80FF0000". Expected values in tests must follow the same
    // upper-case form.
    return c.alpha() == 255 ? c.name(QColor::HexRgb).toUpper() : c.name(QColor::HexArgb).toUpper();
}

double effectiveOpacity(const QQuickItem *item)
{
    // Opacity multiplies down the item tree: an item at 0.5 inside a parent at 0.5 yields 0.25,
    // although its own property still reads 0.5.
    double o = 1.0;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        o *= i->opacity();
    return o;
}

} // namespace

WarningTrap::WarningTrap()
{
    QMutexLocker lock(&trapMutex);
    trapped = new QStringList;
    previousHandler = qInstallMessageHandler(trapHandler);
}

WarningTrap::~WarningTrap()
{
    QMutexLocker lock(&trapMutex);
    // The earlier handler goes back before the list is deleted, and the mutex keeps a handler call
    // on another thread from appending to the list meanwhile.
    qInstallMessageHandler(previousHandler);
    delete trapped;
    trapped = nullptr;
}

QStringList WarningTrap::warnings() const
{
    QMutexLocker lock(&trapMutex);
    // Returns a copy, so the caller can read it while further messages arrive.
    return trapped ? *trapped : QStringList();
}

void WarningTrap::clear()
{
    QMutexLocker lock(&trapMutex);
    if (trapped)
        trapped->clear();
}

QString typeName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    // QML-defined types get a generated suffix whose number can change between runs; cutting it
    // keeps dumps comparable. "Button_QMLTYPE_12" becomes "Button".
    for (const QLatin1String marker : {QLatin1String("_QMLTYPE_"), QLatin1String("_QML_")}) {
        const auto at = name.indexOf(marker);
        if (at > 0)
            return name.left(at);
    }
    return name;
}

QJsonObject dumpItem(const QQuickItem *item)
{
    QJsonObject o;
    o.insert(QStringLiteral("objectName"), item->objectName());
    o.insert(QStringLiteral("type"), typeName(item));
    // Position and size are those of the bounding rectangle in scene coordinates, so an item 100
    // wide under a scale of 2 is reported as 200 wide.
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    o.insert(QStringLiteral("x"), scene.x());
    o.insert(QStringLiteral("y"), scene.y());
    o.insert(QStringLiteral("width"), scene.width());
    o.insert(QStringLiteral("height"), scene.height());
    o.insert(QStringLiteral("visible"), item->isVisible());
    o.insert(QStringLiteral("opacity"), item->opacity());
    o.insert(QStringLiteral("effectiveOpacity"), effectiveOpacity(item));
    o.insert(QStringLiteral("enabled"), item->isEnabled());

    const QMetaObject *meta = item->metaObject();
    const auto readProperty = [&](const char *name) -> QVariant {
        const int index = meta->indexOfProperty(name);
        // An absent property gives an invalid QVariant, so the type checks below simply leave its
        // key out of the dump.
        return index < 0 ? QVariant() : meta->property(index).read(item);
    };
    if (const QVariant text = readProperty("text"); text.metaType().id() == QMetaType::QString)
        o.insert(QStringLiteral("text"), text.toString());
    if (const QVariant checked = readProperty("checked"); checked.metaType().id() == QMetaType::Bool)
        o.insert(QStringLiteral("checked"), checked.toBool());
    QJsonObject colours;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.metaType().id() == QMetaType::QColor)
            colours.insert(QString::fromLatin1(p.name()), colorText(p.read(item).value<QColor>()));
    }
    // Rectangle borders are a grouped property.
    if (const QVariant border = readProperty("border"); border.isValid()) {
        // The pen's type is not public, so its colour and width are read by name through QObject.
        if (const QObject *b = border.value<QObject *>()) {
            colours.insert(QStringLiteral("border.color"), colorText(b->property("color").value<QColor>()));
            o.insert(QStringLiteral("borderWidth"), b->property("width").toDouble());
        }
    }
    // Empty groups are omitted, here and for children, so a reader must treat a missing key as
    // none.
    if (!colours.isEmpty())
        o.insert(QStringLiteral("colors"), colours);

    QJsonArray children;
    for (const QQuickItem *child : item->childItems())
        children.append(dumpItem(child));
    if (!children.isEmpty())
        o.insert(QStringLiteral("children"), children);
    return o;
}

QJsonObject findInDump(const QJsonObject &tree, const QString &objectName)
{
    // Depth first, with the node itself before its children; the first match wins when names
    // repeat. An empty object means not found.
    if (tree.value(QStringLiteral("objectName")).toString() == objectName)
        return tree;
    for (const auto &child : tree.value(QStringLiteral("children")).toArray()) {
        const QJsonObject found = findInDump(child.toObject(), objectName);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

Scene::Scene(QSize size) : m_engine(std::make_unique<QQmlEngine>()), m_window(std::make_unique<QQuickWindow>())
{
    registerOrvaneQml(*m_engine);
    // Binding and script errors that appear after loading are reported by the engine, and land in
    // the same list as the load errors.
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            m_errors.append(e.toString());
    });
    m_window->resize(size);
    m_window->setColor(Qt::white);
    // The direct connection runs this on the thread that emits the signal, which is the render
    // thread under Qt's threaded render loop, so the time is taken at the swap and not when the
    // main loop gets to it.
    QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(), [this] {
        m_lastFrame = QDateTime::currentMSecsSinceEpoch();
        ++m_frames;
    }, Qt::DirectConnection);
}

Scene::~Scene()
{
    // The page goes first: setParentItem gives it a visual parent but no owner, and the resize
    // handlers end with it. The engine goes last because the page's bindings and contexts depend
    // on it.
    delete m_page;
    m_page = nullptr;
    m_window.reset();
    m_engine.reset();
}

bool Scene::create(QQmlComponent &component, const QVariantMap &properties)
{
    QElapsedTimer loading;
    loading.start();
    // Loading may finish asynchronously and needs the event loop to advance. After 10 seconds the
    // component is still not ready, and the check below returns false.
    while (component.isLoading() && loading.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!component.isReady()) {
        for (const QQmlError &e : component.errors())
            m_errors.append(e.toString());
        return false;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    // Covers both a failed creation, where the object is null and deleting it does nothing, and a
    // root that is no visual item, such as a QtObject.
    if (!item) {
        for (const QQmlError &e : component.errors())
            m_errors.append(e.toString());
        m_errors.append(QStringLiteral("the page is not an Item"));
        delete object;
        return false;
    }
    m_page = item;
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->size());
    // The page follows the window's size from here on; with the item as context, the connection is
    // dropped when the page is deleted.
    QObject::connect(m_window.get(), &QWindow::widthChanged, item, [this] { m_page->setWidth(m_window->width()); });
    QObject::connect(m_window.get(), &QWindow::heightChanged, item, [this] { m_page->setHeight(m_window->height()); });
    m_window->show();
    return true;
}

bool Scene::load(const QUrl &url, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get(), url, QQmlComponent::PreferSynchronous);
    return create(component, properties);
}

bool Scene::loadSource(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    // A local address keeps the load synchronous (the file itself need not exist).
    component.setData(qml, QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/screenkit/Page.qml")));
    return create(component, properties);
}

bool Scene::loadType(const QString &module, const QString &name, const QVariantMap &properties)
{
    // For module "QtQuick" and name "Item" the source is "import QtQuick", a new line, then "Item
    // {}".
    return loadSource(QStringLiteral("import %1\n%2 {}\n").arg(module, name).toUtf8(), properties);
}

void Scene::resize(QSize size) { m_window->resize(size); }

bool Scene::settle(int quietMs, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // At least one frame newer than this call is required, so a scene that was already quiet
    // cannot pass on an old frame; the requested update makes sure one is due.
    const int startFrames = m_frames;
    m_window->requestUpdate();
    while (timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // With quietMs at 100 and the last frame 40 ms after the start, this holds from about 140
        // ms on. A page that animates without pause keeps renewing the time and ends in false at
        // the timeout.
        if (m_frames > startFrames && now - m_lastFrame >= quietMs)
            return true;
    }
    return false;
}

namespace {

QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    // Walks visual children depth first, so it also reaches items that are not QObject children of
    // their visual parent.
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    return nullptr;
}

} // namespace

QQuickItem *Scene::find(const QString &objectName) const { return findItem(m_window->contentItem(), objectName); }

QJsonObject Scene::dump() const { return dumpItem(m_window->contentItem()); }

QImage Scene::grab() { return m_window->grabWindow(); }

bool Scene::save(const QString &basePath)
{
    QDir().mkpath(QFileInfo(basePath).absolutePath());
    QFile json(basePath + QStringLiteral(".json"));
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    json.write(QJsonDocument(dump()).toJson(QJsonDocument::Indented));
    json.close();
    // False also when the image cannot be written, in which case the JSON file is already in
    // place.
    return grab().save(basePath + QStringLiteral(".png"));
}

QQuickItem *findBelow(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    // Starts from the children, so the root itself never matches, and goes level by level: of two
    // items with the same name, the one nearer the root is returned.
    QList<QQuickItem *> queue = root->childItems();
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (item->objectName() == objectName)
            return item;
        queue.append(item->childItems());
    }
    return nullptr;
}

namespace {

// Text, TextEdit and types built on them; plain text is 0 in both of their format enumerations.
void forEachTextItem(QQuickItem *root, const std::function<void(QQuickItem *, const QString &, bool)> &visit)
{
    if (!root)
        return;
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        // inherits() also accepts types derived in QML, whose own class names differ.
        if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
            visit(item, item->property("text").toString(), item->property("textFormat").toInt() == 0);
        queue.append(item->childItems());
    }
}

} // namespace

QStringList textsWithMarkup(QQuickItem *root, const QString &needle)
{
    QStringList found;
    forEachTextItem(root, [&](QQuickItem *item, const QString &text, bool plain) {
        // The test is on the format, not on tags in the text: an automatic format counts as markup
        // too, since it could render tags found in the needle.
        if (!plain && text.contains(needle))
            found << item->objectName() + QStringLiteral(": ") + text;
    });
    return found;
}

int plainTextsEqualTo(QQuickItem *root, const QString &text)
{
    int count = 0;
    // The whole text must match exactly; the boolean adds 1 or 0.
    forEachTextItem(root, [&](QQuickItem *, const QString &shown, bool plain) { count += plain && shown == text; });
    return count;
}

struct ConnectionCounter::Server
{
    QTcpServer server;
    int connections = 0;
};

ConnectionCounter::ConnectionCounter() : m_server(std::make_unique<Server>())
{
    QObject::connect(&m_server->server, &QTcpServer::newConnection, &m_server->server, [server = m_server.get()] {
        // One signal can stand for several waiting connections, so the queue is drained. Sockets
        // are accepted and counted but never answered, and are freed with the server.
        while (QTcpSocket *socket = server->server.nextPendingConnection()) {
            ++server->connections;
            socket->setParent(&server->server);
        }
    });
    // Port 0 lets the system pick a free one, so parallel tests do not collide; base() reads the
    // chosen port back.
    m_server->server.listen(QHostAddress::LocalHost, 0);
}

// Defined here because the unique_ptr needs the complete Server type to delete it.
ConnectionCounter::~ConnectionCounter() = default;

QString ConnectionCounter::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->server.serverPort());
}

int ConnectionCounter::connections() const
{
    // Connections are counted from the event loop, so a caller must let events run before trusting
    // the number.
    return m_server->connections;
}

} // namespace ScreenKit

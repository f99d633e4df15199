#pragma once

#include <QImage>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <memory>

// The screen test kit: loads a QML page into a real window, waits until it stops drawing, and
// writes what a user would see as a JSON tree of the live items and a PNG screenshot.
namespace ScreenKit {

// Collects every QML warning (binding errors, failed assignments, console.warn, missing types)
// while it lives. A screen test fails when there is any.
class WarningTrap
{
public:
    WarningTrap();
    ~WarningTrap();
    WarningTrap(const WarningTrap &) = delete;
    WarningTrap &operator=(const WarningTrap &) = delete;

    QStringList warnings() const;
    void clear();
};

class Scene
{
public:
    explicit Scene(QSize size = {1200, 800});
    ~Scene();

    QQmlEngine &engine() { return *m_engine; }
    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *page() const { return m_page; }

    // Loads a page (a file or qrc: address) with initial property values (fake or real view
    // models are passed this way). False, with errors(), when it cannot be created.
    bool load(const QUrl &url, const QVariantMap &properties = {});
    // Loads the type `name` of an imported module, e.g. ("Orvane.Controls", "ControlGallery").
    bool loadType(const QString &module, const QString &name, const QVariantMap &properties = {});
    // Loads a page given as QML text.
    bool loadSource(const QByteArray &qml, const QVariantMap &properties = {});
    QStringList errors() const { return m_errors; }

    void resize(QSize size);
    // Returns when no frame was drawn for `quietMs`, or false after `timeoutMs` (a page that
    // animates forever never settles).
    bool settle(int quietMs = 250, int timeoutMs = 5000);

    QQuickItem *find(const QString &objectName) const;
    QJsonObject dump() const;
    QImage grab();
    // Writes <basePath>.json and <basePath>.png (folders created).
    bool save(const QString &basePath);

private:
    bool create(QQmlComponent &component, const QVariantMap &properties);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_page = nullptr;
    QStringList m_errors;
    // Written by the render thread (threaded render loop).
    std::atomic<qint64> m_lastFrame{0};
    std::atomic<int> m_frames{0};
};

// The first item below `root` (not `root` itself) with the object name, breadth first, so the
// nearest of several same-named items wins. Null when there is none or `root` is null.
QQuickItem *findBelow(QQuickItem *root, const QString &objectName);

// One item and everything below it: objectName, type, geometry in scene coordinates, visible,
// opacity, and where the item has them: text, colours, checked, enabled.
QJsonObject dumpItem(const QQuickItem *item);
// The QML type name of an object ("FilledButton", "Rectangle", "QQuickText" for C++ types).
QString typeName(const QObject *object);
// Walks a dump depth first.
QJsonObject findInDump(const QJsonObject &tree, const QString &objectName);

// The texts of the text items at or below `root` (Text, TextEdit) that contain `needle` and lay
// it out as markup (any format but plain text), each with its item's object name.
QStringList textsWithMarkup(QQuickItem *root, const QString &needle);
// How many text items at or below `root` hold exactly `text` as plain text.
int plainTextsEqualTo(QQuickItem *root, const QString &text);

// A loopback server that only counts the connections it is offered (and answers none), so a
// test can tell whether anything fetched from the address it names.
class ConnectionCounter
{
public:
    ConnectionCounter();
    ~ConnectionCounter();
    ConnectionCounter(const ConnectionCounter &) = delete;
    ConnectionCounter &operator=(const ConnectionCounter &) = delete;

    // "http://127.0.0.1:<port>"
    QString base() const;
    int connections() const;

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};

} // namespace ScreenKit

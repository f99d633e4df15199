/*
 * Checks that QML can read, follow and write providers through ProviderValue, and that records
 * convert to QVariant and back. The fixture registers its providers by name and makes its
 * container the global one; a fixture test then builds an item from inline QML, changes state from
 * C++ or through the item, and reads the outcome as properties of the root. Derived values need a
 * flush() of the container before they are read. The converter test uses neither engine nor
 * container.
 */
#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "models/proxy_group.h"
#include "state/provider_registry.h"
#include "state/provider_value.h"
#include "state/state.h"

using namespace state;

namespace {

struct Counter : Notifier<int>
{
    int build(Ref &) override { return 0; }
};
struct Search : FamilyNotifier<std::string, std::string>
{
    std::string build(Ref &) override { return "start:" + arg(); }
};

const NotifierProvider<Counter> qmlCounterProvider("qmlCounterProvider", Lifetime::autoDispose);
const NotifierFamily<Search> qmlSearchProvider("qmlSearchProvider", Lifetime::autoDispose);
// Watching the counter makes this a derived value: a count of 3 gives the name "HK-3" once it has
// been rebuilt.
const Provider<ProxyGroup> qmlProxyProvider("qmlProxyProvider", [](Ref &ref) {
    ProxyGroup group;
    group.name = "HK-" + std::to_string(ref.watch(qmlCounterProvider));
    return group;
});

class ProviderValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerStateQmlTypes();
        auto &registry = ProviderRegistry::instance();
        registry.add(qmlCounterProvider);
        registry.add(qmlProxyProvider);
        registry.addWritableFamily(qmlSearchProvider);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setGlobal(container.get());
    }
    // The item goes first, while the container it subscribed to is still the global one; the
    // container itself lives until the members are destroyed.
    void TearDown() override
    {
        item.reset();
        ProviderContainer::setGlobal(nullptr);
    }
    // Builds the QML and returns a pointer the fixture still owns, valid until `item` is reset or
    // load() runs again. Null when the QML fails or its root is no QQuickItem, so callers assert
    // on it before use.
    QQuickItem *load(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        item.reset(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item.get();
    }

    QQmlEngine engine;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QQuickItem> item;
};

TEST_F(ProviderValueTest, ALabelFollowsAProviderAndTheItemHoldsTheSubscription)
{
    auto *root = load(R"(
        import QtQuick
        import Orvane.State
        Item {
            property alias text: label.text
            property alias proxyName: label.proxyName
            ProviderValue { id: count; provider: "qmlCounterProvider" }
            ProviderValue { id: proxy; provider: "qmlProxyProvider" }
            Text { id: label; property string proxyName: proxy.value.name; text: "count " + count.value }
        })");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("text").toString(), "count 0");
    EXPECT_EQ(root->property("proxyName").toString(), "HK-0");
    container->notifier(qmlCounterProvider).setState(3);
    EXPECT_EQ(root->property("text").toString(), "count 3") << "a notifier's watchers hear at once";
    container->flush();
    EXPECT_EQ(root->property("proxyName").toString(), "HK-3") << "derived values arrive with the flush";

    // The counter has two watchers, the item's own ProviderValue and the proxy provider, so both
    // must let go before it can be dropped.
    item.reset();
    container->flush();
    EXPECT_FALSE(container->exists(qmlCounterProvider)) << "the item's end drops the auto-dispose provider";
}

TEST_F(ProviderValueTest, AFamilyMemberIsChosenByItsArgumentAndCanBeAssigned)
{
    auto *root = load(R"(
        import QtQuick
        import Orvane.State
        Item {
            property alias text: search.value
            property alias which: search.arg
            function type(t) { search.assign(t) }
            ProviderValue { id: search; provider: "qmlSearchProvider"; arg: "proxies" }
        })");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("text").toString(), "start:proxies");
    QMetaObject::invokeMethod(root, "type", Q_ARG(QVariant, QVariant(QStringLiteral("HK"))));
    EXPECT_EQ(root->property("text").toString(), "HK");
    EXPECT_EQ(container->read(qmlSearchProvider("proxies")), "HK");
    // A new argument selects another family member, built from that argument, so the "HK" assigned
    // to "proxies" does not carry over.
    root->setProperty("which", QStringLiteral("access"));
    EXPECT_EQ(root->property("text").toString(), "start:access");
}

TEST(VariantConverter, RecordsBecomeMapsAndComeBack)
{
    ProxyGroup group;
    group.name = "Auto";
    group.type = GroupType::URLTest;
    group.proxies = std::vector<std::string>{"HK-01", "JP-01"};
    // 2^53 + 1 = 9007199254740993 is the first positive whole number a double cannot hold: a trip
    // through one would give 9007199254740992 and fail the comparison below.
    group.interval = (qint64(1) << 53) + 1;
    const QVariantMap map = toVariant(group).toMap();
    EXPECT_EQ(map.value("name").toString().toStdString(), "Auto");
    EXPECT_EQ(map.value("type").toString().toStdString(), "url-test") << "enumerations as their stored texts";
    EXPECT_EQ(map.value("proxies").toList().size(), 2);
    EXPECT_TRUE(map.contains("lazy") && map.value("lazy").isNull());
    EXPECT_EQ(fromVariant<ProxyGroup>(map), group) << "64-bit integers survive the trip";
    EXPECT_TRUE(toVariant(std::optional<int>()).isNull());
    EXPECT_EQ(toVariant(Mode::global).toString(), "global");
    EXPECT_EQ(fromVariant<Mode>(QVariant(QStringLiteral("direct"))), Mode::direct);
    EXPECT_EQ(fromVariant<qint64>(QVariant(42.0)), 42) << "a QML number that is whole reads as an integer";
}

} // namespace

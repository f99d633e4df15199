/*
 * Fills the plan store from cached text or the server, and republishes the account fields of the
 * plan state. Either source becomes a goods answer that goes through setGoodsList, which keeps
 * only the listed plans. Display maps are built from those plans on each read, and a tapped index
 * is resolved against the same vector. Account texts are read from the container on demand; the
 * listener on it only signals that they changed. A load may outlast the object, so it checks a
 * weak pointer after each wait.
 */
#include "cloud/screens/store/cloud_vip_store_view_model.h"

#include <QPointer>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_answer_text.h"
#include "cloud/screens/cloud_plan_text.h"
#include "cloud/screens/detached.h"
#include "cloud/vip_state.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "common/preferences.h"
#include "l10n/fixed_texts.h"
#include "screen_services/screen_services.h"

CloudVipStoreViewModel::CloudVipStoreViewModel(QObject *parent) : CloudVipStoreViewModel(nullptr, parent) {}

CloudVipStoreViewModel::CloudVipStoreViewModel(state::ProviderContainer *container, QObject *parent) : QObject(parent)
{
    watch(container);
}

void CloudVipStoreViewModel::classBegin()
{
    watch(ScreenServices::of(this).container);
}

void CloudVipStoreViewModel::watch(state::ProviderContainer *container)
{
    m_container = container;
    // Clear before listening again, so that calling this with a second container does not leave a
    // listener entry for the first. A null container ends here, with the account texts empty.
    m_subscriptions.clear();
    if (m_container)
        m_subscriptions.push_back(m_container->listen(vipProvider, [this](const VipModel &) { emit accountChanged(); }));
}

CloudVipStoreViewModel::~CloudVipStoreViewModel() = default;

QVariantList CloudVipStoreViewModel::plans() const
{
    QVariantList list;
    for (const auto &plan : m_plans) {
        // The first three lines become benefits and the rest are only counted: five lines give
        // three benefits and a "more" text built with 2. The size test also keeps the unsigned
        // subtraction from wrapping.
        const auto lines = parsedContentList(plan);
        QStringList benefits;
        for (size_t i = 0; i < lines.size() && i < 3; ++i)
            benefits << QString::fromStdString(lines[i]);
        const QString more = lines.size() > 3
                                 ? QString::fromUtf8(FixedText::goodsMoreBenefits).arg(lines.size() - 3)
                                 : QString();
        list.append(QVariantMap{
            {QStringLiteral("id"), static_cast<qlonglong>(CloudRecord::toDouble(plan.id))},
            {QStringLiteral("name"), plan.name ? QString::fromStdString(*plan.name) : QString()},
            {QStringLiteral("badge"), CloudPlanText::priceOf(plan, "onetime_price") > 0},
            {QStringLiteral("headline"), CloudPlanText::headlinePrice(plan)},
            {QStringLiteral("chips"), CloudPlanText::priceChips(plan)},
            {QStringLiteral("benefits"), benefits},
            {QStringLiteral("more"), more},
        });
    }
    return list;
}

void CloudVipStoreViewModel::setEmailShown(bool shown)
{
    if (m_emailShown == shown)
        return;
    m_emailShown = shown;
    emit emailShownChanged();
    // emailText depends on this flag but notifies through accountChanged, so without this second
    // signal a bound e-mail would stay masked or unmasked.
    emit accountChanged();
}

QString CloudVipStoreViewModel::emailText() const
{
    const QString email = m_container ? QString::fromStdString(m_container->read(vipProvider).email) : QString();
    return m_emailShown ? email : CloudPlanText::maskEmail(email);
}

QString CloudVipStoreViewModel::expiryText() const
{
    return m_container ? QString::fromStdString(m_container->read(vipProvider).expiryText) : QString();
}

QString CloudVipStoreViewModel::planName() const
{
    return m_container ? QString::fromStdString(m_container->read(vipProvider).planName) : QString();
}

void CloudVipStoreViewModel::load(bool forceRefresh)
{
    runDetached(loadTask(forceRefresh), "plan store load");
}

QCoro::Task<void> CloudVipStoreViewModel::loadTask(bool forceRefresh)
{
    // Detached work can resume after the page is gone; every use of a member after a wait has to
    // follow a check of this pointer.
    QPointer<CloudVipStoreViewModel> self(this);
    Preferences::Store store = co_await preferences().getInstance();
    if (!self)
        co_return;
    // A missing store and a missing key both become an empty string, which leads to the server
    // request below.
    const std::string cached = store ? store->getString(kCacheKey).value_or(std::string()) : std::string();
    if (!forceRefresh && !cached.empty()) {
        // With exceptions turned off, the parser returns a discarded value for malformed text.
        // That case is logged and falls through to the server, as does valid JSON that is not an
        // object, such as an array.
        const Json decoded = Json::parse(cached, nullptr, false);
        if (decoded.is_discarded()) {
            commonPrint().log("VIP cache parse failed: the cached text is not JSON\n");
        } else if (decoded.is_object()) {
            // The conversion can still throw on an object with unexpected contents; it is caught
            // here so that a bad cache costs a request and not the whole load. On success the task
            // ends without ever setting loading.
            try {
                setGoodsList(CloudGoodsModel::fromJson(decoded));
                co_return;
            } catch (...) {
                commonPrint().log("VIP cache parse failed: " + describeException(std::current_exception()) + "\n");
            }
        }
    }
    setLoading(true);
    std::exception_ptr failure;
    try {
        const CloudGoodsModel answer = co_await screenCloud(m_services.cloud()).getGoodsList();
        if (!self)
            co_return;
        setLoading(false);
        // Only a successful answer replaces the plans and the cached text. Any other status shows
        // a notice and leaves both as they were.
        if (answer.status == "success") {
            setGoodsList(answer);
            if (store)
                store->setString(kCacheKey, answer.toJson().dump());
        } else {
            m_services.toast().show(this, cloudAnswerErrorText(answer.error));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The weak pointer is checked before the failure is reported, because the toast call and
    // setLoading both use this object.
    if (!self || !failure)
        co_return;
    // This may be the second reset, when the exception came after the answer had arrived;
    // setLoading then does nothing.
    setLoading(false);
    m_services.toast().show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
}

// Replaces the whole list for cached and fetched answers alike. An answer without data empties it,
// and the signal is sent even when the plans are the same.
void CloudVipStoreViewModel::setGoodsList(const CloudGoodsModel &answer)
{
    m_plans.clear();
    for (const auto &plan : answer.data.value_or(std::vector<cloud_goods_model::Data>{})) {
        if (CloudPlanText::listed(plan))
            m_plans.push_back(plan);
    }
    emit plansChanged();
}

void CloudVipStoreViewModel::openPlan(int index)
{
    // The index comes from QML and may be stale after a refresh has shortened the list, so it is
    // checked against the current plans.
    if (index < 0 || index >= static_cast<int>(m_plans.size()))
        return;
    // The conversion drops any fraction, as plans() does for its id: 12.0 opens 12, while 0.9
    // becomes 0 and opens nothing.
    const long long id = static_cast<long long>(CloudRecord::toDouble(m_plans[static_cast<size_t>(index)].id));
    if (id <= 0)
        return;
    emit navigate(QString::fromLatin1(kDetailsPage), {{QStringLiteral("goodsId"), id}});
}

void CloudVipStoreViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

/*
 * Feeds the referral page with its figures, invite code and commission records, and moves
 * commission to the account balance. A load works in stages: the cached answer fills m_stat and
 * m_inviteCode, a good answer from the service replaces both, and the records are requested once a
 * code is known. A transfer fetches the balance, waits for the user's confirmation, sends the
 * amount and ends with another load. Both run as detached coroutines that share m_loading and
 * watch the object through a QPointer, since it can be destroyed while they are suspended.
 */
#include "cloud_invite_view_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_referral_text.h"
#include "cloud/screens/detached.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "l10n/fixed_texts.h"
#include "screen_services/screen_services.h"

namespace {

// The service's answer counts when it says so or carries data.
bool isGood(const CloudInviteWelfareModel &answer)
{
    // Any one of the three is enough: status "ok" with data counts as good, status "ok" without
    // data does not.
    return answer.status == "success" || answer.status == "1" || answer.data.has_value();
}

} // namespace

CloudInviteViewModel::CloudInviteViewModel(QObject *parent) : QObject(parent) {}

// The getters read position 0 for invited users, 2 for confirming commission, 3 for the rate and 4
// for withdrawable commission. A list of four entries therefore yields nothing even for position
// 0. Callers must stay within 0 to 4, because the vector's index operator does no range check.
CloudRecord::Value CloudInviteViewModel::stat(std::size_t position) const
{
    // The figures are read only from a complete list.
    if (m_stat.size() < 5)
        return std::nullopt;
    return m_stat[position];
}

QString CloudInviteViewModel::invitedUsers() const
{
    return CloudReferralText::countOf(stat(0));
}

QString CloudInviteViewModel::withdrawableCommission() const
{
    return CloudReferralText::amountOf(stat(4));
}

QString CloudInviteViewModel::confirmingCommission() const
{
    return CloudReferralText::amountOf(stat(2));
}

QString CloudInviteViewModel::commissionRate() const
{
    return CloudReferralText::rateOf(stat(3));
}

bool CloudInviteViewModel::canTransfer() const
{
    // A missing figure reads as 0: nothing to transfer.
    return CloudRecord::toDouble(stat(4)) > 0;
}

QVariantList CloudInviteViewModel::records() const
{
    QVariantList list;
    // Two things can be absent: the answer itself, before the first records request succeeds, and
    // the data inside it. Both give an empty list.
    if (!m_inviteUsers || !m_inviteUsers->data)
        return list;
    for (const auto &record : *m_inviteUsers->data) {
        list.append(QVariantMap{
            {QStringLiteral("date"), CloudReferralText::date(record.created_at)},
            {QStringLiteral("amount"), CloudReferralText::amountOf(record.get_amount)},
        });
    }
    return list;
}

int CloudInviteViewModel::recordCount() const
{
    // Uses the same conditions as records(), so the count matches the length of that list.
    return m_inviteUsers && m_inviteUsers->data ? static_cast<int>(m_inviteUsers->data->size()) : 0;
}

void CloudInviteViewModel::setLoading(bool loading)
{
    // The signal goes out only on a real change, so repeated calls with the same value cause no
    // extra binding updates.
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CloudInviteViewModel::applyWelfare(const CloudInviteWelfareModel &model)
{
    // An answer without data clears the figures instead of keeping old ones; stat() then returns
    // nothing for them.
    m_stat = model.data ? model.data->stat : std::vector<Json>{};
    m_inviteCode = CloudReferralText::inviteCodeFromModel(model);
    emit figuresChanged();
}

void CloudInviteViewModel::notice(const std::string &text)
{
    m_services.toast().show(this, QString::fromStdString(text));
}

void CloudInviteViewModel::load()
{
    runDetached(loadTask(), "CloudInvitePage load");
}

QCoro::Task<void> CloudInviteViewModel::loadTask()
{
    // The QPointer turns null when the object is destroyed. It has to be tested after a co_await
    // and before any member is touched, because the coroutine can resume after its page has
    // closed.
    QPointer<CloudInviteViewModel> self(this);
    const Preferences::Store store = co_await preferences().getInstance();
    if (!self)
        co_return;
    if (store) {
        const std::string cached = store->getString(kPreferenceKey).value_or("");
        if (!cached.empty()) {
            // A damaged cache is simply not shown; the service's answer replaces it.
            try {
                // With exceptions switched off, malformed text gives a discarded value, which is
                // not an object and so is skipped. The surrounding try is still needed for a
                // well-formed object that fromJson rejects by throwing.
                const Json json = Json::parse(cached, nullptr, false);
                if (json.is_object())
                    applyWelfare(CloudInviteWelfareModel::fromJson(json));
            } catch (...) {
            }
        }
    }
    setLoading(true);

    // The exception is carried out of the handler so that the check on self comes first: a request
    // can also fail after the object has gone, and the failure path uses members.
    std::exception_ptr failure;
    try {
        CloudRequest &cloud = screenCloud(m_services.cloud());
        CloudInviteWelfareModel answer = co_await cloud.getInviteWelfare();
        if (!self)
            co_return;
        std::string code = CloudReferralText::inviteCodeFromModel(answer);
        if (isGood(answer) && code.empty() && !m_inviteCodeCreateTried) {
            // Set before the request is awaited, so neither an overlapping load nor the reload
            // after a transfer asks for a code again, even if this attempt fails.
            m_inviteCodeCreateTried = true;
            std::optional<CloudInviteWelfareModel> second;
            // A failure in here is only logged. The second answer then stays empty and the load
            // carries on with the first one, so its figures are still shown without a code.
            try {
                co_await cloud.createInviteCode();
                if (!self)
                    co_return;
                second = co_await cloud.getInviteWelfare();
                if (!self)
                    co_return;
            } catch (...) {
                commonPrint().log("createInviteCode failed: " + describeException(std::current_exception()) + "\n");
            }
            if (!self)
                co_return;
            if (second) {
                // The second answer replaces the first completely, so the check below judges the
                // new one and the figures and code come from the same answer.
                answer = std::move(*second);
                code = CloudReferralText::inviteCodeFromModel(answer);
            }
        }
        setLoading(false);
        if (isGood(answer)) {
            m_stat = answer.data ? answer.data->stat : std::vector<Json>{};
            m_inviteCode = code;
            emit figuresChanged();
            // Only an answer that passed isGood reaches the cache, so a refused request leaves the
            // last good one in place for the next visit.
            if (store)
                store->setString(kPreferenceKey, answer.toJson().dump());
        } else {
            // A refused answer leaves m_stat and m_inviteCode untouched, so cached figures remain
            // visible beside the notice.
            const std::string error = CloudReferralText::errorText(answer.error);
            notice(answer.error ? error : std::string(FixedText::inviteLoadFailed));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setLoading(false);
        notice(CloudRequest::errorMessage(failure));
    }

    // Without a code no records are requested, and m_inviteUsers keeps what it held.
    if (m_inviteCode.empty())
        co_return;
    try {
        CloudInviteUsersModel users = co_await screenCloud(m_services.cloud()).getInviteUsers();
        if (!self)
            co_return;
        m_inviteUsers = std::move(users);
        emit recordsChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        notice(CloudRequest::errorMessage(failure, FixedText::inviteDataLoadFailed));
}

void CloudInviteViewModel::transfer()
{
    // The guard sits here and not in transferTask(), so code that awaits the task directly has to
    // check for itself.
    if (m_loading)
        return;
    runDetached(transferTask(), "CloudInvitePage transfer");
}

QCoro::Task<void> CloudInviteViewModel::transferTask()
{
    QPointer<CloudInviteViewModel> self(this);
    setLoading(true);
    double balance = 0;
    std::exception_ptr failure;
    try {
        balance = co_await screenCloud(m_services.cloud()).getUserCommissionBalance();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Loading is lowered while the user decides and raised again once the transfer is actually
    // sent.
    setLoading(false);
    if (failure) {
        notice(CloudRequest::errorMessage(failure, FixedText::inviteBalanceLoadFailed));
        co_return;
    }
    // The figure on the page only decides whether the button shows; the amount sent is always the
    // balance just fetched.
    const long long amount = CloudReferralText::normalizeTransferAmount(balance);
    if (amount <= 0) {
        notice(FixedText::inviteNothingToWithdraw);
        co_return;
    }

    // The pending answer is opened before the signal is emitted, because a handler may call
    // answerConfirmation() while the emit is still running.
    const Future<std::optional<bool>> asked = m_confirmation.open();
    emit confirmationRequested(QString::fromUtf8(FixedText::inviteWithdraw),
                               QString::fromUtf8(FixedText::inviteWithdrawConfirmPrefix) + CloudReferralText::totalAmount(QString::number(amount))
                                   + QString::fromUtf8(FixedText::inviteWithdrawConfirmSuffix));
    const std::optional<bool> yes = co_await asked;
    // No answer may come from the view-model's own destruction: stop before touching it.
    if (yes != true || !self)
        co_return;

    setLoading(true);
    bool accepted = false;
    try {
        accepted = co_await screenCloud(m_services.cloud()).transferCommissionToBalance(amount);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setLoading(false);
        notice(CloudRequest::errorMessage(failure, FixedText::inviteWithdrawFailed));
        co_return;
    }
    // The request can complete and still be declined. That ends like a failure: loading is lowered
    // and the figures stay as they were.
    if (!accepted) {
        setLoading(false);
        notice(FixedText::inviteWithdrawFailed);
        co_return;
    }
    notice(FixedText::inviteWithdrawn);
    // Loading is still set here and stays set until loadTask() has the service's answer, so
    // transfer() ignores presses until then.
    co_await loadTask();
}

void CloudInviteViewModel::copyInviteCode()
{
    if (m_inviteCode.empty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(inviteCode());
    notice(FixedText::inviteCodeCopied);
}

// The record readers of the operator's cloud API. The first byte picks the record; the rest is the
// answer's JSON. A reader either gives a record or fails with a parse error (AppError); what it
// gives, its writer writes as JSON that reads back as the same record and writes the same JSON
// again (the client keeps records in that form: integers stay integers, reals reals, key order
// kept). The helpers the screens call on a record never fail.
#include <functional>

#include "cloud/model/cloud_goods_model.h"
#include "cloud/model/cloud_invite_model.h"
#include "cloud/model/cloud_login_model.h"
#include "cloud/model/cloud_order_model.h"
#include "cloud/model/cloud_subscribe_model.h"
#include "cloud/model/cloud_ticket_model.h"
#include "fuzz_check.h"
#include "picked_reader.h"

namespace {

template<typename R>
R roundTrip(const Json &json)
{
    const R record = R::fromJson(json);
    const Json written = record.toJson();
    const R again = R::fromJson(written);
    FUZZ_CHECK(again == record);
    FUZZ_CHECK(again.toJson() == written);
    return record;
}

template<typename R>
void record(const Json &json)
{
    (void)roundTrip<R>(json);
}

void plans(const Json &json)
{
    const auto list = roundTrip<CloudGoodsModel>(json);
    if (list.data) {
        for (const auto &plan : *list.data)
            (void)parsedContentList(plan);
    }
}

void planDetails(const Json &json)
{
    // Never fails, whatever the answer.
    const auto details = roundTrip<CloudGoodsDetailsModel>(json);
    if (details.data)
        (void)parsedContentList(details.data->content);
}

void subscription(const Json &json)
{
    const auto answer = roundTrip<CloudSubscribeModel>(json);
    if (answer.data && answer.data->subscribe_url) {
        const std::string &url = *answer.data->subscribe_url;
        for (const char *base : {"", "https://sub.example/", "http://127.0.0.1:1/a?b=c"}) {
            const auto urls = resolveSubscribeProfileUrls(base, url);
            FUZZ_CHECK(urls.size() <= 2);
        }
    }
}

void checkout(const Json &json)
{
    const auto pay = roundTrip<CloudPayModel>(json);
    (void)pay.payUrl();
}

void tickets(const Json &json)
{
    const auto list = CloudTicketListModel::fromJson(json);
    for (const auto &ticket : list.data)
        (void)ticket.isClosed();
}

void ticket(const Json &json)
{
    const auto detail = CloudTicketDetailModel::fromJson(json);
    (void)detail.isSuccess();
    if (detail.data)
        (void)detail.data->isClosed();
}

const JsonReaders kReaders = {
    record<CloudLoginModel>,     subscription,
    plans,                       planDetails,
    record<CloudGoodsPayMethod>, record<CloudTradeNo>,
    record<CloudOrderModel>,     record<CloudOrderDetailsModel>,
    checkout,                    record<CloudCancelOrderModel>,
    record<CloudCouponModel>,    record<CloudInviteWelfareModel>,
    record<CloudInviteUsersModel>, tickets,
    ticket,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return runPickedReader(kReaders, data, size);
}

/*
 * Answers the HTTP API of a subscription service from memory: plans, accounts, orders, coupons,
 * tickets and referral earnings. The constructor fills the catalogue and a demo account, then
 * attach hooks handle into a server, which turns each request into plain strings and the returned
 * Reply back into an HTTP response. handle takes m_mutex, tries the public paths first, and
 * resolves the Authorization value to an account before it looks at a user route. A purchase runs
 * through order/save, which stores an order with status 0, then order/checkout, which either
 * returns a payment address or calls settle to activate the plan.
 */
#include "operator_api.h"

#include <httplib.h>

#include <algorithm>
#include <ctime>

#include "sample_subscription.h"

namespace {

using Json = CloudOperatorApi::Json;

// Prices are in hundredths of the currency unit, so 1990 means 19.90. A null price marks a period
// that is not sold: order/save accepts a period when its value here is a number. The transfer
// allowance is in gigabytes, while accounts count bytes.
Json planJson(long long id, const std::string &name, long long transferGb, Json month, Json quarter, Json year,
              Json onetime, const std::string &content)
{
    Json p = Json::object();
    p["id"] = id;
    p["group_id"] = 1;
    p["transfer_enable"] = transferGb;
    p["name"] = name;
    p["speed_limit"] = nullptr;
    p["show"] = 1;
    p["sort"] = id;
    p["renew"] = 1;
    p["content"] = content;
    p["month_price"] = month;
    p["quarter_price"] = quarter;
    p["half_year_price"] = nullptr;
    p["year_price"] = year;
    p["two_year_price"] = nullptr;
    p["three_year_price"] = nullptr;
    p["onetime_price"] = onetime;
    p["reset_price"] = 500;
    p["reset_traffic_method"] = nullptr;
    p["capacity_limit"] = nullptr;
    p["created_at"] = 1'700'000'000;
    p["updated_at"] = 1'710'000'000;
    return p;
}

// With exceptions turned off, malformed text parses to a discarded value, which is not an object.
// That case, and valid JSON such as an array or a number, becomes an empty object, so callers can
// use contains and value without checking the type first.
Json parseBody(const std::string &body)
{
    Json parsed = Json::parse(body, nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

// A missing parameter and one sent with an empty value look the same to callers. The optional
// ones, such as id and coupon_code, rely on that.
std::string param(const std::map<std::string, std::string> &query, const std::string &name)
{
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

// std::stoll throws when the text has no leading number or the number does not fit, and both cases
// become -1. Callers pass the result straight to a lookup, so bad input ends in the same "not
// found" answer as an unknown id.
long long toInteger(const std::string &text)
{
    try {
        return std::stoll(text);
    } catch (...) {
        return -1;
    }
}

// Accepts 5 as well as "5", because clients may send ids and amounts in either form. Null,
// booleans, arrays and objects give -1, and a fraction is cut to its whole part.
long long jsonInteger(const Json &value)
{
    if (value.is_number())
        return value.get<long long>();
    if (value.is_string())
        return toInteger(value.get<std::string>());
    return -1;
}

// Converts between the gigabytes stored in plans and the bytes stored in accounts, counting 1024
// to each step.
constexpr long long kGigabyte = 1024LL * 1024 * 1024;

} // namespace

// The given time stamps new records and lets a caller work with a fixed clock; settle is the place
// that also looks at the real one.
CloudOperatorApi::CloudOperatorApi(long long now) : m_now(now)
{
    // The text mixes three spellings of the line break and a numeric character reference, so a
    // client that displays it has to handle each form.
    const std::string benefits = "①不限速<br>②全球节点<br/>③&#x2714;流媒体解锁<br />④多设备在线";
    // The third plan has null monthly, quarterly and yearly prices, so order/save refuses those
    // periods for it and accepts onetime_price.
    m_plans = {
        planJson(1, "基础套餐", 100, 1990, 5490, 19900, nullptr, benefits),
        planJson(2, "高级套餐", 300, 2990, 8490, 29900, nullptr, benefits + "<br>⑤专线加速"),
        planJson(3, "流量包", 50, nullptr, nullptr, nullptr, 990, "①一次性流量<br>②不过期"),
    };
    Json alipay = {{"id", 1}, {"name", "支付宝"}, {"payment", "AlipayF2F"}, {"icon", "alipay.png"},
                   {"handling_fee_fixed", nullptr}, {"handling_fee_percent", nullptr}};
    // The fee fields are information for the client. order/checkout records the chosen method's id
    // and does not add a fee to the order's total.
    Json usdt = {{"id", 2}, {"name", "USDT"}, {"payment", "CoinPayments"}, {"icon", "usdt.png"},
                 {"handling_fee_fixed", 100}, {"handling_fee_percent", 1.5}};
    m_payments = {alipay, usdt};
    // Type 2 takes a percentage off. On a price of 1990 the value 10 gives 1990 * 10 / 100 = 199
    // off, leaving 1791.
    m_coupons["SAVE10"] = Json{{"id", 7}, {"code", "SAVE10"}, {"name", "九折券"}, {"type", 2}, {"value", 10},
                               {"show", 1}, {"limit_use", nullptr}, {"limit_use_with_user", nullptr},
                               {"limit_plan_ids", nullptr}, {"limit_period", nullptr}, {"started_at", 1'700'000'000},
                               {"ended_at", 1'900'000'000}, {"created_at", 1'700'000'000}, {"updated_at", 1'700'000'000}};
    // Type 1 takes a fixed sum off, here 500 hundredths, which is the 5 units in its name.
    m_coupons["MINUS5"] = Json{{"id", 8}, {"code", "MINUS5"}, {"name", "立减5元"}, {"type", 1}, {"value", 500},
                               {"show", 1}, {"limit_use", 100}, {"limit_use_with_user", 1},
                               {"limit_plan_ids", nullptr}, {"limit_period", nullptr}, {"started_at", 1'700'000'000},
                               {"ended_at", 1'900'000'000}, {"created_at", 1'700'000'000}, {"updated_at", 1'700'000'000}};
    m_document = sampleSubscriptionDocument(0);
    m_userinfo = kSampleSubscriptionUserinfo;

    // The reference points at the entry stored in m_accounts, so the assignments below change the
    // account that requests will find.
    Account &demo = createAccount(kDemoEmail, kDemoPassword);
    demo.balance = 1250;
    demo.commissionBalance = 3600;
    demo.planId = 1;
    demo.expiredAt = m_now + 30 * 86400;
    demo.u = 3 * kGigabyte;
    demo.d = 12 * kGigabyte;
    demo.transferEnable = 100 * kGigabyte;
    demo.codes = {Json{{"user_id", demo.id}, {"code", kDemoInviteCode}, {"pv", 42}, {"status", 0},
                       {"created_at", 1'720'000'000}, {"updated_at", 1'720'000'000}}};
    // These amounts follow the same one-fifth rule as settle: 1990 / 5 = 398 and 29900 / 5 = 5980.
    // Change them together with that rule.
    demo.commissions = {
        Json{{"id", 1}, {"order_amount", 1990}, {"trade_no", "202407010001"}, {"get_amount", 398}, {"created_at", 1'720'000'100}},
        Json{{"id", 2}, {"order_amount", 29900}, {"trade_no", "202408150002"}, {"get_amount", 5980}, {"created_at", 1'723'000'000}},
    };
    // The amounts repeat the catalogue prices for the same plan and period, for example 5490 for a
    // quarter of plan 1, so keep both in step.
    demo.orders = {seededOrder("2024090100010001", 1, "month_price", 1990, 3, 1'725'000'000),
                   seededOrder("2024100100020002", 2, "year_price", 29900, 2, 1'725'000'000),
                   seededOrder("2024110100030003", 1, "quarter_price", 5490, 0, 1'725'000'000)};
    // The messages spell out ticket_id 500 and 501, so they match their tickets only if
    // m_nextTicketId is 500 here. Braced lists are evaluated left to right, which gives the first
    // ticket the lower id. A reply_status of 1 goes with a thread whose last message is the user's
    // own, and a status of 1 means closed.
    demo.tickets = {
        Json{{"id", m_nextTicketId++}, {"level", 1}, {"reply_status", 0}, {"status", 0}, {"subject", "【客户端-Windows】6.6.0 无法连接"},
             {"created_at", 1'726'000'000}, {"updated_at", 1'726'000'500},
             {"message", Json::array({Json{{"id", 1}, {"ticket_id", 500}, {"is_me", true}, {"message", "香港节点连不上"},
                                           {"created_at", 1'726'000'000}, {"updated_at", 1'726'000'000}},
                                      Json{{"id", 2}, {"ticket_id", 500}, {"is_me", false}, {"message", "已修复，请重试"},
                                           {"created_at", 1'726'000'500}, {"updated_at", 1'726'000'500}}})}},
        Json{{"id", m_nextTicketId++}, {"level", 0}, {"reply_status", 1}, {"status", 1}, {"subject", "发票"},
             {"created_at", 1'727'000'000}, {"updated_at", 1'727'000'000},
             {"message", Json::array({Json{{"id", 3}, {"ticket_id", 501}, {"is_me", true}, {"message", "需要发票"},
                                           {"created_at", 1'727'000'000}, {"updated_at", 1'727'000'000}}})}},
    };
    seedReferralDemo(demo);
    seedStore();
}

// The handler keeps a raw pointer to this object, so the object must live for as long as the
// server can call it. The base address is read once, here, so the server must already know its
// final address when attach is called.
void CloudOperatorApi::attach(CloudStandin &server)
{
    const std::string origin = server.baseUrl();
    server.setApiHandler([this, origin](const httplib::Request &req, httplib::Response &res, const std::string &path) {
        std::map<std::string, std::string> query;
        // Request parameters can repeat a name, but the map holds one value per name, so the last
        // one visited wins.
        for (const auto &[name, value] : req.params)
            query[name] = value;
        const Reply reply = handle(req.method, path, query, req.body, req.get_header_value("Authorization"), origin);
        res.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            res.set_header(name, value);
        // Set before the redirect branch so that redirects also tell the client not to reuse the
        // connection.
        res.set_header("Connection", "close");
        // set_redirect puts its own redirect status in place of the one assigned above, and the
        // reply's body is not sent.
        if (!reply.location.empty()) {
            res.set_redirect(reply.location);
            return;
        }
        res.set_content(reply.body, reply.contentType);
    });
}

// Returns the code that sendEmailVerify stored, so a caller can finish registration or a password
// reset without a mailbox. The result is empty when the address has not requested one.
std::string CloudOperatorApi::lastEmailCode(const std::string &email) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_emailCodes.find(email);
    return it == m_emailCodes.end() ? std::string() : it->second;
}

// Counts orders in any state, cancelled ones included, and gives 0 for an unknown address.
int CloudOperatorApi::orderCount(const std::string &email) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(email);
    return it == m_accounts.end() ? 0 : static_cast<int>(it->second.orders.size());
}

int CloudOperatorApi::ticketCount(const std::string &email) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(email);
    return it == m_accounts.end() ? 0 : static_cast<int>(it->second.tickets.size());
}

// Tells how many order/detail requests are waiting for a confirmation right now. It can be read
// during such a wait because the wait releases m_mutex.
int CloudOperatorApi::heldDetails() const
{
    std::lock_guard lock(m_mutex);
    return m_heldDetails;
}

// Returns a copy taken under the lock, so later requests do not change it. An unknown address
// gives a JSON null rather than an empty object.
CloudOperatorApi::Json CloudOperatorApi::account(const std::string &email) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(email);
    if (it == m_accounts.end())
        return nullptr;
    const Account &a = it->second;
    return Json{{"email", a.email},       {"token", a.token},   {"auth_data", a.authData},
                {"balance", a.balance},   {"commission_balance", a.commissionBalance},
                {"plan_id", a.planId},    {"expired_at", a.expiredAt}, {"id", a.id},
                {"invited_by", a.invitedBy}};
}

// Replaces what the subscription address serves to every account. Both values change under one
// lock, so a download cannot pair the new document with the old usage header.
void CloudOperatorApi::setSubscriptionDocument(std::string document, std::string userinfo)
{
    std::lock_guard lock(m_mutex);
    m_document = std::move(document);
    m_userinfo = std::move(userinfo);
}

// Wraps data in the common envelope. Routes whose clients expect other fields at the top level,
// such as invite/details and order/checkout, build their Reply directly instead.
CloudOperatorApi::Reply CloudOperatorApi::ok(const Json &data) const
{
    Json envelope = Json::object();
    envelope["status"] = "success";
    envelope["message"] = "操作成功";
    envelope["data"] = data;
    envelope["error"] = nullptr;
    return Reply{200, envelope.dump(), "application/json", {}, {}};
}

// Uses the same envelope with null data, and carries the kind of failure in the HTTP status.
CloudOperatorApi::Reply CloudOperatorApi::fail(int status, const std::string &message) const
{
    Json envelope = Json::object();
    envelope["status"] = "fail";
    envelope["message"] = message;
    envelope["data"] = nullptr;
    envelope["error"] = nullptr;
    return Reply{status, envelope.dump(), "application/json", {}, {}};
}

// Compares the whole header value, including the "Bearer " prefix, with the auth_data handed out
// at login. It takes no lock itself: handle already holds m_mutex, and the returned pointer leads
// into the shared account table.
CloudOperatorApi::Account *CloudOperatorApi::authed(const std::string &authorization)
{
    if (authorization.empty())
        return nullptr;
    for (auto &[email, account] : m_accounts) {
        if (account.authData == authorization)
            return &account;
    }
    return nullptr;
}

CloudOperatorApi::Account *CloudOperatorApi::byEmail(const std::string &email)
{
    auto it = m_accounts.find(email);
    return it == m_accounts.end() ? nullptr : &it->second;
}

// Returns a pointer into m_plans, or null for an unknown id, which callers must check.
const CloudOperatorApi::Json *CloudOperatorApi::plan(long long id) const
{
    for (const auto &p : m_plans) {
        if (p["id"].get<long long>() == id)
            return &p;
    }
    return nullptr;
}

// Credentials are built from the running id, so they differ between accounts and are the same on
// each run with the same order of creation. The assignment at the end would replace an account
// with the same address, which is why register checks byEmail first.
CloudOperatorApi::Account &CloudOperatorApi::createAccount(const std::string &email, const std::string &password)
{
    Account account;
    account.id = m_nextId++;
    account.email = email;
    account.password = password;
    account.token = "tok" + std::to_string(account.id) + "x9f3a7c";
    account.authData = "Bearer auth" + std::to_string(account.id) + "q7w2e5r8";
    // Adding the id to a twelve-digit base keeps the last group at its required length: id 5 gives
    // 100000000005.
    account.uuid = "8c1d4e2a-0000-4000-8000-" + std::to_string(100000000000LL + account.id);
    account.subscribeToken = "sub" + std::to_string(account.id) + "k4m8n2";
    // Null means no plan. The subscription address refuses such an account, and order/save marks
    // its order as type 1.
    account.planId = nullptr;
    account.expiredAt = nullptr;
    return m_accounts[email] = std::move(account);
}

// The base keeps the counter part at nine digits, so a counter of 1 gives 20241201100000001. The
// result must stay numeric and fit a long long, because order/detail derives an id from it.
std::string CloudOperatorApi::newTradeNo()
{
    return "20241201" + std::to_string(100000000 + ++m_tradeCounter);
}

// Stored orders hold just the plan's id. The plan is added to a copy when answering, so the stored
// order stays small, and the key is left out if the id is unknown.
CloudOperatorApi::Json CloudOperatorApi::orderWithPlan(const Json &order) const
{
    Json o = order;
    if (const Json *p = plan(jsonInteger(order["plan_id"])))
        o["plan"] = *p;
    return o;
}

// Marks the order paid and moves the account to its plan, replacing the old plan, term and usage.
// Callers must hold m_mutex and pass an order that is still unpaid, since a second call would
// restart the term and pay the inviter again.
void CloudOperatorApi::settle(Account &account, Json &order)
{
    order["status"] = 3;
    order["paid_at"] = m_now;
    order["updated_at"] = m_now;
    const Json *p = plan(jsonInteger(order["plan_id"]));
    account.planId = order["plan_id"];
    const std::string period = order["period"].get<std::string>();
    const long long days = period == "month_price"      ? 30
                           : period == "quarter_price"  ? 90
                           : period == "half_year_price" ? 180
                           : period == "year_price"     ? 365
                           : period == "two_year_price" ? 730
                           : period == "three_year_price" ? 1095
                                                          : 0;
    // The new term runs from today, so a plan bought now is current for the client's own clock.
    const long long start = std::max<long long>(m_now, static_cast<long long>(std::time(nullptr)));
    // Zero days, as for onetime_price, becomes a null expiry, meaning the plan has no end date. A
    // monthly order adds 30 * 86400 = 2592000 seconds to the start.
    account.expiredAt = days ? Json(start + days * 86400) : Json(nullptr);
    // A 100 GB plan becomes 107374182400 bytes, the unit that u and d are counted in.
    if (p)
        account.transferEnable = (*p)["transfer_enable"].get<long long>() * kGigabyte;
    account.u = 0;
    account.d = 0;
    // The inviter earns a fifth of the amount.
    for (auto &[email, inviter] : m_accounts) {
        // invitedBy is 0 for an account that registered without an invitation code.
        if (inviter.id == account.invitedBy) {
            const long long amount = order["total_amount"].get<long long>();
            // Integer division drops the remainder: an order of 1791 earns 358. The same figure
            // goes into the commission record, so the balance and the history agree.
            inviter.commissionBalance += amount / 5;
            inviter.commissions.push_back(Json{{"id", static_cast<long long>(inviter.commissions.size() + 1)},
                                               {"order_amount", amount},
                                               {"trade_no", order["trade_no"]},
                                               {"get_amount", amount / 5},
                                               {"created_at", m_now}});
        }
    }
}

// Reports usage in bytes together with the personal download address. The plan key is present just
// when the account has a plan that can be found.
CloudOperatorApi::Reply CloudOperatorApi::subscription(const Account &account, const std::string &origin) const
{
    Json data = Json::object();
    data["plan_id"] = account.planId;
    data["token"] = account.subscribeToken;
    data["expired_at"] = account.expiredAt;
    data["u"] = account.u;
    data["d"] = account.d;
    data["transfer_enable"] = account.transferEnable;
    data["balance"] = account.balance;
    data["email"] = account.email;
    data["uuid"] = account.uuid;
    if (account.planId.is_number()) {
        if (const Json *p = plan(account.planId.get<long long>()))
            data["plan"] = *p;
    }
    data["subscribe_url"] = origin + kSubscriptionPath + "?token=" + account.subscribeToken;
    data["reset_day"] = nullptr;
    return ok(data);
}

CloudOperatorApi::Reply CloudOperatorApi::handle(const std::string &method, const std::string &path,
                                                 const std::map<std::string, std::string> &query,
                                                 const std::string &body, const std::string &authorization,
                                                 const std::string &origin)
{
    // A unique_lock is needed because order/detail hands it to a condition variable, which must
    // release it while waiting. Helpers called from here run with the mutex already held.
    std::unique_lock lock(m_mutex);
    const bool post = method == "POST";

    if (path == "/api/v1/guest/comm/config")
        return ok(Json{{"is_email_verify", 1}, {"is_invite_force", 0}, {"app_description", "Orvane"}});

    // The update address of the configuration: an installer that carries no code signature, which
    // would leave a mark in the home folder if anything ever ran it.
    if (path.rfind("/download/", 0) == 0 && method == "GET")
        return Reply{200, "#!/bin/sh\ntouch \"$HOME/installer-ran\"\n", "application/octet-stream", {}, {}};

    // This address is authorised by the token in its query, not by the Authorization header, so a
    // plain downloader can use it. An account without a plan gets the same 403 as a wrong token.
    if (path == kSubscriptionPath) {
        for (const auto &[email, account] : m_accounts) {
            if (account.subscribeToken == param(query, "token") && account.planId.is_number()) {
                Reply reply{200, m_document, "text/yaml; charset=utf-8", {}, {}};
                reply.headers.emplace_back("subscription-userinfo", m_userinfo);
                reply.headers.emplace_back("content-disposition", "attachment; filename=\"Orvane.yaml\"");
                return reply;
            }
        }
        return Reply{403, "forbidden", "text/plain", {}, {}};
    }

    // The payment page and what its links do.
    if (path.rfind("/pay/", 0) == 0) {
        // Splits the trade number from an optional action: "/pay/T1/paid" gives "T1" and "paid",
        // while "/pay/T1" leaves the outcome empty. The outcome must be cut out before rest is
        // shortened.
        std::string rest = path.substr(5);
        std::string outcome;
        if (auto slash = rest.find('/'); slash != std::string::npos) {
            outcome = rest.substr(slash + 1);
            rest = rest.substr(0, slash);
        }
        return paymentPage(rest, outcome, origin);
    }
    if (path == "/payment/return")
        return Reply{200, "<html><body>" + param(query, "trade_status") + "</body></html>", "text/html; charset=utf-8", {}, {}};

    // Passport calls: fields in the query, no body.
    if (path == "/api/v1/passport/comm/sendEmailVerify" && post) {
        const std::string email = param(query, "email");
        if (email.find('@') == std::string::npos)
            return fail(422, "邮箱格式不正确");
        // The remainder keeps the code within 100000 to 999999, so it has six digits. The size is
        // read before the new entry is added: an empty table gives 100000, and one entry gives
        // 107919. Asking again for the same address overwrites its code.
        m_emailCodes[email] = std::to_string(100000 + static_cast<int>(m_emailCodes.size() * 7919 % 900000));
        return ok(true);
    }
    if (path == "/api/v1/passport/auth/login" && post) {
        Account *account = byEmail(param(query, "email"));
        // An unknown address and a wrong password get the same answer.
        if (!account || account->password != param(query, "password"))
            return fail(400, "邮箱或密码错误");
        return ok(Json{{"token", account->token}, {"is_admin", 0}, {"auth_data", account->authData}});
    }
    if (path == "/api/v1/passport/auth/register" && post) {
        const std::string email = param(query, "email");
        if (byEmail(email))
            return fail(400, "邮箱已在系统中存在");
        // The empty check has to come first. Looking up an address that never requested a code
        // creates an empty entry, and an empty code in the request would then match it.
        if (param(query, "email_code").empty() || param(query, "email_code") != m_emailCodes[email])
            return fail(400, "邮箱验证码有误");
        if (param(query, "password").size() < 8)
            return fail(422, "密码必须大于8个字符");
        // Zero stands for "no inviter". Leaving the code out is allowed, but a code that no
        // account owns is refused, and this happens before createAccount so that a refused request
        // leaves no account behind.
        long long inviter = 0;
        if (const std::string code = param(query, "invite_code"); !code.empty()) {
            for (const auto &[other, account] : m_accounts) {
                for (const auto &c : account.codes) {
                    if (c["code"] == code)
                        inviter = account.id;
                }
            }
            if (!inviter)
                return fail(400, "邀请码无效");
        }
        Account &account = createAccount(email, param(query, "password"));
        account.invitedBy = inviter;
        return ok(Json{{"token", account.token}, {"is_admin", 0}, {"auth_data", account.authData}});
    }
    if (path == "/api/v1/passport/auth/forget" && post) {
        const std::string email = param(query, "email");
        Account *account = byEmail(email);
        if (!account)
            return fail(400, "该邮箱不存在系统中");
        if (param(query, "email_code").empty() || param(query, "email_code") != m_emailCodes[email])
            return fail(400, "邮箱验证码有误");
        account->password = param(query, "password");
        return ok(true);
    }

    // Paths above this point need no login. A passport path called with a method other than POST
    // also falls through to here and gets this 404.
    if (path.rfind("/api/v1/user/", 0) != 0)
        return Reply{404, "not found", "text/plain", {}, {}};
    Account *user = authed(authorization);
    if (!user)
        return fail(401, "未登录或登陆已过期");
    Account &me = *user;
    // Leaves the part after the prefix, so "/api/v1/user/plan/fetch" is matched below as
    // "plan/fetch".
    const std::string route = path.substr(std::string("/api/v1/user/").size());

    if (route == "info")
        return ok(Json{{"email", me.email}, {"balance", me.balance}, {"commission_balance", me.commissionBalance},
                       {"uuid", me.uuid}, {"plan_id", me.planId}, {"expired_at", me.expiredAt}});
    if (route == "getSubscribe")
        return subscription(me, origin);
    if (route == "plan/fetch") {
        // With an id the answer is a single plan object, without one it is the whole array. Text
        // that is not a number becomes -1 and is reported as an unknown plan.
        if (const std::string id = param(query, "id"); !id.empty()) {
            const Json *p = plan(toInteger(id));
            return p ? ok(*p) : fail(400, "该订阅不存在");
        }
        return ok(Json(m_plans));
    }
    if (route == "invite/fetch") {
        long long registered = 0;
        for (const auto &[email, account] : m_accounts)
            registered += account.invitedBy == me.id ? 1 : 0;
        long long earned = 0;
        for (const auto &c : me.commissions)
            earned += c["get_amount"].get<long long>();
        // The stat values are identified by position, so their order must not change. The second
        // is the sum of recorded commissions, which transfers do not reduce, while the last is the
        // balance still available to move.
        return ok(Json{{"codes", Json(me.codes)}, {"stat", Json::array({registered, earned, 0, 20, me.commissionBalance})}});
    }
    if (route == "invite/save") {
        me.codes.push_back(Json{{"user_id", me.id}, {"code", "INV" + std::to_string(me.id) + std::to_string(me.codes.size())},
                                {"pv", 0}, {"status", 0}, {"created_at", m_now}, {"updated_at", m_now}});
        return ok(true);
    }
    if (route == "invite/details")
        return Reply{200, Json{{"data", Json(me.commissions)}, {"total", me.commissions.size()}}.dump(), "application/json", {}, {}};
    if (route == "transfer" && post) {
        const Json request = parseBody(body);
        // A missing amount becomes -1, so the check below rejects it along with zero, negative and
        // too large amounts. Moving 1000 from a commission balance of 3600 leaves 2600 and adds
        // 1000 to the spendable balance.
        const long long amount = request.contains("transfer_amount") ? jsonInteger(request["transfer_amount"]) : -1;
        if (amount <= 0 || amount > me.commissionBalance)
            return fail(400, "推广佣金余额不足");
        me.commissionBalance -= amount;
        me.balance += amount;
        return ok(true);
    }
    if (route == "ticket/fetch") {
        if (const std::string id = param(query, "id"); !id.empty()) {
            for (const auto &t : me.tickets) {
                if (t["id"].get<long long>() == toInteger(id))
                    return ok(t);
            }
            return fail(400, "工单不存在");
        }
        Json list = Json::array();
        for (const auto &t : me.tickets) {
            Json summary = t;
            // The list leaves out the message threads; a client gets one by asking for a single
            // ticket by id.
            summary.erase("message");
            list.push_back(summary);
        }
        return ok(list);
    }
    if (route == "ticket/save" && post) {
        const Json request = parseBody(body);
        const std::string subject = request.value("subject", std::string());
        const std::string message = request.value("message", std::string());
        if (subject.empty() || message.empty())
            return fail(422, "工单主题和内容不能为空");
        // The id is taken after the input checks, so a rejected request does not use one up.
        const long long id = m_nextTicketId++;
        me.tickets.push_back(Json{{"id", id}, {"level", request.value("level", 0)}, {"reply_status", 1}, {"status", 0},
                                  {"subject", subject}, {"created_at", m_now}, {"updated_at", m_now},
                                  {"message", Json::array({Json{{"id", id * 10}, {"ticket_id", id}, {"is_me", true},
                                                                {"message", message}, {"created_at", m_now},
                                                                {"updated_at", m_now}}})}});
        return ok(true);
    }
    // Replying and closing share the ticket lookup and the rule that a closed ticket accepts
    // neither.
    if ((route == "ticket/reply" || route == "ticket/close") && post) {
        const Json request = parseBody(body);
        const long long id = request.contains("id") ? jsonInteger(request["id"]) : -1;
        for (auto &t : me.tickets) {
            if (t["id"].get<long long>() != id)
                continue;
            if (t["status"] == 1)
                return fail(400, "工单已关闭");
            if (route == "ticket/close") {
                t["status"] = 1;
                return ok(true);
            }
            const std::string message = request.value("message", std::string());
            if (message.empty())
                return fail(422, "回复内容不能为空");
            // Message ids continue from the ticket's first one: ticket 502 opens with 5020, and
            // its first reply gets 502 * 10 + 1 = 5021, because the thread then holds one message.
            t["message"].push_back(Json{{"id", id * 10 + static_cast<long long>(t["message"].size())}, {"ticket_id", id},
                                        {"is_me", true}, {"message", message}, {"created_at", m_now}, {"updated_at", m_now}});
            t["reply_status"] = 1;
            t["updated_at"] = m_now;
            return ok(true);
        }
        return fail(400, "工单不存在");
    }
    if (route == "order/getPaymentMethod")
        return ok(Json(m_payments));
    if (route == "coupon/check" && post) {
        auto it = m_coupons.find(param(query, "code"));
        if (it == m_coupons.end())
            return fail(400, "优惠券无效");
        return ok(it->second);
    }
    if (route == "order/save" && post) {
        const Json *p = plan(toInteger(param(query, "plan_id")));
        const std::string period = param(query, "period");
        // contains must be tested before the index, because reading an absent key from a const
        // JSON object is undefined. A null price fails the number test and so counts as not for
        // sale.
        if (!p || !p->contains(period) || !(*p)[period].is_number())
            return fail(400, "该订阅周期无法进行购买");
        // An account may have one unpaid order at a time. It has to be paid or cancelled before
        // another can be saved.
        for (const auto &o : me.orders) {
            if (o["status"] == 0)
                return fail(400, "您有未付款或开通中的订单，请稍后再试或将其取消");
        }
        long long amount = (*p)[period].get<long long>();
        Json discount = nullptr;
        Json couponId = nullptr;
        if (const std::string code = param(query, "coupon_code"); !code.empty()) {
            auto it = m_coupons.find(code);
            if (it == m_coupons.end())
                return fail(400, "优惠券无效");
            // The fixed discount is capped at the price, so the total cannot drop below zero: 500
            // off 990 leaves 490, and 500 off a price of 300 would leave 0. A total of 0 makes
            // order/checkout settle the order directly.
            const long long off = it->second["type"] == 2 ? amount * it->second["value"].get<long long>() / 100
                                                          : std::min(amount, it->second["value"].get<long long>());
            amount -= off;
            discount = off;
            couponId = it->second["id"];
        }
        Json o = Json::object();
        o["invite_user_id"] = me.invitedBy ? Json(me.invitedBy) : Json(nullptr);
        o["plan_id"] = (*p)["id"];
        o["coupon_id"] = couponId;
        o["payment_id"] = nullptr;
        // Type 1 is a first purchase, type 2 an order from an account that already has a plan.
        o["type"] = me.planId.is_null() ? 1 : 2;
        o["period"] = period;
        o["trade_no"] = newTradeNo();
        o["callback_no"] = nullptr;
        o["total_amount"] = amount;
        o["handling_amount"] = nullptr;
        o["discount_amount"] = discount;
        o["surplus_amount"] = nullptr;
        o["refund_amount"] = nullptr;
        o["balance_amount"] = nullptr;
        o["surplus_order_ids"] = Json::array();
        o["status"] = 0;
        o["commission_status"] = 0;
        o["commission_balance"] = 0;
        o["actual_commission_balance"] = nullptr;
        o["paid_at"] = nullptr;
        o["created_at"] = m_now;
        o["updated_at"] = m_now;
        me.orders.push_back(o);
        return ok(o["trade_no"]);
    }
    if (route == "order/detail") {
        // A payment still being confirmed: the answer waits for the confirmation (or gives up).
        const std::string tradeNo = param(query, "trade_no");
        // The count is kept in a local variable because the entry may be gone after the wait, and
        // the amount subtracted must equal the amount added.
        const int held = int(m_awaitingConfirmation.count(tradeNo));
        m_heldDetails += held;
        // The condition is tested before any waiting, so an order that is not awaiting
        // confirmation passes straight through. While waiting, the lock is released so that
        // another request can confirm the payment. On a timeout the code carries on and reports
        // the order as it stands.
        m_confirmed.wait_for(lock, kConfirmationHold, [&] { return m_awaitingConfirmation.count(tradeNo) == 0; });
        m_heldDetails -= held;
        // The search comes after the wait so that it sees the status and the order list as other
        // requests have left them.
        for (const auto &o : me.orders) {
            if (o["trade_no"] == param(query, "trade_no")) {
                Json detail = orderWithPlan(o);
                // Orders have no id of their own, so the last five digits of the trade number
                // serve as one: 2024110100030003 gives 30003.
                detail["id"] = jsonInteger(o["trade_no"]) % 100000;
                detail["user_id"] = me.id;
                detail["try_out_plan_id"] = 0;
                detail["surplus_orders"] = Json::array();
                return ok(detail);
            }
        }
        return fail(400, "订单不存在");
    }
    if (route == "order/checkout" && post) {
        for (auto &o : me.orders) {
            if (o["trade_no"] != param(query, "trade_no"))
                continue;
            if (o["status"] != 0)
                return fail(400, "订单已支付或已取消");
            // The method is recorded before payment, and the status stays 0 on the payment page
            // path, so the order can still be cancelled or checked out again.
            o["payment_id"] = toInteger(param(query, "method"));
            // A free order is settled at once, without a payment page.
            if (o["total_amount"].get<long long>() == 0) {
                settle(me, o);
                return Reply{200, Json{{"type", -1}, {"data", true}}.dump(), "application/json", {}, {}};
            }
            // The type tells the client how to read data: 1 comes with an address to open, -1 with
            // true because nothing is left to pay.
            return Reply{200, Json{{"type", 1}, {"data", origin + "/pay/" + o["trade_no"].get<std::string>()}}.dump(),
                         "application/json", {}, {}};
        }
        return fail(400, "订单不存在");
    }
    if (route == "order/fetch") {
        Json list = Json::array();
        // order/save appends, so walking backwards lists the newest order first.
        for (auto it = me.orders.rbegin(); it != me.orders.rend(); ++it)
            list.push_back(orderWithPlan(*it));
        return ok(list);
    }
    if (route == "order/cancel" && post) {
        for (auto &o : me.orders) {
            if (o["trade_no"] == param(query, "trade_no")) {
                if (o["status"] != 0)
                    return fail(400, "只可以取消待支付订单");
                // Status 2 means cancelled. The order stays in the list but no longer blocks
                // order/save.
                o["status"] = 2;
                return ok(true);
            }
        }
        return fail(400, "订单不存在");
    }
    // Reached by unknown user routes and by known ones called with the wrong method. Unlike the
    // plain 404 above, this one uses the JSON envelope.
    return fail(404, "not found");
}

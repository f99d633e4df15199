#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud_standin.h"

// The operator's cloud API with its state in memory: accounts and sessions, plans, invitations
// and commission, tickets, orders with payment methods and coupons, and the payment page. One
// instance can serve several origins (attach it to each CloudStandin); answers name the origin
// the request reached, so links stay on the server that was asked.
class CloudOperatorApi
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kDemoEmail = "demo@orvane.net";
    static constexpr const char *kDemoPassword = "Demo-Password-2024";
    static constexpr const char *kDemoInviteCode = "DEMO2024";
    static constexpr const char *kSubscriptionPath = "/api/v1/client/subscribe";
    // An account without invite codes, commission or tickets (the first visit of the referral and
    // ticket pages).
    static constexpr const char *kNewcomerEmail = "newcomer@orvane.net";
    static constexpr const char *kNewcomerPassword = "Newcomer-Password-2024";
    // An account of orders in every state (two waiting, one without a status, one paid) and no
    // plan: the order list's journeys pay and cancel its orders.
    static constexpr const char *kShopperEmail = "shopper@orvane.net";
    static constexpr const char *kShopperPassword = "Shopper-Password-2024";
    // How long the order details of a payment still being confirmed are held back at most: less
    // than the app's wait for an answer, so a confirmation that never comes ends as "not paid".
    static constexpr std::chrono::seconds kConfirmationHold{10};
    // Where the payment page's links stand (CSS pixels from the top of the page): success, paid
    // and confirmed later, paid and never confirmed, failed, in that order.
    static constexpr int kPaymentLinkTop = 140;
    static constexpr int kPaymentLinkStep = 80;
    static constexpr int kPaymentLinkHeight = 60;

    // The stand-in's clock by default: fixed, so the dates tests see never change.
    static constexpr long long kFixedNow = 1'733'000'000;

    // Seeds the demo account with a plan, orders (paid, unpaid, cancelled), invitations with
    // commission, and two tickets. `now` is the stand-in's clock (the demo's plan runs 30 days from it).
    explicit CloudOperatorApi(long long now = kFixedNow);

    // Makes `server` answer the API for every path without a canned answer.
    void attach(CloudStandin &server);

    // Verification codes are "sent" here (tests read them).
    std::string lastEmailCode(const std::string &email) const;
    int orderCount(const std::string &email) const;
    int ticketCount(const std::string &email) const;
    // Order details requests waiting now for a payment's confirmation (a test confirms while one
    // waits).
    int heldDetails() const;
    Json account(const std::string &email) const;
    // The subscription document served at the account's subscription address.
    void setSubscriptionDocument(std::string document, std::string userinfo);

    // One request; public for tests of the handler alone.
    struct Reply
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string location;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    Reply handle(const std::string &method, const std::string &path, const std::map<std::string, std::string> &query,
                 const std::string &body, const std::string &authorization, const std::string &origin);

private:
    // The store's extra plans and coupons, and the shopper account (operator_store.cpp).
    void seedStore();
    // A seeded order record; a null status leaves the field out, as some server records do.
    static Json seededOrder(const std::string &tradeNo, long long planId, const std::string &period, long long amount,
                            const Json &status, long long createdAt);
    // The payment page of an order and what its links do (operator_store.cpp).
    Reply paymentPage(const std::string &tradeNo, const std::string &outcome, const std::string &origin);

    struct Account
    {
        long long id = 0;
        std::string email;
        std::string password;
        std::string token;
        std::string authData;
        std::string uuid;
        std::string subscribeToken;
        long long balance = 0;
        long long commissionBalance = 0;
        Json planId;
        Json expiredAt;
        long long u = 0;
        long long d = 0;
        long long transferEnable = 0;
        long long invitedBy = 0;
        std::vector<Json> codes;
        std::vector<Json> commissions;
        std::vector<Json> orders;
        std::vector<Json> tickets;
    };

    Reply ok(const Json &data) const;
    Reply fail(int status, const std::string &message) const;
    Account *authed(const std::string &authorization);
    Account *byEmail(const std::string &email);
    const Json *plan(long long id) const;
    Account &createAccount(const std::string &email, const std::string &password);
    std::string newTradeNo();
    Json orderWithPlan(const Json &order) const;
    void settle(Account &account, Json &order);
    Reply subscription(const Account &account, const std::string &origin) const;
    // The users the demo account invited, and the newcomer account (operator_referral_demo.cpp).
    void seedReferralDemo(const Account &demo);

    mutable std::mutex m_mutex;
    // Trade numbers paid on the payment page whose confirmation by the payment provider is still
    // to come: their details wait for it (a payment confirmed later), up to kConfirmationHold.
    std::set<std::string> m_awaitingConfirmation;
    std::condition_variable m_confirmed;
    int m_heldDetails = 0;
    std::vector<Json> m_plans;
    std::vector<Json> m_payments;
    std::map<std::string, Json> m_coupons;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, std::string> m_emailCodes;
    long long m_nextId = 100;
    long long m_nextTicketId = 500;
    long long m_tradeCounter = 0;
    long long m_now;
    std::string m_document;
    std::string m_userinfo;
};

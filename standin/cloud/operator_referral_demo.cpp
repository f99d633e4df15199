/*
 * Fills m_accounts with three users invited by the demo account and a newcomer whose codes,
 * commissions, orders and tickets stay empty. Each is stored under its e-mail, and its token and
 * authorization value contain its id, so they differ between these accounts.
 */
#include "operator_api.h"

void CloudOperatorApi::seedReferralDemo(const Account &demo)
{
    // Ids of their own range, so accounts registered later keep the ids they always had.
    long long id = 9'001;
    // One counter numbers them all: the friends get 9001 to 9003, the newcomer 9004.
    for (const char *email : {"friend1@orvane.net", "friend2@orvane.net", "friend3@orvane.net"}) {
        Account invited;
        invited.id = id++;
        invited.email = email;
        invited.password = "Friend-Password-2024";
        invited.token = "tok" + std::to_string(invited.id) + "f5d1c8";
        invited.authData = "Bearer auth" + std::to_string(invited.id) + "h6j3k9";
        // The sum keeps the last group at twelve digits: id 9001 gives 100000009001.
        invited.uuid = "8c1d4e2a-0000-4000-8000-" + std::to_string(100000000000LL + invited.id);
        invited.subscribeToken = "sub" + std::to_string(invited.id) + "p2q7r4";
        invited.planId = nullptr;
        invited.expiredAt = nullptr;
        invited.invitedBy = demo.id;
        m_accounts[invited.email] = std::move(invited);
    }

    Account newcomer;
    newcomer.id = id++;
    newcomer.email = kNewcomerEmail;
    newcomer.password = kNewcomerPassword;
    newcomer.token = "tok" + std::to_string(newcomer.id) + "n8b3v6";
    newcomer.authData = "Bearer auth" + std::to_string(newcomer.id) + "m4z7x2";
    newcomer.uuid = "8c1d4e2a-0000-4000-8000-" + std::to_string(100000000000LL + newcomer.id);
    newcomer.subscribeToken = "sub" + std::to_string(newcomer.id) + "c5t9y1";
    newcomer.planId = nullptr;
    newcomer.expiredAt = nullptr;
    m_accounts[newcomer.email] = std::move(newcomer);
}

#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/model/cloud_login_model.h"
#include "cloud/model/cloud_subscribe_model.h"

class CloudTransport;

// The account calls of the operator API: the verification mail, sign-in, registration, the
// password reset, the subscription and the balance.
class CloudAccount
{
public:
    // The transport outlives this part.
    explicit CloudAccount(CloudTransport &transport) : m_transport(transport) {}

    QCoro::Task<bool> sendEmail(std::string email);
    QCoro::Task<CloudLoginModel> login(std::string email, std::string password);
    QCoro::Task<CloudLoginModel> register_(std::string emailCode, std::string email, std::string inviteCode,
                                           std::string password);
    QCoro::Task<bool> resetPwd(std::string emailCode, std::string email, std::string password);
    QCoro::Task<CloudSubscribeModel> getSubscribe();
    QCoro::Task<double> getUserBalance();

private:
    CloudTransport &m_transport;
};

/*
 * Groups the invite, commission and ticket requests behind one class that sends them all through a
 * shared transport. Each call returns a task to be awaited for a typed record or a plain value.
 */
#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/model/cloud_invite_model.h"
#include "cloud/model/cloud_ticket_model.h"
#include "models/json_reader.h"

// A forward declaration is enough here, since the class only holds a reference.
class CloudTransport;

// The referral, commission and ticket calls of the operator API.
class CloudTicketsReferral
{
public:
    // The transport outlives this part.
    explicit CloudTicketsReferral(CloudTransport &transport) : m_transport(transport) {}

    QCoro::Task<CloudInviteWelfareModel> getInviteWelfare();
    QCoro::Task<bool> createInviteCode();
    QCoro::Task<CloudInviteUsersModel> getInviteUsers();
    QCoro::Task<double> getUserCommissionBalance();
    QCoro::Task<bool> transferCommissionToBalance(long long amount);
    QCoro::Task<CloudTicketListModel> getTicketList();
    QCoro::Task<CloudTicketDetailModel> getTicketDetail(Json id);
    QCoro::Task<bool> createTicket(int level, std::string message, std::string subject);
    QCoro::Task<bool> replyTicket(Json id, std::string message);
    QCoro::Task<bool> closeTicket(Json id);

private:
    // Not owned; being a reference, it also makes the class non-assignable.
    CloudTransport &m_transport;
};

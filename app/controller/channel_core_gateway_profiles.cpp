// The profile document operations of the real core channel: the core validates what is stored
// and deletes files on request.
#include "channel_core_gateway.h"

#include "core/core_client.h"
#include "profile/profile_update.h"

QCoro::Task<std::string> ChannelCoreGateway::deleteFile(QString path)
{
    auto task = m_controller.deleteFile(std::move(path));
    co_return co_await std::move(task);
}

QCoro::Task<Profile> ChannelCoreGateway::updateProfileDocument(Profile profile, bool applyServerReplacement)
{
    auto task = ProfileUpdate::update(std::move(profile), applyServerReplacement, m_cloudVersion, m_controller);
    co_return co_await std::move(task);
}

QCoro::Task<Profile> ChannelCoreGateway::saveProfileDocument(Profile profile, QByteArray bytes,
                                                                bool applyServerReplacement)
{
    auto task = ProfileUpdate::saveFile(std::move(profile), std::move(bytes), applyServerReplacement, m_cloudVersion,
                                       m_controller);
    co_return co_await std::move(task);
}

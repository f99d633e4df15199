#include "registry_auto_launch.h"

#include "common/common_print.h"

const std::vector<std::uint8_t> &RegistryAutoLaunch::approvedBytes()
{
    static const std::vector<std::uint8_t> bytes = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return bytes;
}

RegistryAutoLaunch::RegistryAutoLaunch(RegistryStore &registry, const std::string &executable)
    : m_registry(registry), m_command(launchCommand(executable))
{
}

QCoro::Task<bool> RegistryAutoLaunch::isEnabled()
{
    try {
        const auto run = m_registry.readString(kRunKey, kEntryName);
        // Character for character: another folder, another letter case or the unquoted path of
        // an older installation all count as off, so enabling rewrites them.
        if (!run || *run != m_command)
            co_return false;
        // Explorer creates the approval key only once the user manages start-up programs; until
        // then nothing has been switched off.
        if (!m_registry.hasKey(kApprovalKey))
            co_return true;
        const auto approval = m_registry.readBinary(kApprovalKey, kEntryName);
        co_return !approval || approval->empty() || ((*approval)[0] & 1) == 0;
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Unable to read auto-launch state: ") + error.what());
        co_return false;
    }
}

QCoro::Task<bool> RegistryAutoLaunch::enable()
{
    try {
        m_registry.writeString(kRunKey, kEntryName, m_command);
        // Without the key there is no approval to give (see isEnabled); it is never created.
        if (m_registry.hasKey(kApprovalKey))
            m_registry.writeBinary(kApprovalKey, kEntryName, approvedBytes());
        co_return true;
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Unable to enable auto-launch: ") + error.what());
        co_return false;
    }
}

QCoro::Task<bool> RegistryAutoLaunch::disable()
{
    try {
        m_registry.removeValue(kRunKey, kEntryName);
        if (m_registry.hasKey(kApprovalKey))
            m_registry.removeValue(kApprovalKey, kEntryName);
        co_return true;
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Unable to disable auto-launch: ") + error.what());
        co_return false;
    }
}

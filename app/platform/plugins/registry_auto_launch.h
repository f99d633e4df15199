#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "auto_launch.h"
#include "registry_store.h"

// Launch at login on Windows: a Run value naming the quoted executable, and the approval value
// Explorer's start-up manager keeps beside it (a set lowest bit in its first byte means the user
// switched the entry off there).
class RegistryAutoLaunch final : public AutoLaunch
{
public:
    static constexpr const char *kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char *kApprovalKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    static constexpr const char *kEntryName = "OV";
    // 0x02 then eleven zero bytes: what the start-up manager reads as enabled.
    static const std::vector<std::uint8_t> &approvedBytes();

    // executable: the running host's full path (quoted here).
    RegistryAutoLaunch(RegistryStore &registry, const std::string &executable);

    const std::string &command() const { return m_command; }

    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<bool> enable() override;
    QCoro::Task<bool> disable() override;

private:
    RegistryStore &m_registry;
    std::string m_command;
};

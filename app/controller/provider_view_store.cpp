/*
 * Forwards what the controller asks or reports about the view to providers of the shared
 * container, keeping no copy of its own. Whether the view is mobile can only be read here, while
 * the view size can only be written.
 */
#include "provider_view_store.h"

#include "providers/app_state_providers.h"
#include "providers/family_providers.h"
#include "providers/network_detection.h"

bool ProviderViewStore::isMobile() const { return m_container.read(isMobileViewProvider); }
void ProviderViewStore::setCurrentPageLabel(PageLabel label)
{
    m_container.notifier(currentPageLabelProvider).setState(label);
}
bool ProviderViewStore::backBlock() const { return m_container.read(backBlockProvider); }
void ProviderViewStore::setBackBlock(bool block) { m_container.notifier(backBlockProvider).setState(block); }
void ProviderViewStore::setViewSize(QSizeF size) { m_container.notifier(viewSizeProvider).setState(size); }
void ProviderViewStore::setSystemBrightness(Brightness brightness)
{
    m_container.notifier(systemBrightnessProvider).setState(brightness);
}
void ProviderViewStore::setLocalIp(std::optional<std::string> ip)
{
    // Moving avoids a second string copy; an empty optional goes through too and replaces the
    // earlier address.
    m_container.notifier(localIpProvider).setState(std::move(ip));
}
NetworkDetectionState ProviderViewStore::networkDetection() const
{
    return m_container.read(networkDetectionProvider);
}

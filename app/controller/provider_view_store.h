#pragma once

#include "controller/view_store.h"
#include "state/provider_container.h"

// What the controller knows of the view (page, size, brightness, back block, local address) held
// in the application's providers of the same names.
class ProviderViewStore final : public ViewStore
{
public:
    explicit ProviderViewStore(state::ProviderContainer &container) : m_container(container) {}

    bool isMobile() const override;
    void setCurrentPageLabel(PageLabel label) override;
    bool backBlock() const override;
    void setBackBlock(bool block) override;
    void setViewSize(QSizeF size) override;
    void setSystemBrightness(Brightness brightness) override;
    void setLocalIp(std::optional<std::string> ip) override;
    NetworkDetectionState networkDetection() const override;

private:
    state::ProviderContainer &m_container;
};

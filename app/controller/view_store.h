#pragma once

#include <optional>
#include <string>

#include <QSizeF>

#include "enum/enums.h"
#include "models/selector_states.h"

// What the controller reads and sets of the window and the page shown. The provider container
// implements it with the state providers of the same names.
class ViewStore
{
public:
    virtual ~ViewStore() = default;

    virtual bool isMobile() const = 0;
    virtual void setCurrentPageLabel(PageLabel label) = 0;
    virtual bool backBlock() const = 0;
    virtual void setBackBlock(bool block) = 0;
    virtual void setViewSize(QSizeF size) = 0;
    virtual void setSystemBrightness(Brightness brightness) = 0;
    virtual void setLocalIp(std::optional<std::string> ip) = 0;
    virtual NetworkDetectionState networkDetection() const = 0;
};

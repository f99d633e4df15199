#pragma once

#include "cloud/cloud_toast.h"

class CloudRequest;
class QObject;

// A cloud page's notices and cloud client: those of the page's screens (ScreenServices::of),
// looked up at each use, since QML gives a page its engine only after the page's constructor.
class CloudPageServices
{
public:
    explicit CloudPageServices(const QObject *page) : m_page(page) {}

    CloudToastRef toast() const;
    CloudRequest *cloud() const;

private:
    const QObject *m_page;
};

/*
 * Both getters read one field of the ScreenServices resolved for the page and cache nothing.
 */
#include "cloud/screens/cloud_page_services.h"

#include "screen_services/screen_services.h"

CloudToastRef CloudPageServices::toast() const
{
    return ScreenServices::of(m_page).cloudToast;
}

CloudRequest *CloudPageServices::cloud() const
{
    return ScreenServices::of(m_page).cloudRequest;
}

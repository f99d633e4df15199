/*
 * Fetches the secret again at each reveal and clears its copy on hiding; both steps emit changed.
 */
#include "controller_secret.h"

#include "controller/external_controller_secret.h"

void ControllerSecret::toggle()
{
    if (m_shown) {
        hide();
        return;
    }
    m_text = QString::fromStdString(ExternalControllerSecret::get());
    m_shown = true;
    emit changed();
}

void ControllerSecret::hide()
{
    m_shown = false;
    m_text.clear();
    emit changed();
}

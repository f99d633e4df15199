/*
 * Toggling to shown reads the current secret; hiding empties the text before changed fires, so
 * bindings see it gone.
 */
#include "controller_secret_view_model.h"

#include "controller/external_controller_secret.h"

void ControllerSecretViewModel::toggle()
{
    if (m_shown) {
        hide();
        return;
    }
    m_text = QString::fromStdString(ExternalControllerSecret::get());
    m_shown = true;
    emit changed();
}

void ControllerSecretViewModel::hide()
{
    m_shown = false;
    m_text.clear();
    emit changed();
}

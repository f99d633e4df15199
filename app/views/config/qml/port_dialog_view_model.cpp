/*
 * Passes the dialog's texts between QML string lists and PortForm, which holds the rules. use()
 * reads the starting texts once; validate() and firstInvalid() judge the texts QML passes in, and
 * submit() writes them to the kernel settings.
 */
#include "port_dialog_view_model.h"

#include "l10n/app_localizations.h"
#include "providers/settings_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "views/config/port_form.h"

namespace {

// Accepts a list of any length: missing entries become empty strings and extra ones are ignored,
// so two texts give those two and three empty ones.
PortForm::Texts textsFrom(const QStringList &list)
{
    PortForm::Texts texts;
    for (int i = 0; i < PortForm::kFieldCount; ++i)
        texts[std::size_t(i)] = i < list.size() ? list[i].toStdString() : std::string();
    return texts;
}

} // namespace

PortDialogViewModel::PortDialogViewModel(QObject *parent) : PortDialogViewModel(nullptr, parent) {}

PortDialogViewModel::PortDialogViewModel(state::ProviderContainer *container, QObject *parent) : QObject(parent)
{
    use(container);
}

// QML calls this before it evaluates the object's bindings, so the CONSTANT initialTexts is filled
// before it is first read.
void PortDialogViewModel::classBegin() { use(ScreenServices::of(this).container); }

void PortDialogViewModel::use(state::ProviderContainer *container)
{
    m_container = container;
    if (!m_container)
        return;
    // Appends without clearing, so a container may be bound only once per object.
    for (const std::string &text : PortForm::textsOf(m_container->read(patchClashConfigProvider)))
        m_initialTexts.push_back(QString::fromStdString(text));
}

QStringList PortDialogViewModel::labels() const
{
    QStringList list;
    for (const char *key : PortForm::labelKeys())
        list.push_back(QString::fromStdString(appLocalizations().text(key)));
    return list;
}

QString PortDialogViewModel::validate(const QStringList &texts, int index) const
{
    // An index out of range gives the same empty message as a valid field.
    if (index < 0 || index >= PortForm::kFieldCount)
        return {};
    return QString::fromStdString(PortForm::validate(textsFrom(texts), index));
}

int PortDialogViewModel::firstInvalid(const QStringList &texts) const
{
    return PortForm::firstInvalid(textsFrom(texts));
}

bool PortDialogViewModel::submit(const QStringList &texts)
{
    const PortForm::Texts form = textsFrom(texts);
    if (PortForm::firstInvalid(form) >= 0 || !m_container)
        return false;
    // The ports go onto the settings as they are now, not as they were when the dialog opened.
    container().notifier(patchClashConfigProvider).update([&](const ClashConfig &c) { return PortForm::applied(c, form); });
    return true;
}

void PortDialogViewModel::reset()
{
    if (!m_container)
        return;
    container().notifier(patchClashConfigProvider).update([](const ClashConfig &c) { return PortForm::reset(c); });
}

/*
 * Turns raw key events into a draft binding, m_recorded, and writes it to the hot-key list on
 * request. setAction() loads the draft from the stored list, and setActive(true) installs the
 * filter and suspends the hot-key manager. From then on eventFilter() maps events to physical
 * keys, tracks them in m_held and updates the draft. confirm() checks the draft against the stored
 * list before storing it, while remove() stores an empty binding for the same action.
 */
#include "hot_key_recorder_view_model.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include "common/keyboard_key_ext.h"
#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "manager/hot_key_manager.h"
#include "providers/settings_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "views/config/hot_key_rules.h"

HotKeyRecorderViewModel::HotKeyRecorderViewModel(QObject *parent) : HotKeyRecorderViewModel(nullptr, parent) {}

HotKeyRecorderViewModel::HotKeyRecorderViewModel(state::ProviderContainer *container, QObject *parent)
    : QObject(parent), m_container(container)
{
}

HotKeyRecorderViewModel::~HotKeyRecorderViewModel()
{
    // Ending an active recording here lifts the manager's suspension, which would otherwise
    // outlast the dialog. When not active it returns at once.
    setActive(false);
}

state::ProviderContainer *HotKeyRecorderViewModel::container() const
{
    // Looked up at each call, because an instance created by QML has no container of its own.
    return m_container ? m_container : ScreenServices::of(this).container;
}

QString HotKeyRecorderViewModel::action() const
{
    return QString::fromUtf8(enumName(m_recorded.action).data(), qsizetype(enumName(m_recorded.action).size()));
}

// There is no check for an unchanged name: setting the same action again drops an unconfirmed
// recording and reloads the stored binding.
void HotKeyRecorderViewModel::setAction(const QString &action)
{
    HotAction value;
    try {
        // An unknown name throws here, before m_recorded is touched, so the previous action and
        // recording stay and no signal is sent.
        value = enumFromJson<HotAction>(Json(action.toStdString()));
    } catch (const std::exception &) {
        return;
    }
    // The recording starts from the stored binding of the action.
    if (state::ProviderContainer *stored = container())
        m_recorded = HotKeyRules::bindingOf(stored->read(hotKeyActionsProvider), value);
    else
        m_recorded = HotKeyAction{value, std::nullopt, {}};
    emit actionChanged();
    emit recordedChanged();
}

void HotKeyRecorderViewModel::setActive(bool active)
{
    // Keeps the calls paired: one filter install and one suspension for each later removal and
    // resumption.
    if (active == m_active)
        return;
    m_active = active;
    // A key still down when recording stops releases unseen; without clearing, it would count as
    // held in the next recording.
    m_held.clear();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (active)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }
    // The system-wide grabs would swallow the combination being recorded; lifting the
    // suspension registers whatever the list holds by then, the new binding included.
    if (HotKeyManager *manager = HotKeyManager::current())
        manager->setSuspended(active);
    emit activeChanged();
}

QStringList HotKeyRecorderViewModel::modifierLabels() const
{
    QStringList labels;
    // front() needs a non-empty key list for each modifier.
    for (KeyboardModifier modifier : m_recorded.modifiers)
        labels.push_back(QString::fromStdString(KeyboardKeyExt::label(modifierPhysicalKeys(modifier).front())));
    return labels;
}

QString HotKeyRecorderViewModel::keyLabel() const
{
    return m_recorded.key ? QString::fromStdString(KeyboardKeyExt::label(std::uint32_t(*m_recorded.key))) : QString();
}

QString HotKeyRecorderViewModel::title() const
{
    return QString::fromStdString(appLocalizations().text("action_" + action().toStdString()));
}

bool HotKeyRecorderViewModel::eventFilter(QObject *watched, QEvent *event)
{
    // A key event reaches the window first and is then passed on to the focused item; the window's
    // delivery is the one to count.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWindowType())
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // The native code is an X11 key code only on X11; elsewhere the Qt key alone decides.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    auto key = HotKeyRules::physicalKeyOf(keyEvent->key(), x11 ? keyEvent->nativeScanCode() : 0);
    // Keys without a physical mapping change neither the held set nor the recording.
    if (!key)
        return false;
    if (event->type() == QEvent::KeyRelease) {
        // Auto-repeat may send release and press pairs while a key stays down. Acting on those
        // releases would drop a held modifier from the set.
        if (!keyEvent->isAutoRepeat())
            m_held.erase(*key);
        return false;
    }
    // Inserted before recordPress(), so the set it gets includes the key just pressed: with Ctrl
    // down, pressing K passes both.
    m_held.insert(*key);
    m_recorded = HotKeyRules::recordPress(m_recorded, *key, m_held);
    emit recordedChanged();
    return false;
}

void HotKeyRecorderViewModel::store(const HotKeyAction &value)
{
    if (state::ProviderContainer *stored = container())
        stored->notifier(hotKeyActionsProvider).update([&](const std::vector<HotKeyAction> &list) {
            return HotKeyRules::updateOrAdd(list, value);
        });
}

QString HotKeyRecorderViewModel::confirm()
{
    state::ProviderContainer *stored = container();
    if (!stored)
        return QStringLiteral("invalid");
    // The list is read at this moment, so a binding stored since the dialog opened still counts as
    // a conflict.
    switch (HotKeyRules::confirmOutcome(stored->read(hotKeyActionsProvider), m_recorded)) {
    case HotKeyRules::ConfirmOutcome::invalid:
        return QStringLiteral("invalid");
    case HotKeyRules::ConfirmOutcome::conflict:
        return QStringLiteral("conflict");
    case HotKeyRules::ConfirmOutcome::store:
        break;
    }
    store(m_recorded);
    return QStringLiteral("stored");
}

void HotKeyRecorderViewModel::remove()
{
    // m_recorded is left alone, so the labels shown by this object do not change.
    store(HotKeyAction{m_recorded.action, std::nullopt, {}});
}

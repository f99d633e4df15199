// The tray icon and a tray host that starts after the application (a panel that comes up late):
// the icon is installed without a host and docks once one announces itself. The host here is a
// minimal one on its own X connection: it owns the tray selection, announces it as a new manager
// does, and records the icon's dock request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include "plugins/qt_tray_backend.h"
#include "support/async_test.h"

namespace {

class LateTrayHost
{
public:
    LateTrayHost()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, 0, nullptr);
        m_selection = atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_manager = atom("MANAGER");
    }
    ~LateTrayHost()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }

    // Takes the tray selection and tells the screen's clients, as a tray host does when it starts.
    void start()
    {
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_root;
        event.type = m_manager;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = m_selection;
        event.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    // Whether an icon asked to dock (the system tray protocol's request 0).
    bool dockRequested()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->type == m_opcode && message->data.data32[1] == 0)
                    m_docked = true;
            }
            std::free(event);
        }
        return m_docked;
    }

private:
    xcb_atom_t atom(const std::string &name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = 0;
    xcb_atom_t m_opcode = 0;
    xcb_atom_t m_manager = 0;
    bool m_docked = false;
};

} // namespace

TEST(TrayHost, TheIconDocksInATrayHostThatStartsAfterTheApplication)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray host runs on this display already";
    QTemporaryDir assets;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(assets.filePath(QStringLiteral("icon.png"))));
    QtTrayBackend backend(assets.path());
    runTask(backend.setIcon("icon.png"));
    LateTrayHost host;
    host.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.dockRequested(); }, 20000));
    runTask(backend.destroy());
}

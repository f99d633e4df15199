// The web-view window: one page in a window with a title bar, reporting every address the page
// requests on its standard output and taking "load"/"close" lines on its standard input.
#include <cstdio>
#include <mutex>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

namespace {

std::mutex g_outputLock;

void writeLine(const QByteArray &line)
{
    const std::lock_guard<std::mutex> lock(g_outputLock);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Runs on the engine's network thread for every request of the page.
class RequestReporter final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        writeLine("request " + info.requestUrl().toString(QUrl::FullyEncoded).toUtf8());
    }
};

// The interceptor is not asked again when a page is redirected: the address a redirect leads to
// (a payment page's return address, say) is reported as the page navigates there.
class ReportingPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeRedirect)
            writeLine("request " + url.toString(QUrl::FullyEncoded).toUtf8());
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

class Window final : public QWidget
{
public:
    Window(const QString &title, int titleBar, int inset, QWebEngineProfile *profile)
    {
        setWindowTitle(title);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, inset, 0, 0);
        column->setSpacing(0);
        auto *bar = new QLabel(title, this);
        bar->setFixedHeight(titleBar);
        bar->setAlignment(Qt::AlignCenter);
        column->addWidget(bar);
        m_view = new QWebEngineView(this);
        m_view->setPage(new ReportingPage(profile, m_view));
        column->addWidget(m_view, 1);
    }
    QWebEngineView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        writeLine("closed");
        QWidget::closeEvent(event);
        QCoreApplication::quit();
    }

private:
    QWebEngineView *m_view = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    // Chromium refuses to run its sandbox as root (CI containers); everywhere else it keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption title("title", "", "text");
    const QCommandLineOption width("width", "", "px", "580");
    const QCommandLineOption height("height", "", "px", "680");
    const QCommandLineOption titleBar("title-bar", "", "px", "40");
    const QCommandLineOption inset("title-bar-inset", "", "px", "0");
    const QCommandLineOption userData("user-data", "", "folder");
    const QCommandLineOption position("position", "", "x");
    const QCommandLineOption maximized("maximized");
    parser.addOptions({title, width, height, titleBar, inset, userData, position, maximized});
    parser.addPositionalArgument("y", "");
    parser.process(app);

    QWebEngineProfile profile(QStringLiteral("orvane"));
    if (parser.isSet(userData)) {
        const QString folder = parser.value(userData);
        QDir().mkpath(folder);
        profile.setPersistentStoragePath(QDir(folder).filePath(QStringLiteral("storage")));
        profile.setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    }
    RequestReporter reporter;
    profile.setUrlRequestInterceptor(&reporter);

    Window window(parser.value(title), parser.value(titleBar).toInt(), parser.value(inset).toInt(), &profile);
    window.resize(parser.value(width).toInt(), parser.value(height).toInt());
    if (parser.isSet(position) && !parser.positionalArguments().isEmpty())
        window.move(parser.value(position).toInt(), parser.positionalArguments().first().toInt());
    if (parser.isSet(maximized))
        window.showMaximized();
    else
        window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char buffer[4096];
        const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // The application ended or let go: the window stays for the user.
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<int>(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line.startsWith("load "))
                window.view()->load(QUrl::fromEncoded(line.mid(5)));
            else if (line == "close")
                window.close();
        }
    });
    writeLine("ready");
    const int code = app.exec();
    profile.setUrlRequestInterceptor(nullptr);
    return code;
}

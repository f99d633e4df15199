// The host program. Until the screens exist it starts the application library headless and
// reports that it loaded, which is what the demo command runs.
#include <cstdio>

#include <QGuiApplication>

extern "C" int orvane_app_version();

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("Orvane");
    std::printf("Orvane host: application library loaded (interface %d); no screens yet, exiting.\n",
                orvane_app_version());
    return 0;
}

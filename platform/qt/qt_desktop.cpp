/*
 * Starts Qt's application and runs the program inside it. The order carries the meaning: the
 * display check comes before QApplication, the default locale before any widget, and the back end
 * lives in an inner scope so that it is destroyed while the application still exists. The core
 * holds its address only while the program runs.
 */
#include "platform/qt/qt_desktop.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

// A variable that is set but empty counts as unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

int RunDesktop(int argc, char** argv, const std::function<int(const std::vector<std::string>& arguments)>& program) {
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "lumatrove: no display to show windows on; run it on a desktop, or under xvfb-run (xvfb-run -a "
                     "make run)\n");
        return 2;
    }
    // The program speaks Japanese whatever the desktop's language: so do the dates and file types
    // that Qt's own dialogs show.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QApplication application(argc, argv);
    // Closing a window must not end Qt's loop; the process ends when the program returns its code.
    application.setQuitOnLastWindowClosed(false);
    application.setFont(DialogFont(nullptr, 9));
    QTranslator japanese;
    if (japanese.load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&japanese);
    std::vector<std::string> arguments;
    for (const QString& a : application.arguments().mid(1)) arguments.push_back(a.toStdString());
    int code = 0;
    {
        QtBackend backend;
        core::SetBackend(&backend);
        code = program(arguments);
        core::SetBackend(nullptr);
    }
    return code;
}

}  // namespace win32::qt

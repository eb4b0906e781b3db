#include "ZuvApplication.h"
#include "platform/FontLibrary.h"
#include "platform/PaintPacer.h"
#include "platform/PictureMemory.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/SymbolLibrary.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <malloc.h>

namespace {
// The art of the launch and of the home screen, in the order it is first shown.
const QStringList START_ART = {"LaunchImage", "Btn_Black",     "Header_Base", "WhiteBack",
                               "Title_Label", "HeroTitle",     "VidTitle",    "SegmentTitles",
                               "BtnViewAll",  "Btn_SliderAll", "Btn_Category"};

QStringList argumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// The options are read before the window system is asked for, so --help and a wrong option answer
// on any terminal.
int exitCodeForCommandLine(const Settings& settings) {
    if (settings.helpRequested()) {
        std::fputs(qPrintable(Settings::usage()), stdout);
        return 0;
    }
    if (settings.problems().isEmpty())
        return -1;
    for (const QString& problem : settings.problems())
        std::fprintf(stderr, "zuv: %s\n", qPrintable(problem));
    std::fputs(qPrintable(Settings::usage()), stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    const Settings settings =
        Settings::load(argumentsOf(argc, argv), QProcessEnvironment::systemEnvironment());
    if (const int code = exitCodeForCommandLine(settings); code >= 0)
        return code;

    // Pictures are decoded on many worker threads; an allocation arena for each would hold
    // freed pictures' memory apart where other threads cannot reuse it.
    mallopt(M_ARENA_MAX, 2);
    FontLibrary::readSystemConfigurationAhead();
    PictureMemory::shared().prepareAhead();
    if (!qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        qputenv("QT_MESSAGE_PATTERN", "%{message}");
    QApplication app(argc, argv);
    QApplication::setApplicationName("zuv");
    QApplication::setOrganizationName("zuv");
    FontLibrary::registerFontsAhead();
    SymbolLibrary::readAhead(START_ART);

    ZuvApplication zuv(settings);
    new PaintPacer(zuv.stage()->view());
    zuv.show();
    return QApplication::exec();
}

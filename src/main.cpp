#include "ZuvApplication.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        qputenv("QT_MESSAGE_PATTERN", "%{message}");
    QApplication app(argc, argv);
    QApplication::setApplicationName("zuv");
    QApplication::setOrganizationName("zuv");

    ZuvApplication zuv(Settings::load(QApplication::arguments(), QProcessEnvironment::systemEnvironment()));
    zuv.show();
    return QApplication::exec();
}

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>

// Until the logon window exists the program only checks that its
// installation is in place and says what it found.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvenor"));

    const QString registry = qEnvironmentVariable("ZVI_REGISTRY");
    const bool registryFound = !registry.isEmpty() && QFileInfo::exists(registry);
    const QString programDir = QCoreApplication::applicationDirPath();

    std::printf("Talvenor: carpeta del programa %s\n", qPrintable(QDir::toNativeSeparators(programDir)));
    std::printf("Talvenor: registro %s\n",
                registryFound ? qPrintable(registry) : "no encontrado (ZVI_REGISTRY)");
    return registryFound ? 0 : 1;
}

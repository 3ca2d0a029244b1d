#include "MsgBox.h"
#include "Recursos.h"
#include "Regional.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

// Every test executable runs with a headless application, scripted message
// boxes and Spanish regional settings.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Recursos::iniciar();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    Regional::fijar(Regional::espana());
    MsgBox::setScripted(true);
    MsgBox::setStrict(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

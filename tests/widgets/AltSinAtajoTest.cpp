// Alt with a letter or a digit is a shortcut (a button's or a menu's
// underlined letter): one that no enabled control takes types nothing into
// the box the clerk is in, as on the workstations the program came from;
// AltGr's characters (@, #, €) are typed as ever.

#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

struct Caso {
    const char* nombre;
    bool aceptarActivo;
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
    QString queda;    // the box afterwards
    int pulsaciones;  // Aceptar's clicks
};

class AltSinAtajo : public ::testing::TestWithParam<Caso> {};

TEST_P(AltSinAtajo, TypesOnlyWhatIsNoShortcut)
{
    const Caso& c = GetParam();
    QWidget ventana;
    auto* caja = new QLineEdit(&ventana);
    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), &ventana);
    auto* d = new QVBoxLayout(&ventana);
    d->addWidget(caja);
    d->addWidget(aceptar);
    aceptar->setEnabled(c.aceptarActivo);
    int clics = 0;
    QObject::connect(aceptar, &QPushButton::clicked, [&clics] { ++clics; });
    ventana.show();
    ventana.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    caja->setFocus();
    QTest::keyClick(ventana.windowHandle(), c.tecla, c.mods);
    EXPECT_EQ(caja->text(), c.queda);
    // A button's key presses it once its press has been shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clics == c.pulsaciones; }, 2000));
    EXPECT_EQ(clics, c.pulsaciones);
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, AltSinAtajo,
    ::testing::Values(Caso{"AltLetterWithAceptarDisabled", false, Qt::Key_A, Qt::AltModifier, "", 0},
                      Caso{"AltShiftLetterWithAceptarDisabled", false, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier,
                           "", 0},
                      Caso{"AltDigit", false, Qt::Key_1, Qt::AltModifier, "", 0},
                      Caso{"AltLetterOfNoControl", true, Qt::Key_B, Qt::AltModifier, "", 0},
                      Caso{"AltLetterWithAceptarEnabled", true, Qt::Key_A, Qt::AltModifier, "", 1},
                      Caso{"PlainLetter", false, Qt::Key_A, Qt::NoModifier, "a", 0},
                      Caso{"AltGrCharacter", false, Qt::Key_At, Qt::GroupSwitchModifier, "@", 0},
                      Caso{"CtrlAltCharacter", false, Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@", 0}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

} // namespace

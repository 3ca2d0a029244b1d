#include "VentanaMtoFixture.h"

#include "FrmMtoClientes.h"
#include "InstalarMasterdata.h"
#include "MsgBox.h"
#include "Ventanas.h"

#include "../entry/TecladoX.h"

#include <QApplication>
#include <QTest>

// A window opened from the main window closes on Esc. He holds Esc a moment
// too long, as X sends a held key (its press, repeats in pairs, its
// release): the press closes the window, and its repeats are no Esc of his
// in the main window under it (no question to end the run).
namespace {

class EscSostenidoSobrePrincipal : public VentanaMtoFixture<FrmMtoClientes> {};

TEST_F(EscSostenidoSobrePrincipal, EscHeldToCloseTheCustomersWindowAsksNothingUnderIt)
{
    todosLosComandos();
    VentanasMasterdata::instalar();
    frmZVI& principal = cargar();
    principal.resize(1100, 800);
    principal.show();
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    bool abierta = false;
    bool cerradaConLaPulsacion = false;
    Ventanas::alAbrir(QStringLiteral("FrmMtoClientes"), [&](QDialog& d) {
        abierta = true;
        d.activateWindow();
        QApplication::processEvents();
        d.findChild<QWidget*>(QStringLiteral("sprClientes"))->setFocus();
        // X sends the keys to the window that has the keyboard: this one
        // while it stands, then the one the window manager gives it to.
        const auto destino = [&d]() -> QWindow* {
            return d.isVisible() ? d.windowHandle() : EntradaX::ventanaConTeclado();
        };
        const QString esc = QStringLiteral("\x1b");
        ulong& instante = EntradaX::reloj();
        EntradaX::teclaA(destino(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, esc, false, instante += 90);
        QApplication::processEvents();
        cerradaConLaPulsacion = !d.isVisible();
        instante += EntradaX::kRetardoRepeticionMs - EntradaX::kIntervaloRepeticionMs;
        for (int i = 0; i < 4; ++i) {
            instante += EntradaX::kIntervaloRepeticionMs;
            EntradaX::teclaA(destino(), QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, esc, true, instante);
            EntradaX::teclaA(destino(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, esc, true, instante);
            QApplication::processEvents();
        }
        EntradaX::teclaA(destino(), QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, esc, false, instante += 40);
        QApplication::processEvents();
        return d.result();
    });
    principal.tbrBarra_ButtonClick(QStringLiteral("CLIENTES"));
    QApplication::processEvents();
    ASSERT_TRUE(abierta);
    EXPECT_TRUE(cerradaConLaPulsacion) << "the press closes the window";
    QStringList mensajes;
    for (const MsgBox::Shown& s : shown())
        if (s.kind == MsgBox::Kind::Message)
            mensajes << s.text;
    EXPECT_TRUE(mensajes.isEmpty()) << "its repeats ask nothing in the main window: "
                                    << mensajes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(principal.isVisible());
}

} // namespace

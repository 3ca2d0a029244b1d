// Bulk capture: on column 12 Return opens "Selección de Cliente". He holds
// Return a moment too long, as X sends a held key (its press, repeats in
// pairs, its release); the window manager gives the keyboard to the window
// that opened. A held key is one key: the press opened the window, and its
// repeats are none of his keys there (no search run, no box raised, no
// customer chosen).

#include "AltasMasivasFixture.h"
#include "Ventanas.h"
#include "frmSelCliente.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace {

class TeclaSostenidaAbreSeleccion : public AltasMasivasFixture {
protected:
    TeclaSostenidaAbreSeleccion() { m_comoElPrograma = true; }
};

TEST_F(TeclaSostenidaAbreSeleccion, ReturnHeldToOpenTheCustomerPickerDoesNothingInIt)
{
    abrir();
    const int fila = 1;
    ASSERT_GE(grid()->MaxRows(), fila);
    const QString cliente = celda(AltaMasiva::ColCliente, fila);
    for (const bool conNombre : {false, true}) {
        SCOPED_TRACE(conNombre ? "the row's name starts a search" : "the row without a name");
        grid()->SetText(AltaMasiva::ColNombre, fila, conNombre ? QStringLiteral("t") : QString());
        bool abierta = false;
        QString tras;
        int activa = -1;
        QStringList cajas;
        Ventanas::alAbrir(QStringLiteral("frmSelCliente"), [&](QDialog& d) {
            abierta = true;
            auto& p = static_cast<frmSelCliente&>(d);
            d.activateWindow();
            QApplication::processEvents();
            const int antes = p.sprClientes->ActiveRow();
            const auto previas = MsgBox::shown().size();
            const QString esc = QStringLiteral("\r");
            ulong& instante = EntradaX::reloj();
            instante += EntradaX::kRetardoRepeticionMs - EntradaX::kIntervaloRepeticionMs;
            for (int i = 0; i < 4 && d.isVisible(); ++i) {
                instante += EntradaX::kIntervaloRepeticionMs;
                EntradaX::teclaA(d.windowHandle(), QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, esc, true,
                                 instante);
                EntradaX::teclaA(d.windowHandle(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, esc, true,
                                 instante);
                QApplication::processEvents();
            }
            if (d.isVisible())
                EntradaX::teclaA(d.windowHandle(), QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, esc, false,
                                 instante += 40);
            QApplication::processEvents();
            for (qsizetype i = previas; i < MsgBox::shown().size(); ++i)
                if (MsgBox::shown()[i].kind == MsgBox::Kind::Message)
                    cajas << MsgBox::shown()[i].text;
            activa = p.sprClientes->ActiveRow() == antes ? 0 : p.sprClientes->ActiveRow();
            tras = d.isVisible() ? QStringLiteral("abierta") : QStringLiteral("cerrada");
            if (d.isVisible())
                QTest::mouseClick(p.cmdxCancelarCliente, Qt::LeftButton);
            return d.result();
        });
        grid()->setFocus();
        grid()->SetActiveCell(AltaMasiva::ColBoton, fila);
        QApplication::processEvents();
        EntradaX::teclaA(w->windowHandle(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                         false, EntradaX::reloj() += 90);
        QApplication::processEvents();
        ASSERT_TRUE(abierta) << "Return on column 12 did not open the picker";
        EXPECT_EQ(tras, QStringLiteral("abierta")) << "its repeats closed the picker";
        EXPECT_EQ(cajas, QStringList()) << "its repeats raised a box";
        EXPECT_EQ(activa, 0) << "its repeats moved the picker's row";
        EXPECT_EQ(celda(AltaMasiva::ColCliente, fila), cliente) << "its repeats chose a customer";
    }
}

} // namespace

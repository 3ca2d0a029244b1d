/*
 * Runs the customers report in its three orders, and drives the option window and the report
 * chooser with simulated clicks and keys. SetUp fills the database with customers whose names,
 * accounts and gaps give each order a different list. The report tests go through informe(), which
 * prints and returns the text, and filas(), which cuts that text down to the customer rows. The
 * window tests act inside imprimir() or answer dialogs through Ventanas and MsgBox, whose replies
 * are set up before the click that needs them.
 */
#include "InformesFixture.h"

#include "CInformes.h"
#include "FrmInfClientes.h"
#include "FrmInfTalones.h"
#include "InstalarReports.h"
#include "TablaTextos.h"
#include "frmElegirInforme.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

/// The customers report, its option window and the report chooser.
class InfClientesTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        // The report prints the current date, so the clock is pinned for the check on 12/12/2026.
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        cliente(QStringLiteral("B20"), QStringLiteral("ZAPATERIA NORTE"), QStringLiteral("REF-B"));
        // B20's accounts go in as ..03, ..01 and 9163.., so a report that kept insertion order
        // would not pass as sorted by account.
        cuenta(1, QStringLiteral("B20"), QStringLiteral("00490001110000000003"));
        cuenta(2, QStringLiteral("B20"), QStringLiteral("00490001110000000001"));
        cuenta(3, QStringLiteral("B20"), QStringLiteral("91630001120000000009"));
        cliente(QStringLiteral("A10"), QStringLiteral("ALMACENES SUR"), QStringLiteral("REF-A"));
        cuenta(4, QStringLiteral("A10"), QStringLiteral("00490001110000000002"));
        // C30 shares its name with A10 and has a single space as its account, D40 has no account
        // row, and GENERICO has a null name. Each of the three ends in a lone "-" when printed.
        cliente(QStringLiteral("C30"), QStringLiteral("ALMACENES SUR"));
        cuenta(5, QStringLiteral("C30"), QStringLiteral(" "));
        cliente(QStringLiteral("D40"), QStringLiteral("BAZAR SIN CUENTA"));
        cliente(QStringLiteral("GENERICO"), QVariant());
    }

    // Returns the report's text for order 0 (key), 1 (name) or 2 (account). The call has to return
    // 0, its value for success.
    QString informe(int orden)
    {
        return imprimir([&] { EXPECT_EQ(CInformes().InfClientesActRpt(orden), 0); }, QStringLiteral("InfClientes"));
    }
    /// The printed lines of customers, in order.
    static QStringList filas(const QString& t)
    {
        QStringList r;
        bool datos = false;
        // Rows count from the first "Clave Nombre" heading on. Repeated headings are dropped, but
        // other text below the first one is kept, so a footer after the rows would pass for a
        // customer.
        for (const QString& l : plano(t).split(QLatin1Char('\n'))) {
            if (l.startsWith(QStringLiteral("Clave Nombre")))
                datos = true;
            else if (datos && !l.isEmpty())
                r << l;
        }
        return r;
    }
};

// B20 has three rows sorted by account; REF-B is repeated on each, the key and name are not. An
// account is printed in groups of 4, 4, 2 and 10 digits: 00490001110000000001 becomes
// 0049.0001.11.0000000001.
TEST_F(InfClientesTest, PorClaveLaClaveYElNombreSoloEnLaPrimeraLinea)
{
    const QString t = informe(0);
    EXPECT_EQ(titulo, QStringLiteral("Talvenor. Informe de Clientes"));
    EXPECT_TRUE(plano(t).contains(QStringLiteral("Página: 1 de 1")));
    EXPECT_TRUE(plano(t).contains(QStringLiteral("Fecha: 12/12/2026")));
    EXPECT_EQ(filas(t), (QStringList{QStringLiteral("A10 ALMACENES SUR REF-A 0049.0001.11.0000000002"),
                                     QStringLiteral("B20 ZAPATERIA NORTE REF-B 0049.0001.11.0000000001"),
                                     QStringLiteral("REF-B 0049.0001.11.0000000003"),
                                     QStringLiteral("REF-B 9163.0001.12.0000000009"),
                                     QStringLiteral("C30 ALMACENES SUR -"), QStringLiteral("D40 BAZAR SIN CUENTA -"),
                                     QStringLiteral("GENERICO -")}));
}

// A10 and C30 print on adjacent rows under one name, so blanking has to compare customers: going
// by the name, C30 would lose its key. Row 0 is not compared; it is the place left for GENERICO
// and its null name.
TEST_F(InfClientesTest, PorNombreDosClientesConUnNombreImprimenAmbos)
{
    const QStringList f = filas(informe(1));
    ASSERT_GE(f.size(), 3);
    EXPECT_EQ(f.mid(1, 2), (QStringList{QStringLiteral("A10 ALMACENES SUR REF-A 0049.0001.11.0000000002"),
                                        QStringLiteral("C30 ALMACENES SUR -")}));
    EXPECT_EQ(f.last(), QStringLiteral("REF-B 9163.0001.12.0000000009"));
}

// A10 splits B20's rows here, so ..01 and ..03 both carry the key and name, while 9163.. follows a
// B20 row and starts at REF-B.
TEST_F(InfClientesTest, PorCuentaSoloSeBorraLaClaveTrasUnaFilaDelMismoCliente)
{
    const QStringList f = filas(informe(2));
    // Accounts: " " (C30), ..01 (B20), ..02 (A10), ..03 (B20), 9163.. (B20); no account first.
    EXPECT_EQ(f, (QStringList{QStringLiteral("D40 BAZAR SIN CUENTA -"), QStringLiteral("GENERICO -"),
                              QStringLiteral("C30 ALMACENES SUR -"),
                              QStringLiteral("B20 ZAPATERIA NORTE REF-B 0049.0001.11.0000000001"),
                              QStringLiteral("A10 ALMACENES SUR REF-A 0049.0001.11.0000000002"),
                              QStringLiteral("B20 ZAPATERIA NORTE REF-B 0049.0001.11.0000000003"),
                              QStringLiteral("REF-B 9163.0001.12.0000000009")}));
}

TEST_F(InfClientesTest, LaVentanaDeOpcionesImprimeElOrdenElegido)
{
    FrmInfClientes w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Clientes"));
    EXPECT_TRUE(w.OptOrdenacion[0]->isChecked());
    // A radio button reacts only over its indicator and label, so the click goes near the left
    // edge instead of the centre of a possibly wider widget.
    QTest::mouseClick(w.OptOrdenacion[1], Qt::LeftButton, {}, QPoint(8, w.OptOrdenacion[1]->height() / 2));
    const QString t = imprimir([&] { QTest::mouseClick(w.CmdAceptar, Qt::LeftButton); });
    // Row 1 tells the orders apart: by name it is A10, by key it would be B20.
    EXPECT_EQ(filas(t).mid(1, 2).first(), QStringLiteral("A10 ALMACENES SUR REF-A 0049.0001.11.0000000002"));
    EXPECT_TRUE(w.isVisible());
    // Without this table the next print fails, which leads to the error box; its answer is queued
    // before the click.
    sql(QStringLiteral("DROP TABLE Cuentas_Cliente"));
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
    // The preview was recorded first; then the failure box.
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown()[1].text.startsWith(QStringLiteral("Error de Impresión.\nNº: ")));
    EXPECT_TRUE(shown()[1].text.endsWith(QStringLiteral(".  CInformes.InfClientesActRpt ")));
    EXPECT_EQ(shown()[1].icon, vb::vbCritical);
    EXPECT_EQ(shown()[1].title, QStringLiteral("Clientes"));
}

// The key goes to the option that has the focus, not to the button, so printing depends on Return
// reaching the dialog's default button.
TEST_F(InfClientesTest, EnterImprimeElOrdenElegidoDesdeLaOpcionConElFoco)
{
    FrmInfClientes w;
    w.show();
    w.activateWindow();
    QTest::mouseClick(w.OptOrdenacion[1], Qt::LeftButton, {}, QPoint(8, w.OptOrdenacion[1]->height() / 2));
    w.OptOrdenacion[1]->setFocus();
    const QString t = imprimir([&] { QTest::keyClick(w.OptOrdenacion[1], Qt::Key_Return); });
    ASSERT_GE(filas(t).size(), 2) << "Enter runs Aceptar";
    EXPECT_EQ(filas(t).at(1), QStringLiteral("A10 ALMACENES SUR REF-A 0049.0001.11.0000000002"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.CmdAceptar->isDefault());
}

TEST_F(InfClientesTest, ElSelectorAbreCadaVentanaDeOpcionesYSigueAbierto)
{
    frmElegirInforme w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Informes"));
    EXPECT_EQ(w.cmdInformeTalones->text(), LoadResString(10599));
    EXPECT_TRUE(w.cmdInformeTalones->isFlat());
    // Hover is simulated by sending the events directly: the button loses its flat look on enter
    // and gets it back on leave.
    QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w.cmdInformeTalones, &entra);
    EXPECT_FALSE(w.cmdInformeTalones->isFlat());
    QEvent sale(QEvent::Leave);
    QApplication::sendEvent(w.cmdInformeTalones, &sale);
    EXPECT_TRUE(w.cmdInformeTalones->isFlat());

    QStringList abiertas;
    // Each handler notes the dialog that opened and returns Rejected in its place. Both are
    // registered before the clicks, and the list then shows which button opened which window.
    for (const char* n : {"FrmInfTalones", "FrmInfClientes"})
        Ventanas::alAbrir(QString::fromLatin1(n), [&](QDialog& d) {
            abiertas << d.objectName();
            return int(QDialog::Rejected);
        });
    QTest::mouseClick(w.cmdInformeTalones, Qt::LeftButton);
    QTest::mouseClick(w.cmdInformeBene, Qt::LeftButton);
    EXPECT_EQ(abiertas, (QStringList{QStringLiteral("FrmInfTalones"), QStringLiteral("FrmInfClientes")}));
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(InfClientesTest, EscCierraElSelector)
{
    frmElegirInforme w;
    w.show();
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The key is sent to a child control, so it has to travel up to the window. The customers window
// is tried twice, which works because each turn shows it again after the previous Esc hid it.
TEST_F(InfClientesTest, EscCierraElSelectorYLasOpcionesConElFocoEnUnControl)
{
    frmElegirInforme elegir;
    FrmInfClientes clientes;
    const std::pair<QDialog*, QWidget*> casos[] = {{&elegir, elegir.cmdInformeTalones},
                                                   {&clientes, clientes.OptOrdenacion[1]},
                                                   {&clientes, clientes.CmdAceptar}};
    for (const auto& [ventana, control] : casos) {
        SCOPED_TRACE(control->objectName().toStdString());
        ventana->show();
        ventana->activateWindow();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(ventana->isVisible());
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(InfClientesTest, CapturaSelectorYOpcionesDeClientes)
{
    frmElegirInforme elegir;
    Capturas::guardar(&elegir, QStringLiteral("frmElegirInforme"));
    FrmInfClientes opciones;
    Capturas::guardar(&opciones, QStringLiteral("FrmInfClientes"));
    EXPECT_FALSE(informe(0).isEmpty());
}

} // namespace

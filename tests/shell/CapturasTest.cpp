/*
 * Brings the logon, the administration windows and the main window to a chosen state and hands
 * each to Capturas::guardar. The administration tests share a fixture that loads the demo data and
 * makes the demo cashier the current user. The values a caller would pass, such as the chosen
 * company or the user's id, are set on the window before it is shown or captured.
 */
#include "ShellFixture.h"

#include "Capturas.h"
#include "CUsuariosCtrl.h"
#include "DatosDemo.h"
#include "FrmConfirmPasword.h"
#include "MsgBox.h"
#include "VariablesGlobales.h"
#include "frmAnadirEmpresa.h"
#include "frmEmpresas.h"
#include "frmLogon.h"
#include "frmMantUsuarios.h"
#include "frmUsuarios.h"
#include "frmZVIFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Each window of the logon and the administration, filled with the demo
// installation's data; `./dev capturas` keeps the pictures.
class CapturaShell : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The demo data must be loaded before the next line, which looks up the cashier's id in
        // it.
        Capturas::cargarDatosDemo();
        glngIdUsuario = CUsuariosCtrl().getIdUsuario(DatosDemo::cajero());
    }
};

TEST_F(CapturaShell, Logon)
{
    frmLogon w;
    w.Cargar();
    ASSERT_FALSE(gblnSalir);
    auto* cbo = w.findChild<QComboBox*>(QStringLiteral("cboUsuario"));
    cbo->setCurrentIndex(cbo->findText(DatosDemo::cajero()));
    w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Cajero2026"));
    Capturas::guardar(&w, QStringLiteral("frmLogon"));
}

// The wait after three wrong passwords, in its last second.
TEST_F(CapturaShell, LogonEspera)
{
    frmLogon w;
    w.Cargar();
    ASSERT_FALSE(gblnSalir);
    w.show();
    auto* cbo = w.findChild<QComboBox*>(QStringLiteral("cboUsuario"));
    cbo->setCurrentIndex(cbo->findText(DatosDemo::cajero()));
    for (int vez = 0; vez < 3; ++vez) {
        // Queued before the click, because the box that a wrong password raises is answered while
        // the click is still being handled.
        MsgBox::nextAnswer(vb::vbOK);
        w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("mala"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
    }
    // Restarting the wait with 900 ms puts it in its last second at once, with no need to sit
    // through the rest.
    w.tmrEsperaLogon()->start(900);
    // The countdown's tick is sent by hand so that the label is brought up to date with the
    // shortened wait before the picture is taken.
    QMetaObject::invokeMethod(w.findChild<QTimer*>(QStringLiteral("tmrCuentaEspera")), "timeout");
    ASSERT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblEspera"))->isVisible());
    Capturas::guardar(&w, QStringLiteral("frmLogon_espera"));
}

TEST_F(CapturaShell, ConfirmarPassword)
{
    FrmConfirmPasword w;
    w.exigirNueva();
    w.txtUsuario->setText(QStringLiteral("ADMIN"));
    w.txtPassword->setText(QStringLiteral("Nueva2026"));
    Capturas::guardar(&w, QStringLiteral("FrmConfirmPasword"));
}

TEST_F(CapturaShell, Empresas)
{
    // The longest name the users-and-companies file gives a company.
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES (?, ?)"),
                          {QStringLiteral("B99999999"), QStringLiteral("MONTAJES Y CONSTRUCCIONES WAGM")});
    frmEmpresas w;
    w.mlngIdAdministrador = 1;
    Capturas::guardar(&w, QStringLiteral("frmEmpresas"));
}

TEST_F(CapturaShell, AnadirEmpresa)
{
    frmAñadirEmpresa w;
    // The reason and the company's id go in before show(), and the form then fills in the name by
    // itself: the check at the end finds text that the test never typed.
    w.strMotivo = QStringLiteral("MODIFICACION");
    w.strCIF = DatosDemo::empresa();
    w.show();
    Capturas::guardar(&w, QStringLiteral("frmAnadirEmpresa"));
    EXPECT_FALSE(w.findChild<QLineEdit*>(QStringLiteral("txtNombre"))->text().isEmpty());
}

TEST_F(CapturaShell, Usuarios)
{
    frmUsuarios w;
    w.strEmpresaElegida = DatosDemo::empresa();
    w.strDescEmpresaElegida = QStringLiteral("Suministros Tesselanda, S.L.");
    Capturas::guardar(&w, QStringLiteral("frmUsuarios"));
}

TEST_F(CapturaShell, MantUsuarios)
{
    frmMantUsuarios w;
    w.mlngUsuario = glngIdUsuario;
    // Set together with the user's id before show(); the cashier's name checked below comes from
    // that load.
    w.mblnCargar = true;
    w.show();
    Capturas::guardar(&w, QStringLiteral("frmMantUsuarios"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("txtUsuario"))->text(), DatosDemo::cajero());
}

// The main window with the first document of the bag: its front in the
// image area below the grid, the side toggle at its corner.
class CapturaPrincipal : public frmZVIFixture {};

TEST_F(CapturaPrincipal, ImagenDocumento)
{
    todosLosComandos();
    frmZVI& v = cargar();
    v.resize(1280, 800);
    v.show();
    // An image that failed to load would leave the area blank and still give a picture, so this is
    // checked before the capture.
    EXPECT_FALSE(v.findChild<QLabel*>(QStringLiteral("Painting1"))->pixmap().isNull());
    Capturas::guardar(&v, QStringLiteral("frmZVI_imagen_documento"));
}

/*
 * Follows the logon window from the user and password step through the company step to the main
 * window, and along the ways out by the exit question and by inactivity. The fixture loads the
 * window, finds its controls by name and types a logon. The outcome is read from globals such as
 * gstrIdOrdenante, from the registry values that remember user and company, and from the test
 * database, so a test prepares these before it calls cargar. Further windows are driven by
 * handlers set with Ventanas::alAbrir ahead of the click that opens them. Tests that end the run
 * open the database again to show that the compacted file is usable.
 */
#include "LogonFixture.h"

#include "CUsuariosCtrl.h"
#include "CodificarPassword.h"
#include "Configuracion.h"
#include "EsperaLogon.h"
#include "FrmConfirmPasword.h"
#include "PasswordHash.h"
#include "SalidaPrograma.h"
#include "ControlInactividad.h"
#include "FrmCerrarApp.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"
#include "VentanaPrincipal.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "frmEmpresas.h"
#include "MantenimientoBD.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Used for a wrong password and also when the administrator cancels the replacement of the default
// one. A user who is not active gets kInactivo, under the same title.
const QString kRechazo = QStringLiteral("Usuario ó Password incorrectos.\r\nNo se puede iniciar la sesión.");
const QString kInactivo = QStringLiteral("El usuario no está Activo\r\nNo se puede iniciar la sesión.");
const QString kTituloRechazo = QStringLiteral("Usuario/password incorrectos");

} // namespace

// Adds nothing to LogonFixture; it gives these tests their suite name.
class Logon : public LogonFixture {
protected:
};

TEST_F(Logon, LoadsTheUserListTranslatedAndStartsAtTheRemememberedUser)
{
    // Written before cargar, because the window picks the remembered user while it loads.
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                   QStringLiteral("Usuario"), kCodUsuario);
    auto w = cargar();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Acceso a Talvenor v.1.1.4"));
    auto* cbo = hijo<QComboBox>(*w, "cboUsuario");
    EXPECT_EQ(cbo->count(), 2);
    EXPECT_EQ(cbo->currentText(), kCodUsuario);
    EXPECT_EQ(hijo<QPushButton>(*w, "cmdAceptar")->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(hijo<QLabel>(*w, "Label2")->text(), QStringLiteral("Password:"));
    // Administration stays off until a user with the right to it has logged on.
    EXPECT_FALSE(hijo<QPushButton>(*w, "cmdAdministrar")->isEnabled());
    EXPECT_FALSE(hijo<QPushButton>(*w, "cmdImportar")->isEnabled()) << "no import is installed";
    EXPECT_FALSE(pasoEmpresa(*w));
    EXPECT_EQ(gstrFormatoFecha, QStringLiteral("dd/mm/yyyy"));

    // Choosing another user empties the password box.
    hijo<QLineEdit>(*w, "txtPassword")->setText(QStringLiteral("algo"));
    // Takes whichever of the two entries is not current, so the selection really changes and the
    // signal is sent.
    cbo->setCurrentIndex(cbo->currentIndex() == 0 ? 1 : 0);
    EXPECT_EQ(hijo<QLineEdit>(*w, "txtPassword")->text(), QString());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Logon, RefusalsKeepTheTextsAndAfterThreeInARowTheNextTryWaitsLonger)
{
    auto w = cargar();
    auto* aceptar = hijo<QPushButton>(*w, "cmdAceptar");
    QTimer* espera = w->tmrEsperaLogon();
    // One entry for each failed try in a row: the first two cost no wait, and the third and fourth
    // wait as long as EsperaLogon gives for 3 and 4 failures.
    const int esperas[] = {0, 0, EsperaLogon::espera(3), EsperaLogon::espera(4)};
    int vez = 0;
    for (const int ms : esperas) {
        SCOPED_TRACE(vez++);
        MsgBox::nextAnswer(vb::vbOK);
        entrar(*w, kCodUsuario, QStringLiteral("mala"));
        EXPECT_EQ(ultimo().text, kRechazo);
        EXPECT_EQ(ultimo().title, kTituloRechazo);
        EXPECT_EQ(ultimo().icon, vb::vbInformation);
        EXPECT_EQ(hijo<QLineEdit>(*w, "txtPassword")->text(), QStringLiteral("mala")) << "left as typed";
        EXPECT_FALSE(pasoEmpresa(*w));
        if (ms == 0) {
            EXPECT_FALSE(espera->isActive());
            EXPECT_TRUE(aceptar->isEnabled());
            continue;
        }
        EXPECT_TRUE(espera->isActive());
        EXPECT_EQ(espera->interval(), ms);
        EXPECT_FALSE(aceptar->isEnabled());
        // Enter while waiting tries nothing and shows nothing.
        const auto antes = shown().size();
        // Enter in the password box is a second way to try a logon, so disabling the button is not
        // enough to make the user wait.
        QTest::keyClick(hijo<QLineEdit>(*w, "txtPassword"), Qt::Key_Return);
        EXPECT_EQ(shown().size(), antes);
        // Sends the timeout signal at once in place of waiting. Sending it by hand does not stop
        // the timer, so the check below shows that the window stops it itself.
        QMetaObject::invokeMethod(espera, "timeout");
        EXPECT_FALSE(espera->isActive());
        EXPECT_TRUE(aceptar->isEnabled());
    }
    // The space never presses a button; Enter in the user list accepts.
    hijo<QLineEdit>(*w, "txtPassword")->setText(kPassword);
    // The right password is already in the box, so a space that pressed the button would bring up
    // the company step.
    QTest::keyClick(aceptar, Qt::Key_Space);
    EXPECT_FALSE(pasoEmpresa(*w));
    auto* cbo = hijo<QComboBox>(*w, "cboUsuario");
    cbo->setFocus();
    // Enter in the user list counts as accepting. After four failures and with the wait over, the
    // right password has to work as usual.
    QTest::keyClick(cbo, Qt::Key_Return);
    EXPECT_TRUE(pasoEmpresa(*w)) << "the right password still opens";
}

TEST_F(Logon, AnInactiveUserIsRefusedEvenWithTheRightPassword)
{
    // The user is still offered in the list, since entrar can select him. With the right password
    // typed, only the check of Activo can refuse him.
    gobjConexion->Execute(QStringLiteral("UPDATE Usuarios SET Activo = 0 WHERE IdUsuario = ?"), {kIdUsuario});
    auto w = cargar();
    MsgBox::nextAnswer(vb::vbOK);
    entrar(*w, kCodUsuario, kPassword);
    EXPECT_EQ(ultimo().text, kInactivo);
    EXPECT_EQ(ultimo().title, kTituloRechazo);
    EXPECT_FALSE(pasoEmpresa(*w));
}

TEST_F(Logon, TheDefaultPasswordMustBeReplacedBeforeTheAdministratorGoesOn)
{
    auto w = cargar();
    const QString admin = Tools::strUsuarioAdministrador();
    // The default password leads no further than the window that replaces it. The test logs on
    // with it twice: first cancelling that window, then giving a new password there.
    const QString porDefecto = Tools::strPasswordAdministrador();

    // Cancelled: refused, nothing stored.
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtUsuario"))->text(), admin);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Confirmar Password"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdCancelar")), Qt::LeftButton);
        return d.result();
    });
    MsgBox::nextAnswer(vb::vbOK);
    // Cancelling leaves the default password stored, which is why the second logon below can use
    // it again and meets the same window.
    entrar(*w, admin, porDefecto);
    EXPECT_EQ(ultimo().text, kRechazo);

    // Two different texts are refused inside the window, then a new password
    // is stored and the administrator goes to the company administration.
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [&](QDialog& d) {
        auto* pw = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        auto* conf = d.findChild<QLineEdit*>(QStringLiteral("txtConfirmar"));
        pw->setText(QStringLiteral("Nueva2026"));
        conf->setText(QStringLiteral("Otra2026"));
        // Answers the box that the next click opens from inside this handler, so it has to be set
        // here and not before the logon.
        MsgBox::nextAnswer(vb::vbOK);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
        EXPECT_EQ(ultimo().text, QStringLiteral("Compruebe que la contraseña introducida sea correcta."));
        EXPECT_EQ(ultimo().title, QStringLiteral("Mantenimiento de Usuarios."));
        EXPECT_TRUE(d.isVisible());
        // Only the second box is corrected. Both now hold Nueva2026, and Enter in the confirmation
        // box accepts the window.
        conf->setText(QStringLiteral("Nueva2026"));
        QTest::keyClick(conf, Qt::Key_Return);
        return d.result();
    });
    qint32 administrador = -1;
    Ventanas::alAbrir(QStringLiteral("frmEmpresas"), [&](QDialog& d) {
        // The id is copied out while the window is open; the value -1 set above would remain if
        // the handler never ran.
        administrador = static_cast<frmEmpresas&>(d).mlngIdAdministrador;
        d.reject();
        return d.result();
    });
    // Still the default password, because the new one is typed in the confirmation window.
    entrar(*w, admin, porDefecto);
    EXPECT_EQ(administrador, CUsuariosCtrl().getIdUsuario(admin));
    EXPECT_FALSE(pasoEmpresa(*w)) << "the administrator never reaches the company step";
    EXPECT_EQ(hijo<QComboBox>(*w, "cboUsuario")->currentIndex(), 0) << "the list is reloaded";
    EXPECT_TRUE(hijo<QLineEdit>(*w, "txtPassword")->text().isEmpty());
    // A logon made straight against the users' data shows that the new password was stored and
    // that it no longer asks to be replaced.
    EXPECT_EQ(CUsuariosCtrl().Logon(admin, QStringLiteral("Nueva2026")), CUsuariosCtrl::ResultadoLogon::Aceptado);
}

TEST_F(Logon, ALegacyValueThatLostCharactersIsConfirmedAndStoredAsAHash)
{
    const QString viejo = QStringLiteral("Abc9!");
    // Puts a value in the old coding into the user's row, so that logging on with viejo has to
    // pass through the confirmation window.
    gobjConexion->Execute(
        QStringLiteral("UPDATE Usuarios SET Pasword = ? WHERE IdUsuario = ?"),
        {Tools::strCodificarPasswordAnt(viejo, Tools::strPasswordAdministrador()), kIdUsuario});
    auto w = cargar();
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtUsuario"))->text(), kCodUsuario);
        // Spaces surround the first text and not the second. The window accepts the pair, so
        // spaces at the ends do not count in the comparison.
        d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral(" Distinta1 "));
        d.findChild<QLineEdit*>(QStringLiteral("txtConfirmar"))->setText(QStringLiteral("Distinta1"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
        return d.result();
    });
    entrar(*w, kCodUsuario, viejo);
    EXPECT_TRUE(pasoEmpresa(*w)) << "the password given in the window logs on";
    const QVariant guardado = valor(QStringLiteral("SELECT Pasword AS v FROM Usuarios WHERE IdUsuario = ?"), {kIdUsuario});
    // The old coded value must be gone from the column, with a hash in its place.
    EXPECT_TRUE(PasswordHash::isHash(guardado.toString()));
    // The confirmation window is the only thing shown, so the logon went on without a refusal.
    EXPECT_TRUE(shown().size() == 1 && shown().first().kind == MsgBox::Kind::Window);
}

TEST_F(Logon, AClerkChoosesOneOfHisCompaniesByIdAndReachesTheRunWindow)
{
    // B02 is linked to the user below and B03 is not. With the company he already has, the list
    // must hold two, and AJENA must not be among them.
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B02', 'OTRA EMPRESA')"));
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B03', 'AJENA')"));
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B02', ?)"),
                          {kIdUsuario});
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                   QStringLiteral("Empresa"), QStringLiteral("OTRA EMPRESA"));
    // Company and user are cleared so that the values checked later can only come from this logon.
    gstrIdOrdenante.clear();
    glngIdUsuario = 0;
    auto w = cargar();
    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    EXPECT_EQ(hijo<QLabel>(*w, "lblUsuario")->text(), QStringLiteral("PRUEBA - Usuario de prueba"));
    auto* cbo = hijo<QComboBox>(*w, "cboEmpresa");
    ASSERT_EQ(cbo->count(), 2) << "only his companies";
    EXPECT_EQ(cbo->currentText(), QStringLiteral("OTRA EMPRESA")) << "the remembered company";
    EXPECT_TRUE(hijo<QPushButton>(*w, "cmdAdministrar")->isEnabled()) << "rights 0001";
    EXPECT_TRUE(hijo<QPushButton>(*w, "cmdAceptar")->isHidden());
    EXPECT_EQ(glngIdUsuario, kIdUsuario);

    // Picks the company that was not remembered, so the Empresa value has to change from OTRA
    // EMPRESA to the chosen name.
    cbo->setCurrentIndex(cbo->findText(kNombreOrdenante));
    QTest::mouseClick(hijo<QPushButton>(*w, "CmdAceptarEmpresa"), Qt::LeftButton);
    EXPECT_EQ(gstrIdOrdenante, kIdOrdenante);
    EXPECT_EQ(gstrIdRemesaSR, kIdRemesaSR);
    EXPECT_EQ(registro("Usuario"), kCodUsuario);
    EXPECT_EQ(registro("Empresa"), kNombreOrdenante);
    EXPECT_FALSE(w->isVisible());
    // The logon window has hidden itself and the main window has taken its place, with the company
    // and the user's name in the title.
    QWidget* principal = ventana("frmZVI");
    ASSERT_NE(principal, nullptr) << "the main window of the chosen company";
    EXPECT_TRUE(principal->isVisible());
    EXPECT_EQ(principal->windowTitle(),
              QStringLiteral("Talvenor - ") + kNombreOrdenante + QStringLiteral(" - Usuario de prueba"));
    EXPECT_TRUE(shown().isEmpty());
}

// The company he chose last is his company, whatever it is called by the
// next logon; a value kept by an earlier build, a name only, still finds it.
TEST_F(Logon, TheNextLogonOffersTheCompanyChosenLastAlsoWhenItWasRenamed)
{
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B02', 'ZAFIRO')"));
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B02', ?)"),
                          {kIdUsuario});
    // Runs one logon and returns the company the list offered by itself. A name in elegida is then
    // chosen and accepted; an empty one leaves the window without a choice, so nothing new is
    // remembered. The checks use EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    const auto entrarEnEmpresa = [&](const QString& elegida) {
        gstrIdOrdenante.clear();
        auto w = cargar();
        entrar(*w, kCodUsuario, kPassword);
        EXPECT_TRUE(pasoEmpresa(*w));
        auto* cbo = hijo<QComboBox>(*w, "cboEmpresa");
        const QString ofrecida = cbo->currentText();
        if (!elegida.isEmpty()) {
            cbo->setCurrentIndex(cbo->findText(elegida));
            QTest::mouseClick(hijo<QPushButton>(*w, "CmdAceptarEmpresa"), Qt::LeftButton);
        }
        return ofrecida;
    };
    entrarEnEmpresa(QStringLiteral("ZAFIRO"));
    EXPECT_EQ(gstrIdOrdenante, QStringLiteral("B02"));
    EXPECT_EQ(registro("Empresa"), QStringLiteral("ZAFIRO")) << "the name, as before";
    // The users-and-companies file renames it; it still sorts after the other.
    gobjConexion->Execute(QStringLiteral("UPDATE Ordenantes SET Nombre = 'VIÑEDOS' WHERE Idordenante = 'B02'"));
    // The Empresa value still says ZAFIRO, a name no company has now, so VIÑEDOS can only be found
    // by the id. As it sorts last, it cannot be offered just for being first in the list either.
    EXPECT_EQ(entrarEnEmpresa({}), QStringLiteral("VIÑEDOS"));
    // Only a name, as an earlier build kept it.
    gobjConexion->Execute(QStringLiteral("UPDATE Ordenantes SET Nombre = 'ZAFIRO' WHERE Idordenante = 'B02'"));
    // With the id removed, the name in Empresa is all that is left, and it has to be enough to
    // find the company.
    ClassRegistry().DeleteSubKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                 QStringLiteral("IdEmpresa"));
    EXPECT_EQ(entrarEnEmpresa({}), QStringLiteral("ZAFIRO"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Logon, EachEnterRunsOnlyTheStepOnScreenForAClerkWithTwoCompanies)
{
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B02', 'OTRA EMPRESA')"));
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B02', ?)"),
                          {kIdUsuario});
    // Cleared so that an empty value after the first Enter shows that no company was opened.
    gstrIdOrdenante.clear();
    auto w = cargar();
    auto* cbo = hijo<QComboBox>(*w, "cboUsuario");
    cbo->setCurrentIndex(cbo->findText(kCodUsuario));
    auto* pw = hijo<QLineEdit>(*w, "txtPassword");
    // As on a desktop: the window active, so the focus leaves a box hidden under it.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    pw->setFocus();
    // Typed key by key instead of calling entrar, which clicks the button, so that Enter takes the
    // path it has on a keyboard.
    QTest::keyClicks(pw, kPassword);
    QTest::keyClick(pw, Qt::Key_Return);
    // The first Enter moves from the password to the companies. The same key press must not go on
    // to accept the company step it has just brought up.
    ASSERT_TRUE(pasoEmpresa(*w)) << "the company step waits for a choice";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ventana("frmZVI"), nullptr);
    EXPECT_TRUE(gstrIdOrdenante.isEmpty());

    // The second Enter, in the company list, opens the chosen company.
    auto* empresas = hijo<QComboBox>(*w, "cboEmpresa");
    ASSERT_EQ(empresas->count(), 2);
    // Choosing the company by its text makes the result certain whatever entry the list started
    // on.
    empresas->setCurrentIndex(empresas->findText(QStringLiteral("OTRA EMPRESA")));
    empresas->setFocus();
    QTest::keyClick(empresas, Qt::Key_Return);
    EXPECT_EQ(gstrIdOrdenante, QStringLiteral("B02"));
    EXPECT_NE(ventana("frmZVI"), nullptr);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Logon, CancelInTheCompanyStepGoesBackAndAdministrarPassesTheUser)
{
    auto w = cargar();
    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    // Starts as -1 so that the check below fails if the window never opened.
    qint32 administrador = -1;
    Ventanas::alAbrir(QStringLiteral("frmEmpresas"), [&](QDialog& d) {
        administrador = static_cast<frmEmpresas&>(d).mlngIdAdministrador;
        d.reject();
        return d.result();
    });
    QTest::mouseClick(hijo<QPushButton>(*w, "cmdAdministrar"), Qt::LeftButton);
    EXPECT_EQ(administrador, kIdUsuario);
    // Coming back from the administration leaves the user in the company step with his company
    // still selected.
    EXPECT_EQ(hijo<QComboBox>(*w, "cboEmpresa")->currentText(), kNombreOrdenante);

    // In this step the button goes back to the password, with administration off and the password
    // box empty. In the first step the same button asks whether to leave the program.
    QTest::mouseClick(hijo<QPushButton>(*w, "cmdCancelar"), Qt::LeftButton);
    EXPECT_FALSE(pasoEmpresa(*w));
    EXPECT_FALSE(hijo<QPushButton>(*w, "cmdAceptar")->isHidden());
    EXPECT_FALSE(hijo<QPushButton>(*w, "cmdAdministrar")->isEnabled());
    EXPECT_TRUE(hijo<QLineEdit>(*w, "txtPassword")->text().isEmpty());
    // The one entry is the companies window, so going back asked no exit question.
    EXPECT_TRUE(shown().size() == 1);
}

TEST_F(Logon, TheExitQuestionClosesAndCompactsTheDatabaseOnlyOnYes)
{
    auto w = cargar();
    MsgBox::nextAnswer(vb::vbNo);
    QTest::mouseClick(hijo<QPushButton>(*w, "cmdCancelar"), Qt::LeftButton);
    EXPECT_EQ(ultimo().text, QStringLiteral("¿Desea salir de la Aplicación?"));
    EXPECT_EQ(ultimo().title, QStringLiteral("Talvenor"));
    EXPECT_EQ(ultimo().icon, vb::vbQuestion);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(SalidaPrograma::pedida());

    MsgBox::nextAnswer(vb::vbYes);
    // Esc has to lead to the same question as the Cancel button clicked before.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(SalidaPrograma::pedida(), 0);
    EXPECT_FALSE(gdbDatos) << "closed";
    ASSERT_TRUE(QFile::exists(rutaBD)) << "compacted under its own name";
    // The exit closed the connection, so it is opened again to count the users: both must have
    // survived the compaction.
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) AS v FROM Usuarios")).toInt(), 2);
}

TEST_F(Logon, TheExitCompactionShowsTheBusyPointerUntilItEnds)
{
    auto w = cargar();
    QList<bool> ocupado;
    // Called at the steps of the maintenance, this notes whether the wait pointer is on at that
    // moment. Looking only after the exit would miss it, because by then the pointer is back to
    // normal.
    MantenimientoBD::fijarObservador([&](MantenimientoBD::Paso) {
        // overrideCursor returns null when no pointer is set over the normal one, hence the test
        // before its shape is read.
        const QCursor* c = QGuiApplication::overrideCursor();
        ocupado << (c && c->shape() == Qt::WaitCursor);
    });
    MsgBox::nextAnswer(vb::vbYes);
    w->activateWindow();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    // The observer writes into a list local to this test, so it is taken off before that list
    // goes.
    MantenimientoBD::fijarObservador({});
    // An empty list contains no false either, so without this check the next one would pass with
    // no compaction at all.
    ASSERT_FALSE(ocupado.isEmpty()) << "the exit compacted";
    EXPECT_FALSE(ocupado.contains(false));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the normal pointer again";
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
}

TEST_F(Logon, LeftIdleTheLogonCountsDownAndEndsTheRunLikeAnExit)
{
    auto w = cargar();
    ControlInactividad* control = w->inactividad();
    ASSERT_NE(control, nullptr);
    glngMinutosInactividad = 1; // as the configuration window sets it
    // The window was loaded before the limit changed, so its control has to be told; with a limit
    // above 0 this leaves the timer running.
    control->cambiarLimite(1);
    EXPECT_TRUE(control->TmrInactividad()->isActive());
    EXPECT_EQ(control->TmrInactividad()->parent(), w.get());

    // A cancelled countdown leaves the logon open and counting again.
    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [](QDialog& d) {
        static_cast<FrmCerrarApp&>(d).cmdCancelar_Click();
        return d.result();
    });
    // With a limit of 1 a single idle tick opens the countdown, and cancelling sets the count back
    // to 0, so the tick further down opens a new one.
    control->TmrInactividad_Timer();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(SalidaPrograma::pedida());

    // A countdown that runs out closes and compacts the database and ends the run.
    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [](QDialog& d) {
        auto& cuenta = static_cast<FrmCerrarApp&>(d);
        // Thirty ticks run the countdown out; the window closes at the last one.
        for (int i = 0; i < 30 && d.isVisible(); ++i)
            cuenta.TmrFin_Timer();
        return d.result();
    });
    control->TmrInactividad_Timer();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(SalidaPrograma::pedida(), 0);
    EXPECT_FALSE(gdbDatos) << "closed";
    // The ended logon must leave no timer running that could count towards another countdown.
    EXPECT_FALSE(control->TmrInactividad()->isActive());
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD)) << "compacted under its own name";
}

/*
 * Drives the logon window with simulated mouse and key events and checks what the user meets at
 * each step: the user and password step, the company step, the forced new password, the wait after
 * refusals and the opening of the main window. A test usually takes a window from cargar(), gets
 * past the password with entrar() or with single keys, and asks pasoEmpresa() which step is
 * showing. Dialogs and message boxes open in the middle of such a call, so their handlers
 * (Ventanas::alAbrir) and answers (MsgBox::nextAnswer) are set up beforehand. Registry values and
 * the import function likewise have to be in place before the window loads. LogonTeclas adds
 * helpers that send keys to whichever widget has the focus.
 */
#include "LogonFixture.h"

#include "CUsuariosCtrl.h"
#include "Configuracion.h"
#include "ControlInactividad.h"
#include "EsperaLogon.h"
#include "FrmConfirmPasword.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "VentanaPrincipal.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "frmZVI.h"
#include "modCapturar.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

/// The logon window as a clerk and an administrator meet it: keys, waits,
/// the forced new password and the hand-over to the main window.
class LogonUso : public LogonFixture {
protected:
    // The mouse capture is asked about and ended through modCapturar without any window object, so
    // it can outlast the windows of a test. Ending it here also covers a test that stopped early
    // at an ASSERT.
    void TearDown() override
    {
        LogonFixture::TearDown();
        const qint32 uno = 1;
        modCapturar::FinalizarCaptura(nullptr, uno);
    }
    static QStringList entradas(QComboBox* cbo)
    {
        QStringList l;
        for (int i = 0; i < cbo->count(); ++i)
            l << cbo->itemText(i);
        return l;
    }
    // Stores the minutes as text under InactivityTimer. Call it before cargar(): the test expects
    // "3" to have become glngMinutosInactividad == 3 once the window is loaded.
    static void inactividad(const char* minutos)
    {
        ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("InactivityTimer"), QString::fromLatin1(minutos));
    }
    /// A mouse move over `w`; true when it set the idle count back to 0.
    static bool movimientoCuenta(QWidget* w)
    {
        // Both globals start at the opposite of what is expected, 2 and false, so a true result
        // has to come from the handling of this one event and not from an earlier one.
        glngContadorInactividad = 2;
        gblnActividad = false;
        QMouseEvent mover(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move before it returns, so the globals can be read on the next
        // line without running the event loop.
        QApplication::sendEvent(w, &mover);
        return glngContadorInactividad == 0 && gblnActividad;
    }
};

} // namespace

TEST_F(LogonUso, TheMouseStillCountsInTheMainWindowAfterTheLogonHandsOver)
{
    inactividad("3");
    auto w = cargar();
    ASSERT_EQ(glngMinutosInactividad, 3);
    EXPECT_TRUE(modCapturar::CapturaActiva());
    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    QTest::mouseClick(hijo<QPushButton>(*w, "CmdAceptarEmpresa"), Qt::LeftButton);
    QWidget* principal = ventana("frmZVI");
    ASSERT_NE(principal, nullptr);
    EXPECT_FALSE(w->isVisible()) << "the logon has gone";
    EXPECT_TRUE(modCapturar::CapturaActiva()) << "the main window keeps the watch";
    EXPECT_TRUE(movimientoCuenta(principal));

    // A change of company: the main window goes, the company step comes and
    // goes, and the new main window still counts the mouse.
    Ventanas::alAbrir(QStringLiteral("frmLogon"), [](QDialog& d) {
        // Runs while CambioEmpresa has the company step open, which is the one moment when neither
        // the old nor the new main window could account for an active capture.
        EXPECT_TRUE(modCapturar::CapturaActiva()) << "the company step holds the watch";
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("CmdAceptarEmpresa")), Qt::LeftButton);
        return d.result();
    });
    frmLogon::CambioEmpresa(principal, kCodUsuario);
    // Objects released with deleteLater() live on until their DeferredDelete event is handled, and
    // no event loop runs here to do it. Without this flush the lookup by name below could still
    // find the old main window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* nueva = ventana("frmZVI");
    ASSERT_NE(nueva, nullptr);
    EXPECT_TRUE(modCapturar::CapturaActiva());
    EXPECT_TRUE(movimientoCuenta(nueva));
    // The single entry is of kind Window, the company step opened above. A message box put before
    // the user along the way would make the list longer.
    EXPECT_TRUE(shown().size() == 1 && shown().first().kind == MsgBox::Kind::Window);
}

TEST_F(LogonUso, EnterAcceptsTheCompanyStepFromTheListOrFromAceptar)
{
    // The two rounds reach the same button by different ways: Enter on the button clicks it
    // directly, while Enter in the list has to travel up to the dialog, which clicks its default
    // button. That is why isDefault() is checked as well.
    for (const char* foco : {"cboEmpresa", "CmdAceptarEmpresa"}) {
        SCOPED_TRACE(foco);
        auto w = cargar();
        entrar(*w, kCodUsuario, kPassword);
        ASSERT_TRUE(pasoEmpresa(*w));
        auto* aceptar = hijo<QPushButton>(*w, "CmdAceptarEmpresa");
        EXPECT_TRUE(aceptar->isDefault());
        QWidget* f = hijo<QWidget>(*w, foco);
        f->setFocus();
        QTest::keyClick(f, Qt::Key_Return);
        QWidget* principal = ventana("frmZVI");
        ASSERT_NE(principal, nullptr) << "Enter got in";
        EXPECT_EQ(gstrIdOrdenante, kIdOrdenante);
        // Each round opens its own main window and finds it by name, so this one must be gone
        // before the next round or the old window could pass for the new one.
        delete principal;
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(LogonUso, AForcedNewPasswordIsAskedForAsSuchAndEachRefusalSaysWhy)
{
    auto w = cargar();
    const QString admin = Tools::strUsuarioAdministrador();
    const QString porDefecto = Tools::strPasswordAdministrador();
    QStringList textos;
    // The handler captures the local variables by reference, which holds because it runs inside
    // the entrar() call further down, while they are still alive.
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(), LoadResString(11396));
        EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("Label1"))->text().contains(QStringLiteral("de nuevo")));
        auto* pw = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        auto* conf = d.findChild<QLineEdit*>(QStringLiteral("txtConfirmar"));
        // Two refusals with different reasons: the default password itself gives text 11398, two
        // blanks give 11397. The texts are collected in this order and compared as a list after
        // the logon.
        for (const QString& t : {porDefecto, QStringLiteral("  ")}) {
            pw->setText(t);
            conf->setText(t);
            MsgBox::nextAnswer(vb::vbOK);
            QTest::keyClick(conf, Qt::Key_Return);
            textos << MsgBox::shown().last().text;
            // A refusal must leave the dialog open, otherwise the next password in the loop would
            // be typed into a closed window.
            EXPECT_TRUE(d.isVisible());
        }
        pw->setText(QStringLiteral("Nueva2026"));
        conf->setText(QStringLiteral("Nueva2026"));
        QTest::keyClick(conf, Qt::Key_Return);
        return d.result();
    });
    // Turns down frmEmpresas when the administrator's logon goes on to it, so that entrar() can
    // return to the test.
    Ventanas::alAbrir(QStringLiteral("frmEmpresas"), [](QDialog& d) {
        d.reject();
        return d.result();
    });
    entrar(*w, admin, porDefecto);
    EXPECT_EQ(textos, (QStringList{LoadResString(11398), LoadResString(11397)}));
    // Logs on through a separate CUsuariosCtrl, which shows that the new password was stored and
    // not merely accepted by the dialog.
    EXPECT_EQ(CUsuariosCtrl().Logon(admin, QStringLiteral("Nueva2026")), CUsuariosCtrl::ResultadoLogon::Aceptado);
}

TEST_F(LogonUso, TheWaitAfterTheThirdRefusalIsShownWithItsSeconds)
{
    auto w = cargar();
    auto* espera = hijo<QLabel>(*w, "lblEspera");
    for (int vez = 1; vez <= 3; ++vez) {
        MsgBox::nextAnswer(vb::vbOK);
        entrar(*w, kCodUsuario, QStringLiteral("mala"));
        // The notice stays hidden after the first and second refusals and appears with the third.
        EXPECT_EQ(espera->isVisible(), vez == 3) << vez;
    }
    // espera() gives milliseconds and the notice speaks of seconds, hence the division by 1000.
    const int segundos = EsperaLogon::espera(3) / 1000;
    EXPECT_EQ(espera->text(), LoadResString(11395).arg(segundos));
    EXPECT_TRUE(espera->text().contains(QString::number(segundos)));
    EXPECT_FALSE(hijo<QPushButton>(*w, "cmdAceptar")->isEnabled());
    // Fires the timer's signal by name, so the wait ends at once and the test doesn't have to sit
    // through it. QTimer::timeout is a private signal and can't be emitted directly from here.
    QMetaObject::invokeMethod(w->tmrEsperaLogon(), "timeout");
    EXPECT_FALSE(espera->isVisible());
    EXPECT_TRUE(hijo<QPushButton>(*w, "cmdAceptar")->isEnabled());
}

TEST_F(LogonUso, TheWaitIsShownWholeAndTheWindowTakesBackItsSizeAfterIt)
{
    // Reference height of the header in the company step, taken from a window that never had to
    // wait. The inner block destroys that window before the one under test is loaded.
    int alturaCabecera = 0;
    {
        auto sinEspera = cargar();
        entrar(*sinEspera, kCodUsuario, kPassword);
        ASSERT_TRUE(pasoEmpresa(*sinEspera));
        QApplication::processEvents();
        alturaCabecera = hijo<QLabel>(*sinEspera, "Picture1")->height();
    }
    auto w = cargar();
    auto* espera = hijo<QLabel>(*w, "lblEspera");
    auto* cabecera = hijo<QLabel>(*w, "Picture1");
    // Taken before the first refusal, while the notice is still hidden; the window has to grow
    // beyond this size and later come back to exactly it.
    const QSize antes = w->size();
    for (int vez = 1; vez <= 3; ++vez) {
        MsgBox::nextAnswer(vb::vbOK);
        entrar(*w, kCodUsuario, QStringLiteral("mala"));
    }
    ASSERT_TRUE(espera->isVisible());
    // The countdown reaches its last second.
    w->tmrEsperaLogon()->start(900);
    // Triggers one tick of the countdown with at most 900 ms left on the wait timer. What remains
    // must be shown as 1 second, not 0, and in the singular.
    QMetaObject::invokeMethod(w->findChild<QTimer*>(QStringLiteral("tmrCuentaEspera")), "timeout");
    EXPECT_EQ(espera->text(), EsperaLogon::aviso(900));
    EXPECT_TRUE(espera->text().endsWith(QStringLiteral(" 1 segundo."))) << espera->text().toStdString();
    // Layout changes are applied when events are processed, so the geometry below would be out of
    // date without this call.
    QApplication::processEvents();
    // heightForWidth() is the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last line.
    EXPECT_GE(espera->height(), espera->heightForWidth(espera->width())) << "the notice is cut";
    EXPECT_TRUE(espera->parentWidget()->contentsRect().contains(espera->geometry()));
    EXPECT_GT(w->height(), antes.height());

    QMetaObject::invokeMethod(w->tmrEsperaLogon(), "timeout");
    // The size is compared twice, right after the wait ends and again once pending events have
    // run, because a late layout pass could still resize the window.
    EXPECT_EQ(w->size(), antes) << "back to its size once the wait is over";
    QApplication::processEvents();
    EXPECT_EQ(w->size(), antes);
    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    QApplication::processEvents();
    EXPECT_EQ(cabecera->height(), alturaCabecera) << "the company step as without a wait";
}

TEST_F(LogonUso, TheListsAreSortedAndAUserWithoutCompaniesIsToldWhy)
{
    for (const char* codigo : {"zeta", "Alfa", "MEDIO"})
        gobjConexion->Execute(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Nombre, Activo, Permisos) "
                                             "VALUES (?, 'x', -1, '0000')"),
                              {QString::fromLatin1(codigo)});
    // The names are chosen so that a plain comparison by character code fails: it would give
    // Zapatos, bodegas, Álamo. The expected order ignores both capitals and accents: Álamo,
    // bodegas, Zapatos, with the fixture's company between the last two.
    const QStringList empresas = {QStringLiteral("Zapatos, S.A."), QStringLiteral("Álamo, S.L."),
                                  QStringLiteral("bodegas")};
    for (int i = 0; i < empresas.size(); ++i) {
        const QString id = QStringLiteral("C0%1").arg(i);
        gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES (?, ?)"),
                              {id, empresas[i]});
        gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES (?, ?)"),
                              {id, kIdUsuario});
    }
    auto w = cargar();
    QStringList codigos = entradas(hijo<QComboBox>(*w, "cboUsuario"));
    // Sorting a copy of the list proves its order but not its content, so the fixed position of
    // "Alfa" is checked too: it shows that the inserted users really are listed.
    QStringList esperados = codigos;
    std::sort(esperados.begin(), esperados.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(codigos, esperados);
    EXPECT_EQ(codigos.indexOf(QStringLiteral("Alfa")), 1) << codigos.join(u',').toStdString();

    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    EXPECT_EQ(entradas(hijo<QComboBox>(*w, "cboEmpresa")),
              (QStringList{QStringLiteral("Álamo, S.L."), QStringLiteral("bodegas"), kNombreOrdenante,
                           QStringLiteral("Zapatos, S.A.")}));
    // Ids follow the order of insertion, so C01 belongs to Álamo, the second one inserted and the
    // first one listed. The id must stay with its name through the sorting, and the first entry is
    // the one preselected.
    EXPECT_EQ(hijo<QComboBox>(*w, "cboEmpresa")->currentData().toString(), QStringLiteral("C01"));

    // Back, and in as a user linked to no company.
    QTest::mouseClick(hijo<QPushButton>(*w, "cmdCancelar"), Qt::LeftButton);
    // The links are removed while the window is back at the password, so the next logon meets a
    // user with no companies. He still reaches the company step; the refusal comes when he presses
    // Aceptar there, with text 11399 and no main window.
    gobjConexion->Execute(QStringLiteral("DELETE FROM Ordenantes_Usuarios WHERE IdUsuario = ?"), {kIdUsuario});
    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(hijo<QPushButton>(*w, "CmdAceptarEmpresa"), Qt::LeftButton);
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_EQ(shown().last().text, LoadResString(11399));
    EXPECT_EQ(ventana("frmZVI"), nullptr);
}

TEST_F(LogonUso, ImportarIsOfferedOnlyWhenTheImportIsInstalledAlsoAfterAChangeOfCompany)
{
    for (const bool instalada : {false, true}) {
        SCOPED_TRACE(instalada);
        // Each round begins with reiniciar(), and the import function is set before the window is
        // built and loaded. An empty function is enough, since the button depends on whether there
        // is one and not on what it does.
        frmLogon::reiniciar();
        if (instalada)
            frmLogon::fijarImportacionUsuarios(std::function<void(frmLogon&)>([](frmLogon&) {}));
        frmLogon logon;
        logon.Cargar(frmLogon::Modo::CambioEmpresa, kCodUsuario, nullptr);
        ASSERT_FALSE(gblnSalir);
        EXPECT_EQ(hijo<QPushButton>(logon, "cmdImportar")->isEnabled(), instalada);
        // This window was built directly and not through cargar(), so the test unloads it itself.
        logon.Descargar();
    }
}

TEST_F(LogonUso, WithTheLastUserPreselectedTheClerkTypesThePasswordStraightAway)
{
    // Both cases expect the cursor in the password box, because a user is preselected even when
    // none is remembered. The second case stops after the focus check, since the preselected user
    // need not be the one whose password is typed below.
    struct Caso {
        const char* nombre;
        bool recordado;
        const char* foco;
    } casos[] = {{"remembered user", true, "txtPassword"}, {"nobody remembered", false, "txtPassword"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("Usuario"), c.recordado ? kCodUsuario : QString());
        auto w = cargar();
        w->activateWindow();
        // QApplication::focusWidget() is null while none of the application's windows is active,
        // so the checks on the focus have to wait for the activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.foco));
        if (!c.recordado)
            continue;
        ASSERT_EQ(hijo<QComboBox>(*w, "cboUsuario")->currentText(), kCodUsuario);
        // No click first: the keys go wherever the focus stands.
        QTest::keyClicks(QApplication::focusWidget(), kPassword);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(pasoEmpresa(*w)) << "the password was taken";
        EXPECT_TRUE(shown().isEmpty());

        // Back from the company step the password box waits again, empty.
        QTest::mouseClick(hijo<QPushButton>(*w, "cmdCancelar"), Qt::LeftButton);
        // Cancelling in the company step goes back one step and doesn't close the logon.
        ASSERT_FALSE(pasoEmpresa(*w));
        EXPECT_EQ(QApplication::focusWidget(), hijo<QLineEdit>(*w, "txtPassword"));
        EXPECT_TRUE(hijo<QLineEdit>(*w, "txtPassword")->text().isEmpty());
    }
}

namespace {

/// The logon as the clerk meets it on his desktop: the window active, the
/// keys going wherever the focus stands.
class LogonTeclas : public LogonUso {
protected:
    // Without an argument it stores an empty user name, meaning nobody is remembered. The value is
    // written before cargar() so that the window loads with it. The activation is checked with
    // EXPECT because the ASSERT macros can't be used in a function that returns a value.
    std::unique_ptr<frmLogon> activa(const QString& recordado = QString())
    {
        ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("Usuario"), recordado);
        auto w = cargar();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Gives an empty name when nothing has the focus, so a comparison fails with a readable
    // message instead of dereferencing null.
    static QString foco()
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    /// Types into whatever has the focus, as the keyboard does.
    static void teclear(const QString& texto)
    {
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on and fails
        // at its next check.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), texto);
    }
    // The focus is looked up again for each key, since the key before it may have moved it.
    static void tecla(Qt::Key k)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), k);
    }
    /// The clerk picks `codigo` in the list with the arrow keys and goes on
    /// to the password box with Tab.
    static void elegir(frmLogon& w, const QString& codigo)
    {
        auto* cbo = hijo<QComboBox>(w, "cboUsuario");
        // Starts from the password box, wherever the cursor was, and goes back with Shift+Tab.
        // This relies on the user list coming just before that box in the tab order.
        QTest::mouseClick(hijo<QLineEdit>(w, "txtPassword"), Qt::LeftButton);
        QTest::keyClick(hijo<QLineEdit>(w, "txtPassword"), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), cbo);
        const int destino = cbo->findText(codigo);
        ASSERT_GE(destino, 0);
        // Moves one row per key press: from row 0 to row 2 takes two presses of Down. The check
        // after each press ends the loop if a key leaves the selection where it was, which would
        // otherwise go on forever.
        while (cbo->currentIndex() != destino) {
            const int antes = cbo->currentIndex();
            QTest::keyClick(cbo, antes < destino ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(cbo->currentIndex(), antes);
        }
        QTest::keyClick(cbo, Qt::Key_Tab);
        ASSERT_EQ(foco(), QStringLiteral("txtPassword"));
    }
};

} // namespace

TEST_F(LogonTeclas, OnTheFirstStartThePasswordTypedGoesToTheFirstUser)
{
    auto w = activa();
    const QString admin = Tools::strUsuarioAdministrador();
    // With nobody remembered the administrator is the preselected user, so the password typed
    // next, with no click, is checked against his account.
    ASSERT_EQ(hijo<QComboBox>(*w, "cboUsuario")->currentText(), admin);
    EXPECT_EQ(foco(), QStringLiteral("txtPassword"));
    teclear(Tools::strPasswordAdministrador());
    EXPECT_EQ(hijo<QLineEdit>(*w, "txtPassword")->text(), Tools::strPasswordAdministrador());
    // The administrator's default password is taken: he must choose another.
    bool pedida = false;
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [&](QDialog& d) {
        pedida = true;
        // Seeing the dialog open is proof enough that the password was accepted, so it is turned
        // down without choosing a new one. The answer queued below serves a message box that may
        // follow.
        d.reject();
        return d.result();
    });
    MsgBox::nextAnswer(vb::vbOK);
    tecla(Qt::Key_Return);
    EXPECT_TRUE(pedida) << "the typed password reached the check";
}

// A refused password is left selected in its box with the cursor there, so
// that the next try replaces it, whether it was sent by Enter or by a click.
TEST_F(LogonTeclas, AfterARefusalTheNextTryReplacesTheRefusedPassword)
{
    for (const bool conClick : {false, true}) {
        SCOPED_TRACE(conClick ? "Aceptar clicked" : "Enter");
        // Empties the record of messages, so the counts of 1 below refer to this round alone.
        MsgBox::reset();
        auto w = activa();
        elegir(*w, kCodUsuario);
        teclear(QStringLiteral("mala"));
        MsgBox::nextAnswer(vb::vbOK);
        if (conClick)
            QTest::mouseClick(hijo<QPushButton>(*w, "cmdAceptar"), Qt::LeftButton);
        else
            tecla(Qt::Key_Return);
        ASSERT_EQ(shown().size(), 1);
        // Only the beginning is compared, which leaves room for further text after the fixed
        // message.
        EXPECT_TRUE(shown().last().text.startsWith(LoadResString(10602)));
        EXPECT_FALSE(pasoEmpresa(*w));
        EXPECT_EQ(foco(), QStringLiteral("txtPassword"));
        EXPECT_EQ(hijo<QComboBox>(*w, "cboUsuario")->currentText(), kCodUsuario);
        teclear(kPassword);
        // The box must hold the second password alone. Had "mala" not been left selected, the new
        // keys would have been added to it.
        EXPECT_EQ(hijo<QLineEdit>(*w, "txtPassword")->text(), kPassword);
        tecla(Qt::Key_Return);
        EXPECT_TRUE(pasoEmpresa(*w)) << "the second try got in";
        // Still the one message from the refusal: the successful try adds none.
        EXPECT_EQ(shown().size(), 1);
    }
}

// Back from the company step the user who got there stays chosen, with the
// cursor in the empty password box, also when no user is remembered and
// after a change of company.
TEST_F(LogonTeclas, CancelInTheCompanyStepKeepsTheUserWithTheCursorInThePassword)
{
    {
        SCOPED_TRACE("logon");
        auto w = activa();
        // Makes sure the user under test isn't the one a fresh list would preselect; otherwise
        // finding him after Cancel would prove nothing.
        ASSERT_NE(hijo<QComboBox>(*w, "cboUsuario")->currentText(), kCodUsuario) << "another user comes first";
        elegir(*w, kCodUsuario);
        teclear(kPassword);
        tecla(Qt::Key_Return);
        ASSERT_TRUE(pasoEmpresa(*w));
        QTest::mouseClick(hijo<QPushButton>(*w, "cmdCancelar"), Qt::LeftButton);
        ASSERT_FALSE(pasoEmpresa(*w));
        EXPECT_EQ(hijo<QComboBox>(*w, "cboUsuario")->currentText(), kCodUsuario);
        EXPECT_EQ(foco(), QStringLiteral("txtPassword"));
        EXPECT_TRUE(hijo<QLineEdit>(*w, "txtPassword")->text().isEmpty());
        teclear(kPassword);
        tecla(Qt::Key_Return);
        EXPECT_TRUE(pasoEmpresa(*w)) << "in again with the keys alone";
    }
    {
        SCOPED_TRACE("change of company");
        // With the remembered user empty, the user found after Cancel can come only from the code
        // passed to Cargar().
        ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("Usuario"), QString());
        frmLogon logon;
        logon.Cargar(frmLogon::Modo::CambioEmpresa, kCodUsuario, nullptr);
        ASSERT_FALSE(gblnSalir);
        logon.show();
        logon.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&logon));
        // No password is typed first: in this mode the window begins at the company step, and
        // Cancel leads to the user and password step.
        QTest::mouseClick(hijo<QPushButton>(logon, "cmdCancelar"), Qt::LeftButton);
        ASSERT_FALSE(pasoEmpresa(logon));
        EXPECT_EQ(hijo<QComboBox>(logon, "cboUsuario")->currentText(), kCodUsuario);
        EXPECT_EQ(foco(), QStringLiteral("txtPassword"));
        logon.Descargar();
    }
    EXPECT_TRUE(shown().isEmpty());
}

// "Importar Usuarios" reloads the list; the user chosen before stays chosen
// and the cursor goes back to his password.
TEST_F(LogonTeclas, AfterImportarTheChosenUserStaysChosen)
{
    // Set before activa() because the button is enabled according to whether an import function
    // exists. The function adds a user directly to the table, and the window has to read the list
    // again to show him.
    frmLogon::fijarImportacionUsuarios(std::function<void(frmLogon&)>([](frmLogon&) {
        gobjConexion->Execute(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Nombre, Activo, Permisos) "
                                             "VALUES ('AAA', 'Importado', -1, '0000')"));
    }));
    auto w = activa();
    elegir(*w, kCodUsuario);
    QTest::mouseClick(hijo<QPushButton>(*w, "cmdImportar"), Qt::LeftButton);
    auto* cbo = hijo<QComboBox>(*w, "cboUsuario");
    ASSERT_EQ(cbo->itemText(0), QStringLiteral("AAA")) << "the imported user is listed first";
    // "AAA" takes row 0 and pushes the others down by one, so a choice remembered by row number
    // would now point to a different user.
    EXPECT_EQ(cbo->currentText(), kCodUsuario);
    EXPECT_EQ(foco(), QStringLiteral("txtPassword"));
    teclear(kPassword);
    tecla(Qt::Key_Return);
    EXPECT_TRUE(pasoEmpresa(*w));
    EXPECT_TRUE(shown().isEmpty());
}

// Enter in "Confirmar Password" with both boxes empty says why nothing
// happens, from either box, and the window waits for the new password.
TEST_F(LogonTeclas, EnterWithBothBoxesEmptySaysWhyTheNewPasswordIsRefused)
{
    auto w = activa();
    const QString admin = Tools::strUsuarioAdministrador();
    ASSERT_EQ(hijo<QComboBox>(*w, "cboUsuario")->currentText(), admin);
    QStringList textos;
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [&](QDialog& d) {
        auto* pw = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        auto* conf = d.findChild<QLineEdit*>(QStringLiteral("txtConfirmar"));
        for (QLineEdit* caja : {pw, conf}) {
            SCOPED_TRACE(caja->objectName().toStdString());
            // The count is taken anew for each box, so each Enter has to produce a message of its
            // own.
            const auto antes = MsgBox::shown().size();
            MsgBox::nextAnswer(vb::vbOK);
            QTest::keyClick(caja, Qt::Key_Return);
            EXPECT_EQ(MsgBox::shown().size(), antes + 1) << "Enter says something";
            // EXPECT doesn't stop the handler, and ASSERT can't be used in a lambda that returns a
            // value. Without this condition a missing message would let last() read an older
            // entry, or fail on an empty list.
            if (MsgBox::shown().size() > antes) {
                EXPECT_EQ(MsgBox::shown().last().text, LoadResString(11397));
                EXPECT_EQ(MsgBox::shown().last().title, LoadResString(10618));
                EXPECT_EQ(MsgBox::shown().last().icon, vb::vbInformation);
            }
            // The dialog has to survive both refusals, because the valid password is typed into
            // the same two boxes afterwards.
            EXPECT_TRUE(d.isVisible());
        }
        // The new password is then typed and taken with Enter alone.
        QTest::keyClicks(pw, QStringLiteral("Nueva2026"));
        QTest::keyClicks(conf, QStringLiteral("Nueva2026"));
        QTest::keyClick(conf, Qt::Key_Return);
        return d.result();
    });
    Ventanas::alAbrir(QStringLiteral("frmEmpresas"), [](QDialog& d) {
        d.reject();
        return d.result();
    });
    QTest::mouseClick(hijo<QLineEdit>(*w, "txtPassword"), Qt::LeftButton);
    teclear(Tools::strPasswordAdministrador());
    tecla(Qt::Key_Return);
    EXPECT_EQ(CUsuariosCtrl().Logon(admin, QStringLiteral("Nueva2026")), CUsuariosCtrl::ResultadoLogon::Aceptado);
}

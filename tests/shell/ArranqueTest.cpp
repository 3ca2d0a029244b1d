/*
 * Checks how the program starts, how it gives up when it cannot, and how a running session changes
 * its company or user. Globals::Main and the change functions of frmLogon are called directly,
 * with message answers and window handlers queued beforehand; where the run has to end at once,
 * they throw SalidaPrograma. Old windows go through Qt's deferred deletion, which the tests flush
 * by hand before they look for what is left.
 */
#include "ShellFixture.h"

#include "Capturas.h"
#include "Configuracion.h"
#include "DialogoFichero.h"
#include "SalidaPrograma.h"
#include "VariablesGlobales.h"
#include "VentanaPrincipal.h"
#include "Ventanas.h"
#include "frmEmpresas.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class Arranque_ : public ShellTest {
protected:
    // Removes the settings file so that the start fails on its configuration. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void quitarIni() { ASSERT_TRUE(QFile::remove(rutaIni)); }
};

TEST_F(Arranque_, ASecondCopyOfTheSameInstallationIsRefusedBeforeAnythingIsRead)
{
    // Another running copy holds the lock of this installation.
    QLockFile otra(Arranque::rutaBloqueo());
    // QLockFile refuses a second lock on the same path even within one process, so this object can
    // play the other copy. The 0 means not to wait.
    ASSERT_TRUE(otra.tryLock(0));
    EXPECT_FALSE(Arranque::blnCopiaUnica());
    // Emptied so that any reading of the settings would leave a trace in it.
    gstrRutaBD.clear();
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_THROW(Globals::Main(), SalidaPrograma);
    EXPECT_EQ(ultimo().text, QStringLiteral("La aplicación ya está abierta"));
    EXPECT_EQ(ultimo().title, QStringLiteral("Talvenor"));
    EXPECT_EQ(ultimo().icon, vb::vbInformation);
    EXPECT_TRUE(gstrRutaBD.isEmpty()) << "no setting was read";
    otra.unlock();

    // Once it has gone, the start takes the lock itself and holds it.
    EXPECT_TRUE(Arranque::blnCopiaUnica());
    QLockFile segunda(Arranque::rutaBloqueo());
    // A new lock object on the same path is refused, so the lock outlives the call that took it.
    EXPECT_FALSE(segunda.tryLock(0));
    EXPECT_TRUE(Arranque::rutaBloqueo().startsWith(carpeta.file(QStringLiteral("run"))))
        << "in the user's runtime folder";
}

TEST_F(Arranque_, StartShowsTheLogonAndBuildsTheLabelsFromTheThreshold)
{
    // Emptied so that the labels checked below can only come from this start.
    for (QString* etiqueta : {&gstrZelvMenor, &gstrZelvMayor, &gstrOtrasEntMenor, &gstrOtrasEntMayor,
                              &gstrAltaDocumentos, &gstrHistorico})
        etiqueta->clear();
    Globals::Main();
    EXPECT_FALSE(gblnSalir);
    EXPECT_NE(ventana("frmLogon"), nullptr);
    EXPECT_EQ(gstrZelvMenor, QStringLiteral("ZELVARONE <= 30.000 €"));
    EXPECT_EQ(gstrZelvMayor, QStringLiteral("ZELVARONE > 30.000 €"));
    EXPECT_EQ(gstrOtrasEntMenor, QStringLiteral("OTRAS ENTIDADES <= 30.000 €"));
    EXPECT_EQ(gstrOtrasEntMayor, QStringLiteral("OTRAS ENTIDADES > 30.000 €"));
    EXPECT_EQ(gstrAltaDocumentos, QStringLiteral("ALTA DOCUMENTOS"));
    EXPECT_EQ(gstrHistorico, QStringLiteral("HISTORICO"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Arranque_, AFailedStartLeavesNoWindowAndNoCompaction)
{
    quitarIni();
    MsgBox::nextAnswer(vb::vbOK);
    Globals::Main();
    // This failure is reported through gblnSalir and Main returns normally, unlike the refused
    // second copy, which throws.
    EXPECT_TRUE(gblnSalir);
    EXPECT_EQ(shown().size(), 1) << "the configuration's own message only";
    // Carries out pending deleteLater calls; otherwise a logon window already on its way out could
    // still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ventana("frmLogon"), nullptr);
    EXPECT_FALSE(SalidaPrograma::pedida()) << "main ends the run";
}

TEST_F(Arranque_, QtsOwnTextsAreSpanish)
{
    ASSERT_TRUE(Arranque::cargarTraduccionesQt()) << "Debian's qt6-translations-l10n";
    // These are Qt's own contexts and source texts. Without a loaded catalogue translate() hands
    // back the English source, so the check would fail.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Deshacer"));
}

TEST_F(Arranque_, QtsFileDialogAndButtonBoxSpeakSpanish)
{
    ASSERT_TRUE(Arranque::cargarTraduccionesQt());
    // Built after the catalogue is loaded, so that its buttons take their texts from it.
    QDialogButtonBox botones(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(botones.button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(botones.button(QDialogButtonBox::Save)->text(), QStringLiteral("Guardar"));

    // The file dialog as a clerk meets it: its labels and the kind of each entry.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Historico")));
    QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), dir.path());
    // A native dialog has no Qt child widgets, so the label and the model could not be found in
    // it.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.show();
    const auto* tipos = dialogo.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    ASSERT_NE(tipos, nullptr);
    EXPECT_EQ(tipos->text(), QStringLiteral("Ficheros de tipo:"));
    auto* modelo = dialogo.findChild<QFileSystemModel*>();
    ASSERT_NE(modelo, nullptr);
    const QString historico = dir.filePath(QStringLiteral("Historico"));
    // QFileSystemModel reads folders in the background, so the entry is waited for before its type
    // is asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelo->index(historico).isValid(); }));
    EXPECT_EQ(modelo->type(modelo->index(historico)), QStringLiteral("Carpeta"));
    EXPECT_EQ(modelo->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Unidad"));
}

TEST_F(Arranque_, CapturaDialogoDeFicheros)
{
    // This test takes a picture, so it is skipped unless pictures were asked for.
    if (!Capturas::activas())
        GTEST_SKIP() << "pictures not asked for";
    ASSERT_TRUE(Arranque::cargarTraduccionesQt());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Historico")));
    QFile fichero(dir.filePath(QStringLiteral("PROVEEDO.dat")));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.close();
    // The program's own file dialog, as a clerk meets it.
    DialogoFichero dialogo(nullptr, QStringLiteral("Abrir"), dir.path(), QStringLiteral("Todos los Archivos (*)"));
    dialogo.show();
    auto* vista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(vista, nullptr);
    // The folder is listed in the background; without the wait the picture could show an empty
    // list.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !vista->model()->match(vista->model()->index(0, 0, vista->rootIndex()), Qt::DisplayRole,
                                      QStringLiteral("PROVEEDO.dat")).isEmpty();
    }));
    QApplication::processEvents();
    Capturas::guardar(&dialogo, QStringLiteral("QFileDialog"));
}

TEST_F(Arranque_, AChangeOfCompanyKeepsTheRunCompanyAndAdministersWithTheRunUser)
{
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B02', 'ANTES')"));
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B02', ?)"),
                          {kIdUsuario});
    // The user is now linked to two companies, and the run is on the added one, so a list that
    // ignored the run's company could be told apart.
    gstrIdOrdenante = QStringLiteral("B02");
    QWidget* anterior = VentanaPrincipal::Mostrar(kCodUsuario);
    // The QPointer turns null when the window is deleted, whereas the plain pointer would be left
    // dangling.
    QPointer<QWidget> vigilada(anterior);

    // Neither 0 nor a user's id, so a handler that never ran can be told from a wrong
    // administrator.
    qint32 administrador = -1;
    Ventanas::alAbrir(QStringLiteral("frmLogon"), [&](QDialog& d) {
        auto* cbo = d.findChild<QComboBox*>(QStringLiteral("cboEmpresa"));
        EXPECT_EQ(cbo->currentData().toString(), QStringLiteral("B02")) << "the run's company first";
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lblUsuario"))->text(),
                  QStringLiteral("PRUEBA - Usuario de prueba"));
        auto* administrar = d.findChild<QPushButton*>(QStringLiteral("cmdAdministrar"));
        EXPECT_TRUE(administrar->isEnabled());
        // This click opens frmEmpresas from within the logon, so its handler, registered further
        // down, runs before the company is changed here.
        QTest::mouseClick(administrar, Qt::LeftButton);
        cbo->setCurrentIndex(cbo->findData(kIdOrdenante));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("CmdAceptarEmpresa")), Qt::LeftButton);
        return d.result();
    });
    Ventanas::alAbrir(QStringLiteral("frmEmpresas"), [&](QDialog& d) {
        administrador = static_cast<frmEmpresas&>(d).mlngIdAdministrador;
        d.reject();
        return d.result();
    });
    frmLogon::CambioEmpresa(anterior, kCodUsuario);
    EXPECT_EQ(administrador, kIdUsuario) << "not 0";
    EXPECT_EQ(gstrIdOrdenante, kIdOrdenante);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigilada.isNull()) << "the old main window was unloaded";
    QWidget* nueva = ventana("frmZVI");
    ASSERT_NE(nueva, nullptr);
    EXPECT_TRUE(nueva->windowTitle().contains(kNombreOrdenante)) << nueva->windowTitle().toStdString();
}

TEST_F(Arranque_, AChangeThatCannotStartReportsItAndEndsTheRun)
{
    struct Caso {
        const char* nombre;
        bool empresa;
    };
    for (const Caso c : {Caso{"change of user", false}, Caso{"change of company", true}}) {
        SCOPED_TRACE(c.nombre);
        // Clears what the previous pass recorded, so each pass starts afresh.
        MsgBox::reset();
        QWidget* principal = VentanaPrincipal::Mostrar(kCodUsuario);
        QPointer<QWidget> vigilada(principal);
        // The database file went away while the run was on.
        const QString guardada = rutaBD + QStringLiteral(".aparte");
        // Moved aside rather than deleted, because the end of the pass puts it back.
        ASSERT_TRUE(QFile::rename(rutaBD, guardada));
        // Only the change of user asks for confirmation, so that pass needs a Yes ahead of the OK
        // for the error message.
        if (!c.empresa)
            MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbOK);
        if (c.empresa)
            EXPECT_THROW(frmLogon::CambioEmpresa(principal, kCodUsuario), SalidaPrograma);
        else
            EXPECT_THROW(frmLogon::CambioUsuario(principal), SalidaPrograma);
        // The configuration's own message says why.
        EXPECT_EQ(ultimo().text, QStringLiteral("Base de Datos no encontrada en la ruta indicada en el fichero INI."));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ventana("frmLogon"), nullptr);
        // Deleted or merely hidden are both accepted, as long as the old main window is off the
        // screen.
        EXPECT_TRUE(vigilada.isNull() || !vigilada->isVisible());
        ASSERT_TRUE(QFile::rename(guardada, rutaBD));
        // The connection is opened again so that the next pass starts from a working database.
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    }
}

TEST_F(Arranque_, AChangeOfUserAsksFirstAndOpensAFreshLogon)
{
    QWidget* principal = VentanaPrincipal::Mostrar(kCodUsuario);
    MsgBox::nextAnswer(vb::vbNo);
    // No returns false and leaves the session as it was; Yes, further down, replaces the main
    // window with the logon.
    EXPECT_FALSE(frmLogon::CambioUsuario(principal));
    EXPECT_EQ(ultimo().text, QStringLiteral("Esto finalizará la sesión en curso ¿Desea continuar?"));
    EXPECT_EQ(ultimo().title, QStringLiteral("Talvenor"));
    EXPECT_TRUE(principal->isVisible());

    MsgBox::nextAnswer(vb::vbYes);
    EXPECT_TRUE(frmLogon::CambioUsuario(principal));
    EXPECT_NE(ventana("frmLogon"), nullptr);
    EXPECT_EQ(ventana("frmZVI"), nullptr);
}

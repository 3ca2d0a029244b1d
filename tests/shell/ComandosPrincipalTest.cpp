/*
 * Runs the main window with its menu commands, its idle timer and its probe of the cheque reader.
 * Commands are installed, and the reader's factory replaced, before cargar() builds the window,
 * since the load already makes use of them. Dialogs do not wait for a user: a handler given to
 * Ventanas::alAbrir under the dialog's name receives it, acts on it and returns its result.
 * Message boxes are answered from a queue filled beforehand.
 */
#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "Coleccion.h"
#include "ComandosPrincipal.h"
#include "ControlInactividad.h"
#include "FrmCerrarApp.h"
#include "Lectora.h"
#include "TablaTextos.h"
#include "Ventanas.h"
#include "frmZVIFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

class ComandosPrincipalTest : public frmZVIFixture {};

// The shell's own windows are reached from the main window's menus once the
// start-up installs their commands; each opens through the modal seam.
TEST_F(ComandosPrincipalTest, TheShellWindowsOpenFromTheMenus)
{
    ComandosPrincipal::instalar();
    frmZVI& v = cargar();
    // Six commands must be enabled, but only three are opened below; compacting, repairing and the
    // full backup are not triggered.
    for (const char* menu : {"mnuHerram_Config", "mnuAyuda_AcercaDe", "mnuHerram_Compact", "mnuHerram_Reparar",
                             "mnuHerram_CopiaSegur", "mnuHerram_CopiaSegurOpt"})
        EXPECT_TRUE(v.Menu(QString::fromLatin1(menu))->isEnabled()) << menu;

    const struct {
        const char* menu;
        const char* ventana;
    } casos[] = {{"mnuAyuda_AcercaDe", "frmAbout"}, {"mnuHerram_Config", "FrmConfiguracion"},
                 {"mnuHerram_CopiaSegurOpt", "FrmBackupFecha"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.menu);
        bool abierta = false;
        // The handler takes the place of the modal run, so reject() is what ends the dialog. It
        // refers to abierta, which lives for this pass only, and so has to run before trigger()
        // returns.
        Ventanas::alAbrir(QString::fromLatin1(c.ventana), [&](QDialog& d) {
            abierta = true;
            d.reject();
            return d.result();
        });
        v.Menu(QString::fromLatin1(c.menu))->trigger();
        EXPECT_TRUE(abierta);
    }
}

} // namespace

namespace {

TEST_F(ComandosPrincipalTest, SearchOpensTheDialogOfWhatTheGridShows)
{
    ComandosPrincipal::instalar();
    frmZVI& v = cargar();
    pulsar(rama(gstrZelvMenor));
    // What Buscar opens depends on the list on show, so the test stops here if the branch did not
    // bring up the remittances.
    ASSERT_EQ(v.strlblMemo(), QStringLiteral("Remesas"));
    QString abierta;
    const auto anotar = [&](QDialog& d) {
        abierta = d.objectName();
        d.reject();
        return d.result();
    };
    Ventanas::alAbrir(QStringLiteral("FrmBusquedaRemesas"), anotar);
    v.Menu(QStringLiteral("mnuEdicion_Buscar"))->trigger();
    EXPECT_EQ(abierta, QStringLiteral("FrmBusquedaRemesas"));

    // Search-next with no search yet does nothing.
    v.Menu(QStringLiteral("mnuEdicion_BuscarSig"))->trigger();
    // shown() counts dialogs opened through the seam as well as message boxes, which is why one is
    // expected and not zero.
    EXPECT_EQ(shown().size(), 1) << "only the dialog opened";
}

} // namespace

namespace {

TEST_F(ComandosPrincipalTest, LeftIdleTheMainWindowCountsDownAndEndsTheRunWithoutAQuestion)
{
    frmZVI& v = cargar();
    v.show();
    ControlInactividad* control = v.inactividad();
    ASSERT_NE(control, nullptr);
    glngMinutosInactividad = 1;
    // The limit is handed to the control as well as set in the global; its timer must then be
    // running, or the last check on it would prove nothing.
    control->cambiarLimite(1);
    ASSERT_TRUE(control->TmrInactividad()->isActive());

    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [](QDialog& d) {
        // The cast relies on the name the handler is registered under. The loop stops as soon as
        // the countdown closes the dialog, and its bound of 30 ticks makes a countdown that never
        // ends fail the test instead of hanging it.
        auto& cuenta = static_cast<FrmCerrarApp&>(d);
        for (int i = 0; i < 30 && d.isVisible(); ++i)
            cuenta.TmrFin_Timer();
        return d.result();
    });
    // Called directly instead of waiting out the minute; the countdown and the closing of the
    // window both happen inside this call.
    control->TmrInactividad_Timer();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(SalidaPrograma::pedida(), 0);
    EXPECT_FALSE(gdbDatos) << "closed and compacted";
    EXPECT_FALSE(control->TmrInactividad()->isActive());
    // Opening the file again shows that it is still usable after being closed and compacted.
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
}

} // namespace

namespace {

TEST_F(ComandosPrincipalTest, ChoosingAReaderWithNoModelInstalledSaysSo)
{
    ComandosPrincipal::instalar();
    frmZVI& v = cargar();
    QAction* elegir = v.Menu(QStringLiteral("mnuHerram_SelLectora"));
    ASSERT_TRUE(elegir->isEnabled());
    MsgBox::nextAnswer(vb::vbOK);
    elegir->trigger();
    ASSERT_EQ(shown().size(), 1);
    // Two texts of the table joined by a carriage return, character 13, make up the message.
    EXPECT_EQ(shown()[0].text, LoadResString(11366) + QChar(13) + LoadResString(11367));
    EXPECT_EQ(shown()[0].title, LoadResString(11202));
    EXPECT_EQ(shown()[0].icon, vb::vbExclamation);
    EXPECT_FALSE(SalidaPrograma::pedida());
}

} // namespace

namespace {

// A chosen model with its settings enables the reader's set-up only when its
// plugin can make a reader; otherwise the load ends quietly with it off.
TEST_F(ComandosPrincipalTest, TheReaderProbeDecidesTheReadersSetUp)
{
    const QString modelo = QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("Lectoras/Modelo"));
    QDir().mkpath(modelo);
    QFile f(QDir(modelo).filePath(QStringLiteral("Config.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[LectoraUSB]\r\nDirectorioImg=" + QFile::encodeName(rutaImagenes) + "\r\n");
    // Closed before the load so that the settings are on disk when the window reads them.
    f.close();
    // The value stored must be the name of the folder made above, since that is how the chosen
    // model is found.
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                   QStringLiteral("Lectora"), QStringLiteral("Modelo"));

    frmZVI& con = cargar();
    EXPECT_TRUE(con.mblnLectoraConfigurada);
    EXPECT_TRUE(con.Menu(QStringLiteral("mnuHerram_ConfigLectora"))->isEnabled());
    // The first window goes before the second is loaded; con refers to it and must not be used
    // after this line.
    w.reset();

    Globals::fijarFabricaLectora([](const QString&, QObject*) -> Comunica* {
        throw Failure(ErrNum::CannotCreateObject, QStringLiteral("Lectora"),
                      QStringLiteral("El componente ActiveX no puede crear el objeto"));
    });
    // The folder and the stored model are the same as in the first load, so the factory that
    // throws is the only difference.
    frmZVI& sin = cargar();
    EXPECT_FALSE(sin.mblnLectoraConfigurada);
    EXPECT_FALSE(sin.Menu(QStringLiteral("mnuHerram_ConfigLectora"))->isEnabled());
    EXPECT_TRUE(shown().isEmpty()) << "nothing is shown";
}

// The reader the load makes only to see whether the component makes one
// goes refusing a read it held as it was made (a cheque left in the
// device), with its scans: the read is never dropped untold.
TEST_F(ComandosPrincipalTest, TheReaderProbeRefusesAReadItHeldAsItWasMade)
{
    class LectoraConDocumento : public LectoraPrueba {
    public:
        explicit LectoraConDocumento(QObject* parent)
            : LectoraPrueba(parent)
        {
            Coleccion d;
            d.Add(QStringLiteral("2100"), QStringLiteral("Entidad"));
            d.Add(QStringLiteral("0000081"), QStringLiteral("NumDoc"));
            d.Add(QStringLiteral("12,00"), QStringLiteral("Importe"));
            // Called in the constructor, so the read exists before whoever makes the reader has
            // the pointer and can connect to it.
            documento(d);
        }
    };
    // The names join the side, the bank and the document number of the read above: ANV, 2100 and
    // 0000081 give ANV21000000081.
    const QStringList escaneos{QStringLiteral("ANV21000000081.TIF"), QStringLiteral("REV21000000081.TIF")};
    for (const QString& nombre : escaneos) {
        QFile f(QDir(rutaImagenes).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("II*");
    }
    Globals::fijarFabricaLectora([](const QString&, QObject* parent) -> Comunica* {
        return new LectoraConDocumento(parent);
    });
    MsgBox::nextAnswer(vb::vbOK);
    cargar();
    // Delivers the events posted during the load, so that the checks also see what those bring
    // about.
    QApplication::processEvents();
    ASSERT_EQ(shown().size(), 1) << "the read is refused by name";
    EXPECT_EQ(shown()[0].text, QStringLiteral("El talón número 0000081 de 12,00 euros leído por la lectora no se ha "
                                              "grabado. Vuelva a pasarlo por la lectora."));
    for (const QString& nombre : escaneos)
        EXPECT_FALSE(QFile::exists(QDir(rutaImagenes).filePath(nombre))) << nombre.toStdString();
}

} // namespace

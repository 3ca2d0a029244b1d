// The main window's customer-file command and its progress window: the
// dialog, the window's texts, the inactivity timer around the import, a
// failure and the picture.
#include "../shell/frmZVIFixture.h"

#include "Capturas.h"
#include "CarpetaPrograma.h"
#include "ControlInactividad.h"
#include "InstalarExchange.h"
#include "MuestrasImportacion.h"
#include "Recordset.h"
#include "Ventanas.h"
#include "frmImportando.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString kFiltroAusente = QStringLiteral("No se ha encontrado el fichero de filtro de caracteres, no se aplicará dicho filtro");

} // namespace

class ImportacionClientesVentana : public frmZVIFixture {
protected:
    // A filter file is in place by default, so the message boxes about a missing filter appear
    // only in the test that points gstrFicheroFiltro elsewhere.
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        todosLosComandos();
        VentanasExchange::instalar();
        gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n164=n\r\n");
        fichero = QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("PROVEEDO.dat"));
    }
    void escribirFichero(const QByteArray& contenido)
    {
        QFile f(fichero);
        // A failed ASSERT here leaves only this helper; the calling test goes on and then fails on
        // its own checks.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenido);
    }
    /// Runs the Tools-menu item answering the dialog with `elegido`; the
    /// progress window, when it opens modally, is read and closed with Esc.
    void ejecutar(const QString& elegido)
    {
        // The answer is queued before the command is triggered, because trigger() runs the command
        // to its end, dialog and progress window included.
        MsgBox::nextText(elegido);
        cargar().Menu(QStringLiteral("mnuHerram_ImportacionFicherosClientes"))->trigger();
    }
    void alAbrirLeer()
    {
        // Call this before ejecutar: the handler runs while the progress window is open and copies
        // its state into the fixture, where the test checks it after the window has closed.
        Ventanas::alAbrir(QStringLiteral("frmImportando"), [this](QDialog& d) {
            auto& v = static_cast<frmImportando&>(d);
            texto = v.txtIncidencias->toPlainText();
            // isVisible() is true only while the window itself is shown, so the frames have to be
            // read before Esc closes it.
            finalizada = v.fraImpFinalizada->isVisible() && !v.fraImportando->isVisible();
            timerActivo = w->inactividad()->TmrInactividad()->isActive();
            // The key goes to the text box, not to the dialog, so the window closes only if the
            // box lets Esc through.
            QTest::keyClick(v.txtIncidencias, Qt::Key_Escape);
            return v.result();
        });
    }
    // Gives an empty string when the customer has no row, which the tests use to tell that nothing
    // was stored.
    static QString nombre(const QString& codigo)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = ?"), {codigo});
        return rs.Eof() ? QString() : rs.value(0).toString();
    }

    QString fichero;
    QString texto;
    bool finalizada = false;
    // Starts as true so that a test expecting a stopped timer fails if the window was never read.
    bool timerActivo = true;
};

TEST_F(ImportacionClientesVentana, TheFileIsImportedAndTheWindowShowsWhatHappened)
{
    escribirFichero(MuestrasImportacion::ficheroClientes() + "C000004\r\n");
    alAbrirLeer();
    ejecutar(fichero);
    // Entries are in order of appearance, the file dialog first and the window last; each message
    // box adds one between them, which is why other tests expect 3 or 4.
    ASSERT_EQ(shown().size(), 2) << "the dialog and the window";
    const MsgBox::Shown& dialogo = shown().at(0);
    EXPECT_EQ(dialogo.kind, MsgBox::Kind::OpenFile);
    EXPECT_EQ(dialogo.text, QStringLiteral("Selección de ficheros para importación de clientes"));
    EXPECT_EQ(dialogo.folder, fichero) << "PROVEEDO.dat of the program folder is proposed";
    EXPECT_EQ(dialogo.filter, QStringLiteral("Todos los Archivos (*);;Archivos DAT (*.dat)"));
    EXPECT_EQ(dialogo.filtroInicial, QStringLiteral("Archivos DAT (*.dat)")) << "it opens on the .dat files";
    EXPECT_EQ(texto, QStringLiteral("Importando Clientes y Cuentas Cliente ...\n\n"
                                    "Aviso en línea 3: El cliente no tiene especificada ninguna cuenta.\n"
                                    "Error en línea 4: El código del cliente es incorrecto.\n"
                                    "\nImportación realizada con incidencias: 3 de 4 líneas importadas, clientes guardados o modificados: 3.\n"
                                    "Importación de Cliente y Cuentas Cliente finalizada\n\n"));
    EXPECT_TRUE(finalizada);
    EXPECT_EQ(nombre(QStringLiteral("CLI00002")), QStringLiteral("Ferretería del Puerto, S.A."));
    EXPECT_EQ(nombre(QStringLiteral("CLI00003")), QStringLiteral("Panadería Begoña"));
}

TEST_F(ImportacionClientesVentana, ACancelledDialogDoesNothing)
{
    glngMinutosInactividad = 5;
    frmZVI& v = cargar();
    QTimer* timer = v.inactividad()->TmrInactividad();
    // The timer's state is noted beforehand and compared with itself, so the test holds whether or
    // not the timer was running.
    const bool activo = timer->isActive();
    // An import sets this count back to 0, so a 3 that survives shows that cancelling stopped the
    // command before it touched the idle control.
    glngContadorInactividad = 3;
    // An empty file name stands for the cancelled dialog.
    MsgBox::nextText(QString());
    v.Menu(QStringLiteral("mnuHerram_ImportacionFicherosClientes"))->trigger();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_EQ(timer->isActive(), activo);
    EXPECT_EQ(glngContadorInactividad, 3);
}

// The idle count stops during the import and starts again afterwards only
// when a limit is configured.
TEST_F(ImportacionClientesVentana, TheInactivityTimerComesBackOnlyWithALimit)
{
    escribirFichero(MuestrasImportacion::ficheroClientes());
    // The pass with 0 leaves timerActivo false and the pass with 5 expects true, so the second one
    // cannot pass on a value left by the first.
    for (const qint32 limite : {0, 5}) {
        SCOPED_TRACE(limite);
        MsgBox::reset();
        glngMinutosInactividad = limite;
        glngContadorInactividad = 2;
        alAbrirLeer();
        ejecutar(fichero);
        EXPECT_EQ(timerActivo, limite > 0);
        EXPECT_EQ(w->inactividad()->TmrInactividad()->isActive(), limite > 0);
        EXPECT_EQ(glngContadorInactividad, 0);
        // Drops the main window so that the next limit does not meet the timer of the previous
        // pass.
        w.reset();
    }
}

TEST_F(ImportacionClientesVentana, AMissingFilterIsToldAndTheImportRuns)
{
    gstrFicheroFiltro = carpeta.file(QStringLiteral("no-existe.txt"));
    escribirFichero(MuestrasImportacion::ficheroClientes());
    // One answer for each of the two boxes: the file that could not be opened, then the notice
    // that no filter will be applied.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    alAbrirLeer();
    ejecutar(fichero);
    ASSERT_EQ(shown().size(), 4);
    EXPECT_EQ(shown().at(1).text, QStringLiteral("Error al abrir los ficheros"));
    EXPECT_EQ(shown().at(2).text, kFiltroAusente);
    EXPECT_EQ(shown().at(2).title, QStringLiteral("Importación de ficheros"));
    EXPECT_EQ(shown().at(2).icon, vb::vbInformation);
    // The first customer is stored, so the missing filter did not stop the import.
    EXPECT_FALSE(nombre(QStringLiteral("CLI00001")).isEmpty());
}

TEST_F(ImportacionClientesVentana, AMissingFileIsToldInTheWindow)
{
    // escribirFichero is not called here: the test needs the chosen path to have no file behind
    // it.
    alAbrirLeer();
    ejecutar(fichero);
    EXPECT_EQ(texto, QStringLiteral("Importando Clientes y Cuentas Cliente ...\n\n"
                                    "El fichero elegido no existe.\nNo se puede realizar la importación."
                                    "\nImportación de Cliente y Cuentas Cliente finalizada\n\n"));
}

// A failure of the database undoes the run: the window says so and nothing
// of the file stays.
TEST_F(ImportacionClientesVentana, AFailureIsToldAndUndoesTheRun)
{
    escribirFichero(MuestrasImportacion::ficheroClientes());
    // Only CLI00002 is rejected, so CLI00001 can go in before the failure; finding it absent at
    // the end shows that the whole run was rolled back, not just the failing row.
    gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER rechazo BEFORE INSERT ON Clientes WHEN NEW.IdCliente = 'CLI00002' "
                                      "BEGIN SELECT RAISE(ABORT, 'cliente rechazado'); END"));
    MsgBox::nextAnswer(vb::vbOK);
    alAbrirLeer();
    ejecutar(fichero);
    ASSERT_EQ(shown().size(), 3);
    EXPECT_EQ(shown().at(1).text, QStringLiteral("Error en la importación de Clientes."));
    EXPECT_EQ(shown().at(1).icon, vb::vbInformation);
    EXPECT_TRUE(texto.contains(QStringLiteral("\nAviso: ")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("La importación se ha deshecho: no se ha guardado ningún cliente del fichero.\n")));
    EXPECT_TRUE(nombre(QStringLiteral("CLI00001")).isEmpty());
}

// The failure's box comes over a window that already says the import ended.
TEST_F(ImportacionClientesVentana, TheFailureBoxComesOverAnEndedImport)
{
    escribirFichero(MuestrasImportacion::ficheroClientes());
    gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER rechazo BEFORE INSERT ON Clientes "
                                      "BEGIN SELECT RAISE(ABORT, 'cliente rechazado'); END"));
    bool visto = false;
    // This answer is a function, run while the box is up, so it can look at the progress window
    // beneath before the box is dismissed.
    MsgBox::nextAnswer([&](const MsgBox::Shown& caja) {
        EXPECT_EQ(caja.text, QStringLiteral("Error en la importación de Clientes."));
        frmImportando* v = nullptr;
        // topLevelWidgets() also lists hidden windows, so only a visible frmImportando counts as
        // the one under the box.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* i = dynamic_cast<frmImportando*>(t); i && i->isVisible())
                v = i;
        if (!v) {
            // ASSERT macros return nothing and cannot be used in a lambda that must return an
            // answer, so the failure is recorded by hand.
            ADD_FAILURE() << "no progress window under the box";
            return vb::vbOK;
        }
        visto = true;
        auto* rueda = v->Gif89a1->findChild<QTimer*>();
        EXPECT_TRUE(v->fraImpFinalizada->isVisible() && v->Label2->isVisible()) << "Importación finalizada";
        EXPECT_FALSE(v->fraImportando->isVisible());
        EXPECT_FALSE(v->Gif89a1->isVisible() || (rueda && rueda->isActive())) << "the wheel has stopped";
        return vb::vbOK;
    });
    alAbrirLeer();
    ejecutar(fichero);
    // Without this the test would pass if the box never came up and the checks inside it never
    // ran.
    EXPECT_TRUE(visto);
    EXPECT_TRUE(finalizada);
}

// A file saved as UTF-8 is refused before any customer is stored, and the
// window says what to do with it.
TEST_F(ImportacionClientesVentana, AFileInAnotherEncodingIsToldAndNothingIsStored)
{
    // Decoding the sample and encoding it again as UTF-8 keeps the text but turns each accented
    // letter into two bytes, as ñ goes from F1 to C3 B1.
    escribirFichero(CodePage::deWindows1252(MuestrasImportacion::ficheroClientes()).toUtf8());
    MsgBox::nextAnswer(vb::vbOK);
    alAbrirLeer();
    ejecutar(fichero);
    ASSERT_EQ(shown().size(), 3);
    EXPECT_EQ(shown().at(1).text, QStringLiteral("Error en la importación de Clientes."));
    EXPECT_EQ(texto, QStringLiteral("Importando Clientes y Cuentas Cliente ...\n\n"
                                    "\nAviso: El archivo '%1' no es texto Windows-1252 (ANSI): la línea 1 tiene "
                                    "caracteres de otra codificación, como UTF-8. Guárdelo como ANSI y repita la "
                                    "importación.\n"
                                    "La importación se ha deshecho: no se ha guardado ningún cliente del fichero.\n")
                         .arg(fichero));
    for (const char* codigo : {"CLI00001", "CLI00002", "CLI00003"})
        EXPECT_TRUE(nombre(QString::fromLatin1(codigo)).isEmpty()) << codigo;
}

TEST_F(ImportacionClientesVentana, AceptarClosesTheWindow)
{
    frmImportando v;
    v.Cargar();
    v.show();
    QTest::mouseClick(v.cmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(v.result(), QDialog::Accepted);
    EXPECT_EQ(v.Label1->text(), QStringLiteral("Importando Datos ..."));
    // isHidden() is used because isVisible() would be false for every child once the window is
    // closed; this tells that the frame itself was never shown.
    EXPECT_TRUE(v.fraImpFinalizada->isHidden());
    EXPECT_TRUE(v.txtIncidencias->isReadOnly());
}

TEST_F(ImportacionClientesVentana, CapturaImportando)
{
    escribirFichero(MuestrasImportacion::ficheroClientes() + "C000004\r\n"
                    + MuestrasImportacion::cliente(QStringLiteral("CLI00005"), QStringLiteral("Bar Toño"),
                                                   QStringLiteral("2100041845020005133X")));
    // The handler takes the picture and returns a result without pressing a key, since only the
    // finished window's looks matter here.
    Ventanas::alAbrir(QStringLiteral("frmImportando"), [](QDialog& d) {
        Capturas::guardar(&d, QStringLiteral("frmImportando"));
        return int(QDialog::Accepted);
    });
    ejecutar(fichero);
    // A second window is filled in by hand to picture an import under way, at 40 of 100, a state
    // the real run passes through without stopping.
    frmImportando v;
    v.Cargar();
    v.Label1->setText(QStringLiteral("Importando Clientes y Cuentas Cliente ..."));
    v.anotar(QStringLiteral("Importando Clientes y Cuentas Cliente ...\r\n\r\n"));
    v.show();
    v.progreso(40, 100);
    Capturas::guardar(&v, QStringLiteral("frmImportando-progreso"));
}

namespace {

/// Counts the shows and hides of the result window, as a window manager
/// would see them, and whether it was modal when it first came up.
class VigiaImportando : public QObject {
public:
    // Installed on the application, the filter sees the events of windows that do not exist yet,
    // so it catches the very first show; the destructor takes it off again.
    VigiaImportando() { qApp->installEventFilter(this); }
    ~VigiaImportando() override { qApp->removeEventFilter(this); }

    int muestras = 0;
    int ocultaciones = 0;
    bool modalAlMostrar = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The widget check comes first, as it is what makes the cast to QWidget below valid.
        if (!o->isWidgetType() || o->objectName() != QLatin1String("frmImportando"))
            return false;
        if (e->type() == QEvent::Show) {
            // The count is compared before it grows, so modality is noted at the first show only
            // and a later one cannot overwrite it.
            if (muestras++ == 0)
                modalAlMostrar = static_cast<QWidget*>(o)->isModal();
        } else if (e->type() == QEvent::Hide) {
            ++ocultaciones;
        }
        // Returning false lets the event go on to its widget; the filter only watches.
        return false;
    }
};

} // namespace

// The result window comes up once, already modal, and stays up from the
// import's start until the clerk closes it; when it waits for him it says
// the import ended and the busy wheel and bar are gone, after a failure too.
TEST_F(ImportacionClientesVentana, TheResultWindowIsShownOnceAndStaysUpUntilClosed)
{
    escribirFichero(MuestrasImportacion::ficheroClientes());
    // The failed import goes first: it creates the trigger that the second pass drops, and as it
    // stores nothing the second pass starts with no customers from the file.
    for (const bool falla : {true, false}) {
        SCOPED_TRACE(falla ? "failed import" : "import");
        MsgBox::reset();
        w.reset();
        if (falla) {
            gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER rechazo BEFORE INSERT ON Clientes "
                                              "BEGIN SELECT RAISE(ABORT, 'cliente rechazado'); END"));
            MsgBox::nextAnswer(vb::vbOK);
        } else {
            gdbDatos->ejecutar(QStringLiteral("DROP TRIGGER rechazo"));
        }
        VigiaImportando vigia;
        bool visible = false;
        // These start at values that the checks below reject, so the test fails if the window
        // never opens.
        int muestras = -1;
        int ocultaciones = -1;
        bool terminada = false;
        bool ocupada = true;
        Ventanas::alAbrir(QStringLiteral("frmImportando"), [&](QDialog& d) {
            auto& v = static_cast<frmImportando&>(d);
            visible = v.isVisible();
            // Copied before Esc is sent, because closing the window adds a hide: the count must be
            // 0 here and 1 once the command has returned.
            muestras = vigia.muestras;
            ocultaciones = vigia.ocultaciones;
            terminada = v.fraImpFinalizada->isVisible() && v.Label2->isVisible();
            auto* rueda = v.Gif89a1->findChild<QTimer*>();
            // The wheel counts as stopped when it has no timer or an idle one, but the wheel and
            // the bar must also be out of sight.
            ocupada = v.Gif89a1->isVisible() || v.prgImportando->isVisible() || (rueda && rueda->isActive());
            QTest::keyClick(v.txtIncidencias, Qt::Key_Escape);
            return v.result();
        });
        ejecutar(fichero);
        ASSERT_EQ(shown().size(), falla ? 3 : 2);
        if (falla) {
            EXPECT_EQ(shown().at(1).text, QStringLiteral("Error en la importación de Clientes."));
        }
        EXPECT_TRUE(visible);
        EXPECT_EQ(muestras, 1) << "shown once";
        EXPECT_EQ(ocultaciones, 0) << "never hidden before the clerk closes it";
        EXPECT_TRUE(vigia.modalAlMostrar) << "modal from its one show";
        EXPECT_TRUE(terminada) << "it says the import ended";
        EXPECT_FALSE(ocupada) << "no busy wheel or bar left turning";
        EXPECT_EQ(vigia.ocultaciones, 1) << "closed by the clerk";
    }
}

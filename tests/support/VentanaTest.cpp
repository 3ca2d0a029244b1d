/*
 * Builds a complete throwaway installation for each window test and brings the program to the
 * state after a logon, using the program's own configuration reader and connection. The database
 * is seeded once and then copied, so a test pays for a file copy instead of a full creation.
 * Readers come from a factory that hands out the test reader until usarSimulador clears it. Events
 * advance only when a test calls entregarPendientes or dejarPasar, and the tear-down reports
 * leftovers before it wipes the shared state.
 */
#include "VentanaTest.h"

#include "BaseDatos.h"
#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "CodePage.h"
#include "Configuracion.h"
#include "Lectora.h"
#include "Ocupacion.h"
#include "OrigenTeclas.h"
#include "PasswordHash.h"
#include "ReinicioPruebas.h"
#include "Reloj.h"
#include "Semilla.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QCoreApplication>
#include <QDir>
#include <QWindow>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QString leer(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Creates the missing parent folders, which prepararInstalacion relies on for "config", absent
// from its own list. A short write counts as a failure.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + ruta.toStdString());
}

} // namespace

QString VentanaTest::clave()
{
    return QStringLiteral("clave de las pruebas de ventanas");
}

QString VentanaTest::plantilla()
{
    // Static like the path, so the folder lasts until the executable ends and is then removed with
    // the template in it. It is declared first because the initialiser of `ruta` uses it.
    static QTemporaryDir carpetaPlantilla;
    static const QString ruta = [] {
        const QString r = carpetaPlantilla.filePath(QStringLiteral("plantilla.mcr"));
        Semilla::crear(r, clave(), QStringLiteral("ADMIN"), QStringLiteral("Supervisorial"),
                       leer(sourcePath(QStringLiteral("src/resources/schema.sql"))),
                       leer(sourcePath(QStringLiteral("src/resources/bancos.csv"))));
        auto bd = BaseDatos::abrir(r, clave());
        bd->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES (?, ?)"),
                     {kIdOrdenante, kNombreOrdenante});
        bd->ejecutar(QStringLiteral("INSERT INTO Usuarios (IdUsuario, CodUsuario, Pasword, Nombre, Permisos, Activo) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {kIdUsuario, kCodUsuario, PasswordHash::hash(kPassword, 1000), QStringLiteral("Usuario de prueba"),
                      QStringLiteral("0001"), -1});
        // Links the test user to the test company; both rows are already in place at this point.
        bd->ejecutar(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES (?, ?)"),
                     {kIdOrdenante, kIdUsuario});
        // The column takes a number while the run's variable gstrIdRemesaSR holds text, so the
        // constant "1" is converted to 1 here only.
        bd->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo, Importe) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {kIdRemesaSR.toInt(), kIdOrdenante, QStringLiteral("DOCUMENTOS"), QStringLiteral("SR"), 0});
        return r;
    }();
    return ruta;
}

void VentanaTest::prepararInstalacion()
{
    const QString programa = carpeta.file(QStringLiteral("programa"));
    rutaBD = carpeta.file(QStringLiteral("datos/ZVI.mcr"));
    rutaIni = carpeta.file(QStringLiteral("config/ZVIngresos.ini"));
    rutaImagenes = carpeta.file(QStringLiteral("imagenes"));
    const QString runtime = carpeta.file(QStringLiteral("run"));
    // QFile::copy does not create folders, so "datos" has to exist before the template is copied
    // into it.
    for (const QString& d : {programa, rutaImagenes, runtime, carpeta.file(QStringLiteral("datos")),
                             carpeta.file(QStringLiteral("export")), carpeta.file(QStringLiteral("historico"))})
        QDir().mkpath(d);
    if (!QFile::copy(plantilla(), rutaBD))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(rutaBD, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QList<std::pair<QString, QString>> claves{
        {QStringLiteral("Importe remesa truncable"), QStringLiteral("30000")},
        {QStringLiteral("Fichero Exportacion"), carpeta.file(QStringLiteral("export/"))},
        {QStringLiteral("Historico"), carpeta.file(QStringLiteral("historico/"))},
        {QStringLiteral("BBDD"), rutaBD},
        {QStringLiteral("Clave BBDD"), clave()},
        {QStringLiteral("URL"), QStringLiteral("https://banco.example/")},
        {QStringLiteral("Copia BBDD"), carpeta.file(QStringLiteral("datos/copia.mcr"))},
        {QStringLiteral("Importe Validacion"), QStringLiteral("3000")},
        {QStringLiteral("URL Envio"), QStringLiteral("https://banco.example/envio")},
        {QStringLiteral("Ruta Imagenes"), rutaImagenes},
        {QStringLiteral("Generico Error"), QStringLiteral("S")},
        {QStringLiteral("BBDDOverflow"), QStringLiteral("100")},
    };
    // Each pair becomes one CRLF line in Windows-1252, for example "Importe Validacion=3000".
    QByteArray ini = "[Datos ZVIngresos]\r\n";
    for (const auto& [k, v] : claves)
        ini += CodePage::aWindows1252(k + QLatin1Char('=') + v) + "\r\n";
    escribir(rutaIni, ini);

    m_registro = std::make_unique<RegistroTemporal>(carpeta.file(QStringLiteral("registro.ini")));
    // Needs the redirection made just above: without it PathINI would be written to whatever
    // registry the process used before.
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                   QStringLiteral("PathINI"), rutaIni);
    // Presence is kept apart from the value, so the tear-down can tell a variable that was set but
    // empty from one that was not set.
    m_habiaRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    m_runtimeAnterior = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    Tools::fijarCarpetaPrograma(programa);
}

void VentanaTest::SetUp()
{
    ZviTest::SetUp();
    ReinicioPruebas::todo();
    setNow(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
    prepararInstalacion();

    QString usuario;
    QString empresa;
    // A failed ASSERT leaves SetUp at once and GoogleTest skips the test body but still runs
    // TearDown, which therefore checks gdbDatos before using it.
    ASSERT_TRUE(Tools::blnLeerConfiguracion(usuario, empresa)) << "the fixture's installation is refused";
    ASSERT_TRUE(MsgBox::shown().isEmpty());
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));

    // The run after a logon.
    gintIdioma = 1;
    glngIdUsuario = kIdUsuario;
    gstrIdOrdenante = kIdOrdenante;
    gstrIdRemesaSR = kIdRemesaSR;
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    // With a threshold of "30000" this is "30000 €". The smaller labels use <=, so an amount equal
    // to the threshold belongs to them.
    const QString umbral = gstrImporteTruncable + QStringLiteral(" €");
    gstrZelvMenor = QStringLiteral("ZELVARONE <= ") + umbral;
    gstrZelvMayor = QStringLiteral("ZELVARONE > ") + umbral;
    gstrOtrasEntMenor = QStringLiteral("OTRAS ENTIDADES <= ") + umbral;
    gstrOtrasEntMayor = QStringLiteral("OTRAS ENTIDADES > ") + umbral;
    gstrAltaDocumentos = QStringLiteral("ALTA DOCUMENTOS");
    gstrHistorico = QStringLiteral("HISTORICO");
    gstrLectora = QStringLiteral("Prueba");

    Globals::fijarAbridorModal(&Ventanas::modal);
    Globals::fijarFabricaLectora([this](const QString&, QObject* parent) -> Comunica* {
        auto* l = new LectoraPrueba(parent);
        m_lectora = l;
        return l;
    });
}

void VentanaTest::usarSimulador(const QByteArray& guion)
{
    const QString modelo = Tools::strCarpetaPrograma() + QStringLiteral("/Lectoras/Simulador");
    QDir().mkpath(modelo);
    const QString plugin = buildPath(QStringLiteral("bin/Lectoras/Simulador/Ravolect.so"));
    // QFile::copy does not overwrite, so call this at most once in a test.
    if (!QFile::copy(plugin, modelo + QStringLiteral("/Ravolect.so")))
        throw std::runtime_error("the simulated reader is not built: " + plugin.toStdString());
    escribir(modelo + QStringLiteral("/Config.ini"),
             "[LectoraUSB]\r\nDirectorioImg=" + QFile::encodeName(rutaImagenes)
                 + "\r\n\r\n[Simulador]\r\nGuion=guion.txt\r\nRitmo=0\r\nActiva=1\r\n");
    escribir(modelo + QStringLiteral("/guion.txt"), guion);
    gstrLectora = QStringLiteral("Simulador");
    // Only readers made from now on are affected, so call this before opening the window.
    Globals::fijarFabricaLectora({});
}

void VentanaTest::entregarPendientes()
{
    // The check comes after a turn, so posted calls run even without a test reader. It stops when
    // nothing is pending or the reader may not deliver yet; the limit of 100 keeps reads that keep
    // raising others from looping for ever.
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!m_lectora || m_lectora->pendientes() == 0 || !m_lectora->puedeEntregar())
            break;
    }
    // What the last delivery queued in its window.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void VentanaTest::dejarPasar(int ms)
{
    // Moved first, so the checks below already run at the new time.
    Reloj::avanzar(ms);
    // As the program's timers give the turns: the keys' bound (his held
    // pointer, then the reads), then what waits for a box gone.
    Ocupacion::revisarTeclasEnCamino();
    OrigenTeclas::revisar();
    if (m_lectora)
        m_lectora->reintentar();
    entregarPendientes();
}

void VentanaTest::comoElPrograma(QWidget& ventana, QWidget* principal)
{
    // Qt applies modality when a window is shown, hence the need to call this beforehand.
    ventana.setWindowModality(Qt::ApplicationModal);
    OrigenTeclas::formularioModal(ventana);
    // Not its child, so the test owns it; it stands over the main window
    // all the same.
    if (principal) {
        // Forces the native window into being, since windowHandle() is null until then.
        // `principal` needs its own already, or no transient parent is set.
        ventana.winId();
        ventana.windowHandle()->setTransientParent(principal->windowHandle());
    }
}

void VentanaTest::TearDown()
{
    if (Ventanas::pendientes() != 0)
        ADD_FAILURE() << Ventanas::pendientes() << " queued window handlers were not used";
    if (gdbDatos && gdbDatos->nivelesAbiertos() != 0)
        ADD_FAILURE() << "a transaction guard was left open";
    try {
        // Closes only when no transaction guard is open. A failure while closing is reported as a
        // test failure, so the rest of the clean-up still runs.
        if (gdbDatos && gdbDatos->nivelesAbiertos() == 0)
            gobjConexion->closeConnection();
    } catch (const Failure& f) {
        ADD_FAILURE() << "closing the database: " << f.what();
    }
    gdbDatos.reset();
    gobjConexion.Liberar();
    ZviTest::TearDown();
    ReinicioPruebas::todo();
    Tools::fijarCarpetaPrograma(QString());
    if (m_habiaRuntime)
        qputenv("XDG_RUNTIME_DIR", m_runtimeAnterior);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    // Given back last, so anything the steps above write to the registry still lands in the test's
    // file.
    m_registro.reset();
}

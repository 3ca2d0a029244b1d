/*
 * Runs the database upkeep (compaction, repair, backup, purge, compaction at exit, first-start
 * seed) on real files and judges it by what remains: bytes, rows, names, modes, message boxes and
 * the reopened connection. The routines in Tools take paths and key from gstrRutaBD,
 * gstrRutaCopiaBD and gstrPasswordBD, so these are set first. Hooks of MantenimientoBD let a test
 * count the steps, throw or stop at one, or refuse a change of group. The live file's bytes are
 * read with the connection closed, before and after a routine. Where a process has to die or
 * change its user, a child process does the work.
 */
#include "BDTemporal.h"
#include "BloqueoPresencia.h"
#include "EnviosEnCurso.h"
#include "MantenimientoBD.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QCursor>
#include <QProcess>
#include <QProcessEnvironment>
#include <QGuiApplication>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using MantenimientoBD::Paso;

const QString kClave = QStringLiteral("clave del mantenimiento");
const QString kCrLf = QStringLiteral("\r\n");
// Rows that llenar() leaves in Bancos, with the codes 0000 to 0039.
constexpr int kBancos = 40;

QByteArray contenido(const QString& ruta)
{
    // A file that cannot be opened gives the same empty array as an empty file, so a comparison
    // means something only for a file known to exist.
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Rows of Bancos in the file opened with the key; -1 when it does not open.
qint64 bancosEn(const QString& ruta)
{
    try {
        // Opened apart from gobjConexion, so the count comes from the file named here, whatever
        // the live connection has open. A Failure, such as that of a wrong key, becomes -1, which
        // no row count can equal.
        std::unique_ptr<BaseDatos> bd = BaseDatos::abrir(ruta, kClave);
        return bd->consulta(QStringLiteral("SELECT count(*) FROM Bancos")).value(0).toLongLong();
    } catch (const Failure&) {
        return -1;
    }
}

QStringList archivosDe(const QString& carpeta)
{
    // Hidden files are listed too, so a leftover whose name starts with a dot is seen. The list
    // comes sorted by name, and the expected lists are written in that order. A missing folder
    // gives an empty list.
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Gives each test a keyed database in datos, filled and open, and an empty copias folder for the
// backups. The two folders are kept apart so that a stray file in either shows up in its listing.
class MantenimientoBDTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        QDir(carpeta.path()).mkpath(QStringLiteral("datos"));
        QDir(carpeta.path()).mkpath(QStringLiteral("copias"));
        gstrPasswordBD = kClave;
        gstrRutaBD = crearBDPrueba(carpeta, QStringLiteral("datos/zvi.mcr"), kClave);
        gstrRutaCopiaBD = carpeta.file(QStringLiteral("copias/zvi.mcr"));
        llenar(gstrRutaBD);
        gobjConexion->openConnection(gstrRutaBD);
    }
    void TearDown() override
    {
        // Cleared first: a test's observer may hold references to locals of its body, which no
        // longer exist here, and closing must not reach it.
        MantenimientoBD::fijarObservador({});
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
        ZviTest::TearDown();
    }

    /// kBancos rows, and many more written and deleted, so that the file
    /// has free pages that a compaction drops.
    static void llenar(const QString& ruta)
    {
        std::unique_ptr<BaseDatos> bd = BaseDatos::abrir(ruta, kClave);
        const QString relleno(400, QLatin1Char('x'));
        const int nivel = bd->abrirNivel();
        // Codes have four digits with leading zeros, so comparing them as text agrees with
        // comparing numbers: 0000 to 0299 are written, then 0040 and up are deleted, which leaves
        // kBancos rows.
        for (int i = 0; i < 300; ++i)
            bd->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES (?, ?)"),
                         {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), relleno});
        bd->ejecutar(QStringLiteral("DELETE FROM Bancos WHERE Codigo >= ?"),
                     {QStringLiteral("%1").arg(kBancos, 4, 10, QLatin1Char('0'))});
        bd->confirmarNivel(nivel);
    }

    QString datos() const { return carpeta.file(QStringLiteral("datos")); }
    QString copias() const { return carpeta.file(QStringLiteral("copias")); }

    /// Exactly one box was shown, with this text, style and title.
    void unaCaja(const QString& texto, int estilo, const QString& titulo, const char* caso = "")
    {
        // A failed ASSERT leaves just this helper and the calling test goes on; here it keeps
        // first() from reading an empty list.
        ASSERT_EQ(shown().size(), 1) << caso;
        EXPECT_EQ(shown().first().text, texto) << caso;
        EXPECT_EQ(shown().first().style, estilo) << caso;
        EXPECT_EQ(shown().first().title, titulo) << caso;
    }

    /// The database is open again on its path and the pointer is normal.
    void abiertaDeNuevo(const char* caso = "")
    {
        // The ASSERT stops the helper before an empty gdbDatos is used. A null override cursor
        // means that the hourglass was taken off again.
        ASSERT_TRUE(gdbDatos) << caso;
        EXPECT_EQ(gdbDatos->ruta(), gstrRutaBD) << caso;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << caso;
    }

    /// Only the database, its lock and (optionally) the given names remain.
    void sinRestos(const QString& carpetaArchivos, const QStringList& esperados, const char* caso = "")
    {
        EXPECT_EQ(archivosDe(carpetaArchivos), esperados) << caso;
    }

    TempFolder carpeta;
};

TEST_F(MantenimientoBDTest, CompactAndRepairKeepEveryRowAndTheKeyAndDifferOnlyInTheirMessage)
{
    // modo is what CompactarBD receives, empty for compaction and R for repair; texto is the
    // number of the resource string expected in the box.
    struct Caso {
        const char* nombre;
        QString modo;
        qint32 texto;
    };
    const Caso casos[] = {
        {"compact", QString(), 10682},
        {"repair", QStringLiteral("R"), 10683},
    };
    int esperando = 0;
    // Called at each step of the upkeep. The bool is added as 0 or 1, so the count grows only
    // where the wait cursor is set.
    MantenimientoBD::fijarObservador([&](Paso) {
        const QCursor* puntero = QGuiApplication::overrideCursor();
        esperando += puntero && puntero->shape() == Qt::WaitCursor;
    });
    for (const Caso& c : casos) {
        MsgBox::reset();
        // Answers are queued before the routine runs, one for each box it is expected to show.
        MsgBox::nextAnswer(vb::vbOK);
        const qint64 antes = QFileInfo(gstrRutaBD).size();
        esperando = 0;
        Tools::CompactarBD(c.modo);
        EXPECT_EQ(esperando, 5) << c.nombre << ": the hourglass shows at every step";
        unaCaja(LoadResString(c.texto), vb::vbInformation, QStringLiteral("Talvenor"), c.nombre);
        abiertaDeNuevo(c.nombre);
        gobjConexion->closeConnection();
        EXPECT_EQ(bancosEn(gstrRutaBD), kBancos) << c.nombre;
        // Equal sizes are allowed: the repair runs on the file that the compaction has already
        // shrunk. The strict bound comes after the loop.
        EXPECT_LE(QFileInfo(gstrRutaBD).size(), antes) << c.nombre;
        EXPECT_EQ(QFileInfo(gstrRutaBD).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
            << c.nombre;
        sinRestos(datos(), {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")}, c.nombre);
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("./bd1.mdb"))) << c.nombre;
        gobjConexion->openConnection(gstrRutaBD);
    }
    gobjConexion->closeConnection();
    // The filler alone was 300 * 400 = 120000 characters, while the 40 rows left hold 40 * 400 =
    // 16000, so a file that kept its free pages would be over the bound.
    EXPECT_LT(QFileInfo(gstrRutaBD).size(), 300 * 400) << "the free pages are gone";
}

TEST_F(MantenimientoBDTest, BackupBecomesTheLiveDatabaseAndEndsUnderItsMcrName)
{
    // copia is the path put in gstrRutaCopiaBD, final the name under which the backup must lie at
    // the end: a path in .mdb still gives a .mcr file.
    struct Caso {
        const char* nombre;
        QString copia;
        QString final;
    };
    const Caso casos[] = {
        {"mcr backup", QStringLiteral("copias/zvi.mcr"), QStringLiteral("copias/zvi.mcr")},
        {"mdb backup", QStringLiteral("copias/zvi.mdb"), QStringLiteral("copias/zvi.mcr")},
    };
    for (const Caso& c : casos) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        // Takes away the backup of the case before; with it there, the routine would ask about
        // overwriting and use up the answer meant for the success box.
        QFile::remove(carpeta.file(QStringLiteral("copias/zvi.mcr")));
        gstrRutaCopiaBD = carpeta.file(c.copia);
        Tools::CopiaSeguridad();
        unaCaja(QStringLiteral("La copia de seguridad se ha realizado correctamente."), vb::vbInformation,
                QStringLiteral("Copia de seguridad"), c.nombre);
        abiertaDeNuevo(c.nombre);
        gobjConexion->closeConnection();
        const QString final = carpeta.file(c.final);
        EXPECT_EQ(archivosDe(copias()), QStringList{QFileInfo(final).fileName()}) << c.nombre;
        EXPECT_EQ(bancosEn(final), kBancos) << c.nombre;
        EXPECT_EQ(contenido(gstrRutaBD), contenido(final)) << c.nombre << ": the live file is the backup";
        sinRestos(datos(), {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")}, c.nombre);
        gobjConexion->openConnection(gstrRutaBD);
    }
}

TEST_F(MantenimientoBDTest, AnExistingBackupIsReplacedOnlyWhenTheUserSaysYes)
{
    // The path set is zvi.mdb both times, and the old backup lies once under its .mcr form and
    // once under the path itself. Either one must bring up the question, which names the path set,
    // not the file found.
    for (const QString& nombre : {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mdb")}) {
        gstrRutaCopiaBD = carpeta.file(QStringLiteral("copias/zvi.mdb"));
        const QString vieja = carpeta.write(QStringLiteral("copias/") + nombre, QByteArray("copia anterior"));
        const QString pregunta = QStringLiteral("La Base de datos ") + gstrRutaCopiaBD +
                                 QStringLiteral(" ya existe.\r\n\r\n¿Desea sobreescribirla?");

        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbNo);
        Tools::CopiaSeguridad();
        unaCaja(pregunta, vb::vbYesNo, QStringLiteral("Copia de seguridad"), "No");
        abiertaDeNuevo("No");
        EXPECT_EQ(contenido(vieja), QByteArray("copia anterior"));
        EXPECT_EQ(archivosDe(copias()), QStringList{nombre});

        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbOK);
        Tools::CopiaSeguridad();
        ASSERT_EQ(shown().size(), 2);
        EXPECT_EQ(shown().at(0).text, pregunta);
        EXPECT_EQ(shown().at(1).text, QStringLiteral("La copia de seguridad se ha realizado correctamente."));
        EXPECT_EQ(shown().at(1).style, vb::vbInformation);
        EXPECT_EQ(shown().at(1).title, QStringLiteral("Copia de seguridad"));
        abiertaDeNuevo("Yes");
        EXPECT_EQ(archivosDe(copias()), QStringList{QStringLiteral("zvi.mcr")});
        EXPECT_EQ(bancosEn(carpeta.file(QStringLiteral("copias/zvi.mcr"))), kBancos);
        QFile::remove(carpeta.file(QStringLiteral("copias/zvi.mcr")));
    }
}

TEST_F(MantenimientoBDTest, BackupWithPurgeKeepsThePurgedRowsInTheCopyAndReportsAPurgeThatStopped)
{
    // resultado plays the purge, which may return true, return false or throw; quedan is the
    // number of rows then left in the live database.
    struct Caso {
        const char* nombre;
        std::function<bool()> resultado;
        QString texto;
        int estilo;
        QString titulo;
        qint64 quedan;
    };
    // Deletes the ten codes 0000 to 0009 from the open database, which leaves 40 - 10 = 30 rows.
    const auto borrar = [] {
        gobjConexion->Execute(QStringLiteral("DELETE FROM Bancos WHERE Codigo < ?"), {QStringLiteral("0010")});
    };
    // A purge that returns false keeps what it has deleted so far, so 30 rows stay; the one that
    // throws has deleted nothing and leaves 40. In both cases the box is an exclamation instead of
    // the success message.
    const Caso casos[] = {
        {"purge done", [&] { borrar(); return true; },
         QStringLiteral("La copia de seguridad se ha realizado correctamente."), vb::vbInformation,
         QStringLiteral("Copia de seguridad"), kBancos - 10},
        {"purge stopped", [&] { borrar(); return false; }, QStringLiteral("No se pudo realizar la operación"),
         vb::vbExclamation, QStringLiteral("Talvenor"), kBancos - 10},
        {"purge failed", [&]() -> bool { throw Failure(3260, QStringLiteral("CRemesasCtrl"), QStringLiteral("bloqueado")); },
         QStringLiteral("bloqueado"), vb::vbExclamation, QStringLiteral("Talvenor"), kBancos},
    };
    for (const Caso& c : casos) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        QFile::remove(gstrRutaCopiaBD);
        // The live database is built afresh, since the purge of the case before may have taken
        // rows from it. It is closed before its file is removed.
        gobjConexion->closeConnection();
        QFile::remove(gstrRutaBD);
        gstrRutaBD = crearBDPrueba(carpeta, QStringLiteral("datos/zvi.mcr"), kClave);
        llenar(gstrRutaBD);
        gobjConexion->openConnection(gstrRutaBD);
        QString fecha;
        // The purge receives the date just as it was given, and it can work through gobjConexion,
        // so the connection is open by the time it is called.
        Tools::CopiaSeguridadFecha(QStringLiteral("31/12/2025"), [&](const QString& f) {
            fecha = f;
            return c.resultado();
        });
        EXPECT_EQ(fecha, QStringLiteral("31/12/2025")) << c.nombre;
        unaCaja(c.texto, c.estilo, c.titulo, c.nombre);
        abiertaDeNuevo(c.nombre);
        gobjConexion->closeConnection();
        EXPECT_EQ(bancosEn(gstrRutaBD), c.quedan) << c.nombre;
        EXPECT_EQ(bancosEn(gstrRutaCopiaBD), kBancos) << c.nombre << ": the copy was taken before the purge";
        gobjConexion->openConnection(gstrRutaBD);
    }
}

TEST_F(MantenimientoBDTest, KeepingTheOldBackupPurgesNothing)
{
    const QByteArray vieja = QByteArray("copia anterior");
    carpeta.write(QStringLiteral("copias/zvi.mcr"), vieja);
    MsgBox::nextAnswer(vb::vbNo);
    bool depurada = false;
    Tools::CopiaSeguridadFecha(QStringLiteral("31/12/2025"), [&](const QString&) { return depurada = true; });
    EXPECT_FALSE(depurada);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().style, vb::vbYesNo);
    abiertaDeNuevo();
    EXPECT_EQ(contenido(gstrRutaCopiaBD), vieja);
}

// When the database cannot even be opened again, the failure is followed by
// the open failure, and nothing ends uncontrolled.
TEST_F(MantenimientoBDTest, ADatabaseThatCannotBeOpenedAgainIsReportedAfterTheFailure)
{
    gobjConexion->closeConnection();
    const QByteArray antes = contenido(gstrRutaBD);
    // Changed once the database is closed, so the routine fails on the key and so does the opening
    // that follows it: two boxes, the failure and then the connection error.
    gstrPasswordBD = QStringLiteral("otra clave");
    for (const auto& mantener : {std::function<void()>([] { Tools::CompactarBD(QString()); }),
                                 std::function<void()>([] { Tools::CopiaSeguridad(); })}) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer(vb::vbOK);
        mantener();
        ASSERT_EQ(shown().size(), 2);
        EXPECT_EQ(shown().at(0).text,
                  QStringLiteral("No es una contraseña válida o el archivo no es una base de datos."));
        EXPECT_EQ(shown().at(0).style, vb::vbExclamation);
        EXPECT_EQ(shown().at(1).text, QStringLiteral("Error de conexión\r\nNo se pudo abrir la Base de Datos"));
        EXPECT_EQ(shown().at(1).style, vb::vbCritical);
        EXPECT_EQ(shown().at(1).title, QStringLiteral("Talvenor"));
        EXPECT_FALSE(gdbDatos);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(contenido(gstrRutaBD), antes);
        EXPECT_FALSE(QFileInfo::exists(gstrRutaCopiaBD));
    }
}

// Another program with the database open keeps every upkeep out, and the
// file is left byte for byte as it was.
TEST_F(MantenimientoBDTest, RefusedWhileAnotherProgramHasTheDatabaseOpen)
{
    const QString rechazo = QStringLiteral("No se pudo realizar la operación.La BBDD se encuentra abierta por otro usuario");
    struct Caso {
        const char* nombre;
        std::function<void()> mantener;
        // False for the compaction at exit, which gives way without a box.
        bool avisa;
    };
    const Caso casos[] = {
        {"compact", [] { Tools::CompactarBD(QString()); }, true},
        {"repair", [] { Tools::CompactarBD(QStringLiteral("R")); }, true},
        {"backup", [] { Tools::CopiaSeguridad(); }, true},
        {"backup with purge", [] { Tools::CopiaSeguridadFecha(QStringLiteral("01/01/2026"), [](const QString&) { return true; }); }, true},
        {"exit compaction", [] { gobjConexion->closeConnection(); Tools::CompactarBDSalida(); }, false},
    };
    for (const Caso& c : casos) {
        gobjConexion->closeConnection();
        const QByteArray antes = contenido(gstrRutaBD);
        // Plays the other program: a shared lock taken with an object of its own while the
        // connection is closed. The connection then opens beside it, but the upkeep cannot have
        // the file to itself. The object lives for one pass of the loop.
        BloqueoPresencia otroPrograma;
        otroPrograma.compartir(gstrRutaBD);
        gobjConexion->openConnection(gstrRutaBD);
        MsgBox::reset();
        if (c.avisa)
            MsgBox::nextAnswer(vb::vbOK);
        c.mantener();
        if (c.avisa) {
            unaCaja(rechazo, vb::vbExclamation, QStringLiteral("Talvenor"), c.nombre);
            abiertaDeNuevo(c.nombre);
        } else {
            EXPECT_TRUE(shown().isEmpty()) << c.nombre;
        }
        gobjConexion->closeConnection();
        EXPECT_EQ(contenido(gstrRutaBD), antes) << c.nombre;
        EXPECT_FALSE(QFileInfo::exists(gstrRutaCopiaBD)) << c.nombre;
        sinRestos(datos(), {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")}, c.nombre);
    }
}

// A failure at any step leaves the database as it was, removes the partial
// copy and says what went wrong.
TEST_F(MantenimientoBDTest, AFailureHalfWayLosesNothingAndIsReported)
{
    struct Rutina {
        const char* nombre;
        std::function<void()> mantener;
        // Chooses the box style: the compaction at exit reports with a plain OK box. It also
        // leaves the connection closed, so reopening is not checked for it.
        bool avisaConExclamacion;
    };
    const Rutina rutinas[] = {
        {"compact", [] { Tools::CompactarBD(QString()); }, true},
        {"backup", [] { Tools::CopiaSeguridad(); }, true},
        {"exit compaction", [] { gobjConexion->closeConnection(); Tools::CompactarBDSalida(); }, false},
    };
    // The steps before the new file takes the database's place, so a failure at each must leave
    // the old bytes.
    const Paso pasos[] = {Paso::Bloqueada, Paso::TemporalCreado, Paso::TemporalEscrito, Paso::TemporalComprobado};
    for (const Rutina& r : rutinas) {
        for (const Paso p : pasos) {
            const std::string caso = std::string(r.nombre) + " at step " + std::to_string(int(p));
            gobjConexion->closeConnection();
            const QByteArray antes = contenido(gstrRutaBD);
            gobjConexion->openConnection(gstrRutaBD);
            // Throwing from the observer makes the routine fail inside that step, just where its
            // own code would. A backup creates more than one temporary file; the throw comes the
            // first time the step is reached.
            MantenimientoBD::fijarObservador([p](Paso ahora) {
                if (ahora == p)
                    throw Failure(ErrNum::DiskFull, QStringLiteral("prueba"), QStringLiteral("Disco lleno"));
            });
            MsgBox::reset();
            MsgBox::nextAnswer(vb::vbOK);
            r.mantener();
            MantenimientoBD::fijarObservador({});
            unaCaja(QStringLiteral("Disco lleno"), r.avisaConExclamacion ? vb::vbExclamation : vb::vbOKOnly,
                    QStringLiteral("Talvenor"), caso.c_str());
            if (r.avisaConExclamacion)
                abiertaDeNuevo(caso.c_str());
            gobjConexion->closeConnection();
            EXPECT_EQ(contenido(gstrRutaBD), antes) << caso;
            EXPECT_EQ(archivosDe(copias()), QStringList()) << caso;
            sinRestos(datos(), {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")}, caso.c_str());
            gobjConexion->openConnection(gstrRutaBD);
        }
    }
}

TEST_F(MantenimientoBDTest, ABackupIntoAMissingFolderLeavesTheDatabaseAsItWas)
{
    // The folder was never created, so the new file cannot be made; the live database must not
    // have been touched by then.
    gstrRutaCopiaBD = carpeta.file(QStringLiteral("no-existe/zvi.mcr"));
    gobjConexion->closeConnection();
    const QByteArray antes = contenido(gstrRutaBD);
    gobjConexion->openConnection(gstrRutaBD);
    MsgBox::nextAnswer(vb::vbOK);
    Tools::CopiaSeguridad();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().style, vb::vbExclamation);
    EXPECT_EQ(shown().first().title, QStringLiteral("Talvenor"));
    EXPECT_TRUE(shown().first().text.contains(QStringLiteral("no-existe"))) << shown().first().text.toStdString();
    abiertaDeNuevo();
    gobjConexion->closeConnection();
    EXPECT_EQ(contenido(gstrRutaBD), antes);
}

TEST_F(MantenimientoBDTest, ExitCompactionLeavesAnEncryptedFileUnderTheMcrName)
{
    struct Caso {
        const char* nombre;
        QString bd;
        QString temporal;
        QStringList quedan;
    };
    // With vieja.mdb the data ends in vieja.mcr, while the lock file keeps the name taken from the
    // old path, vieja.mdb.lck. The first case runs before vieja.mdb is opened, so its list has no
    // such lock yet.
    const Caso casos[] = {
        {"mcr database", QStringLiteral("datos/zvi.mcr"), QStringLiteral("datos/zvitemp.mcr"),
         {QStringLiteral("vieja.mdb"), QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")}},
        {"mdb database", QStringLiteral("datos/vieja.mdb"), QStringLiteral("datos/viejatemp.mcr"),
         {QStringLiteral("vieja.mcr"), QStringLiteral("vieja.mdb.lck"), QStringLiteral("zvi.mcr"),
          QStringLiteral("zvi.mcr.lck")}},
    };
    gobjConexion->closeConnection();
    QFile::copy(gstrRutaBD, carpeta.file(QStringLiteral("datos/vieja.mdb")));
    const QString raiz = carpeta.path();
    ASSERT_FALSE(raiz.contains(QLatin1Char('.'))) << "the temporary name is cut at the first dot";
    for (const Caso& c : casos) {
        MsgBox::reset();
        gstrRutaBD = carpeta.file(c.bd);
        Tools::CompactarBDSalida();
        EXPECT_TRUE(shown().isEmpty()) << c.nombre;
        EXPECT_EQ(gstrRutaBDTemp, carpeta.file(c.temporal)) << c.nombre;
        EXPECT_EQ(bancosEn(MantenimientoBD::formaMcr(gstrRutaBD)), kBancos) << c.nombre;
        sinRestos(datos(), c.quedan, c.nombre);
    }
}

TEST_F(MantenimientoBDTest, ExitCompactionOfAPathWithoutADotFailsAndChangesNothing)
{
    gobjConexion->closeConnection();
    const QString sinPunto = carpeta.file(QStringLiteral("datos/zvi"));
    // The temporary name is cut at the first dot of the path. With no dot there, no name can be
    // made, and the routine reports an invalid call and leaves the file alone.
    QFile::rename(gstrRutaBD, sinPunto);
    gstrRutaBD = sinPunto;
    const QByteArray antes = contenido(gstrRutaBD);
    MsgBox::nextAnswer(vb::vbOK);
    Tools::CompactarBDSalida();
    unaCaja(QStringLiteral("Llamada a procedimiento o argumento no válidos"), vb::vbOKOnly, QStringLiteral("Talvenor"));
    EXPECT_EQ(contenido(gstrRutaBD), antes);
    // The lock file is the one of the old name, left from SetUp; the renamed database gets none of
    // its own.
    EXPECT_EQ(archivosDe(datos()), (QStringList{QStringLiteral("zvi"), QStringLiteral("zvi.mcr.lck")}));
}

TEST_F(MantenimientoBDTest, FirstStartPutsTheSeedInPlaceAndRemovesLeftoverSeeds)
{
    gobjConexion->closeConnection();
    const QByteArray semilla = contenido(gstrRutaBD);
    struct Caso {
        const char* nombre;
        QString bd;           // gstrRutaBD, relative to the folder
        QStringList antes;    // files written first (copies of the seed)
        QStringList despues;  // files left
        bool aviso;
    };
    // The seed goes to the .mcr form of the path, so zvi.mdb ends as zvi.mcr. With a database
    // already there the seed is just removed, also when its name is in capitals. If the path is
    // the seed's own name, the file stays.
    const Caso casos[] = {
        {"only the seed", QStringLiteral("zvi.mcr"), {QStringLiteral("inicio.mcr")}, {QStringLiteral("zvi.mcr")}, false},
        {"mdb path", QStringLiteral("zvi.mdb"), {QStringLiteral("inicio.mcr")}, {QStringLiteral("zvi.mcr")}, false},
        {"seed beside the database", QStringLiteral("zvi.mcr"), {QStringLiteral("zvi.mcr"), QStringLiteral("INICIO.MCR")},
         {QStringLiteral("zvi.mcr")}, false},
        {"seed beside the mcr form", QStringLiteral("zvi.mdb"), {QStringLiteral("zvi.mcr"), QStringLiteral("inicio.mcr")},
         {QStringLiteral("zvi.mcr")}, false},
        {"database named as the seed", QStringLiteral("inicio.mcr"), {QStringLiteral("inicio.mcr")},
         {QStringLiteral("inicio.mcr")}, false},
        {"no seed, no database", QStringLiteral("zvi.mcr"), {}, {}, true},
    };
    for (const Caso& c : casos) {
        TempFolder instalacion;
        for (const QString& nombre : c.antes)
            instalacion.write(nombre, semilla);
        gstrRutaBD = instalacion.file(c.bd);
        MsgBox::reset();
        if (c.aviso)
            MsgBox::nextAnswer(vb::vbOK);
        Tools::PrepararBDInicio();
        EXPECT_EQ(archivosDe(instalacion.path()), c.despues) << c.nombre;
        if (c.aviso) {
            ASSERT_EQ(shown().size(), 1) << c.nombre;
            EXPECT_EQ(shown().first().title, QStringLiteral("Talvenor")) << c.nombre;
            EXPECT_TRUE(shown().first().text.contains(QStringLiteral("inicio.mcr"))) << c.nombre;
        } else {
            EXPECT_TRUE(shown().isEmpty()) << c.nombre;
            // The starting files all hold the same bytes, so this shows that the data is whole;
            // which names stay is settled by the listing.
            EXPECT_EQ(contenido(instalacion.file(c.despues.first())), semilla) << c.nombre;
        }
    }
}

TEST_F(MantenimientoBDTest, NamesOfTheFiles)
{
    // The change works on the whole path, folder names included, and it is case-sensitive: .mdb
    // becomes .mcr wherever it stands, while .MDB is left alone.
    EXPECT_EQ(MantenimientoBD::formaMcr(QStringLiteral("/a.mdb/b.mdb")), QStringLiteral("/a.mcr/b.mcr"));
    EXPECT_EQ(MantenimientoBD::formaMcr(QStringLiteral("/a/b.MDB")), QStringLiteral("/a/b.MDB"));
    EXPECT_EQ(MantenimientoBD::carpetaDe(QStringLiteral("/a/b/c.mcr")), QStringLiteral("/a/b/"));
    // A bare file name has no folder part, so the seed is looked for under its plain name, in the
    // current folder.
    EXPECT_EQ(MantenimientoBD::carpetaDe(QStringLiteral("c.mcr")), QString());
    EXPECT_EQ(MantenimientoBD::rutaSemilla(QStringLiteral("c.mcr")), QStringLiteral("inicio.mcr"));
    EXPECT_EQ(MantenimientoBD::rutaTemporalSalida(QStringLiteral("/a/bd.mcr")), QStringLiteral("/a/bdtemp.mcr"));
    // Cut at the first dot even when it stands in a folder name: /a.b/bd.mcr keeps /a and gets
    // temp.mcr added.
    EXPECT_EQ(MantenimientoBD::rutaTemporalSalida(QStringLiteral("/a.b/bd.mcr")), QStringLiteral("/atemp.mcr"));
}

// A program killed at any step of a compaction or a backup leaves the
// database whole, and every name the program reads later either does not
// exist or holds a whole copy.
TEST_F(MantenimientoBDTest, KilledAtAnyStepLeavesTheDatabaseWholeAndNoPartialFileUnderATrustedName)
{
    struct Rutina {
        const char* nombre;
        void (*mantener)();
    };
    const Rutina rutinas[] = {
        {"compact", [] { Tools::CompactarBD(QString()); }},
        {"backup", [] { Tools::CopiaSeguridad(); }},
        {"exit compaction", [] { Tools::CompactarBDSalida(); }},
    };
    gstrRutaCopiaBD = carpeta.file(QStringLiteral("copias/zvi.mdb"));
    // An SQLite connection must not be carried across fork(), so the parent holds none when it
    // starts a child.
    gobjConexion->closeConnection();
    const auto restos = [&] {
        QStringList r;
        for (const QString& carpetaArchivos : {datos(), copias()})
            for (const QString& nombre : archivosDe(carpetaArchivos))
                if (nombre.endsWith(QLatin1String(".tmp")) || nombre.endsWith(QLatin1String(".tmp-journal")))
                    r << nombre;
        return r;
    };
    int conRestos = 0;
    for (const Rutina& r : rutinas) {
        int detenidos = 0;
        // k is the step call at which the child is stopped. With five step calls, passes 1 to 5
        // are killed; in pass 6 the observer never reaches k, the routine ends and the loop
        // breaks.
        for (int k = 1;; ++k) {
            const std::string caso = std::string(r.nombre) + ", stopped at step call " + std::to_string(k);
            // The child reports through listo that it stands at step k or has finished; seguir is
            // never written to and just keeps the child waiting.
            int listo[2];
            int seguir[2];
            ASSERT_EQ(::pipe(listo), 0);
            ASSERT_EQ(::pipe(seguir), 0);
            const pid_t hijo = ::fork();
            ASSERT_GE(hijo, 0);
            // The child closes the ends it does not use. As it gives up its own writing end of
            // seguir, the death of the parent ends the read, and the child leaves instead of
            // waiting for ever.
            if (hijo == 0) {
                ::close(listo[0]);
                ::close(seguir[1]);
                int llamadas = 0;
                MantenimientoBD::fijarObservador([&](Paso p) {
                    if (++llamadas != k)
                        return;
                    // The character of the step cannot be taken for the F of the finish as long as
                    // steps are numbered below 22, the distance from '0' to 'F'.
                    const char c = char('0' + int(p));
                    // _exit skips destructors and exit handlers, so the child's copy of the
                    // fixture cleans up nothing that belongs to the parent.
                    if (::write(listo[1], &c, 1) != 1)
                        ::_exit(2);
                    char x;
                    // Waits here until the parent kills it.
                    [[maybe_unused]] const ssize_t n = ::read(seguir[0], &x, 1);
                    ::_exit(3);
                });
                MsgBox::nextAnswer(vb::vbYes);
                r.mantener();
                const char fin = 'F';
                ::_exit(::write(listo[1], &fin, 1) == 1 ? 0 : 2);
            }
            ::close(listo[1]);
            ::close(seguir[0]);
            char c = 0;
            // The parent has closed its copy of listo[1], so a child that dies without a report
            // gives end of file and a result of 0 here, and the test fails instead of hanging.
            ASSERT_EQ(::read(listo[0], &c, 1), 1) << caso;
            // SIGKILL cannot be caught, so no cleanup code of the child runs.
            if (c != 'F')
                ::kill(hijo, SIGKILL);
            int estado = 0;
            // The files are looked at after the child has been reaped, when the system has closed
            // its files and dropped its locks.
            ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo) << caso;
            ::close(listo[0]);
            ::close(seguir[1]);
            if (c == 'F') {
                EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << caso;
                break;
            }
            ++detenidos;
            EXPECT_TRUE(WIFSIGNALED(estado)) << caso;
            // Counts the kills that left temporary files; without one, the empty list checked at
            // the end would prove nothing.
            conRestos += !restos().isEmpty();

            EXPECT_EQ(bancosEn(gstrRutaBD), kBancos) << caso << ": the database opens with its key, whole";
            // A name that is missing is accepted. One that exists must open with the key and hold
            // the 40 rows, so a partial file shows as -1 or as another count.
            const QString confiables[] = {
                MantenimientoBD::formaMcr(gstrRutaBD), gstrRutaCopiaBD, MantenimientoBD::formaMcr(gstrRutaCopiaBD),
                MantenimientoBD::rutaTemporalSalida(gstrRutaBD), QStringLiteral("./bd1.mdb"),
                MantenimientoBD::rutaSemilla(gstrRutaBD)};
            for (const QString& nombre : confiables) {
                if (QFileInfo::exists(nombre)) {
                    EXPECT_EQ(bancosEn(nombre), kBancos) << caso << ": " << nombre.toStdString();
                }
            }
            // The program itself opens it again and can go on.
            gobjConexion->openConnection(gstrRutaBD);
            // Closed again, since the next pass forks.
            gobjConexion->closeConnection();
        }
        EXPECT_GE(detenidos, 5) << r.nombre << ": every step was tried";
    }

    // Each run that went to its end cleared what the killed ones left.
    EXPECT_GT(conRestos, 0) << "some kills left temporary files";
    EXPECT_EQ(restos(), QStringList());
}

/// The upkeep routines, each on the open database, as a clerk starts them.
struct Mantenimiento {
    const char* nombre;
    std::function<void()> mantener;
    // True where success is told in a box; the exit compaction says nothing when it goes well.
    bool avisaDelExito;
};
// The exit entry closes the connection itself, because that routine works on a closed database,
// and it does not open it again; a test that goes on has to.
const Mantenimiento kMantenimientos[] = {
    {"compact", [] { Tools::CompactarBD(QString()); }, true},
    {"backup", [] { Tools::CopiaSeguridad(); }, true},
    {"exit compaction", [] { gobjConexion->closeConnection(); Tools::CompactarBDSalida(); }, false},
};

TEST_F(MantenimientoBDTest, ThroughASymbolicLinkTheRealFileTakesTheNewDataAndTheLinkStays)
{
    gobjConexion->closeConnection();
    QDir(carpeta.path()).mkpath(QStringLiteral("puesto"));
    const QString real = QFileInfo(gstrRutaBD).canonicalFilePath();
    // The link gets a folder of its own, so a lock or temporary file made beside the link instead
    // of beside the real file would be listed.
    const QString enlace = carpeta.file(QStringLiteral("puesto/zvi.mcr"));
    ASSERT_TRUE(QFile::link(real, enlace));
    for (const Mantenimiento& m : kMantenimientos) {
        gstrRutaBD = enlace;
        gobjConexion->openConnection(gstrRutaBD);
        MsgBox::reset();
        if (m.avisaDelExito)
            MsgBox::nextAnswer(vb::vbOK);
        QFile::remove(gstrRutaCopiaBD);
        m.mantener();
        EXPECT_EQ(shown().size(), m.avisaDelExito ? 1 : 0) << m.nombre;
        gobjConexion->closeConnection();
        EXPECT_TRUE(QFileInfo(enlace).isSymLink()) << m.nombre;
        EXPECT_EQ(QFileInfo(enlace).symLinkTarget(), real) << m.nombre;
        EXPECT_EQ(archivosDe(carpeta.file(QStringLiteral("puesto"))), QStringList{QStringLiteral("zvi.mcr")})
            << m.nombre;
        sinRestos(datos(), {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")}, m.nombre);
        // A save through the link is seen under the real name.
        {
            // Had the routine replaced the link with a file, this row would go to that file and
            // the count under the real name would fall short.
            std::unique_ptr<BaseDatos> bd = BaseDatos::abrir(enlace, kClave);
            bd->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES (?, 'NUEVO')"),
                         {QStringLiteral("9%1").arg(int(&m - kMantenimientos))});
        }
        // The rows added in earlier passes stay, so the counts go 41, 42, 43; the codes 90, 91 and
        // 92 come from the position in the table.
        EXPECT_EQ(bancosEn(real), kBancos + 1 + (&m - kMantenimientos)) << m.nombre;
    }
    EXPECT_LT(QFileInfo(real).size(), 300 * 400) << "the real file was compacted";
}

TEST_F(MantenimientoBDTest, ADatabaseFileWithASecondNameIsRefusedAndKeepsBothNames)
{
    gobjConexion->closeConnection();
    const QString otro = carpeta.file(QStringLiteral("copias/otro-nombre.mcr"));
    // A hard link. Putting a new file in place by rename would move one name to the new data and
    // leave the other on the old, so the upkeep has to refuse.
    ASSERT_EQ(::link(QFile::encodeName(gstrRutaBD).constData(), QFile::encodeName(otro).constData()), 0);
    const QByteArray antes = contenido(gstrRutaBD);
    for (const Mantenimiento& m : kMantenimientos) {
        gobjConexion->openConnection(gstrRutaBD);
        MsgBox::reset();
        // Queued for the exit compaction too: quiet on success, it does show this refusal.
        MsgBox::nextAnswer(vb::vbOK);
        m.mantener();
        ASSERT_EQ(shown().size(), 1) << m.nombre;
        EXPECT_EQ(shown().first().text,
                  QStringLiteral("No se puede realizar la operación porque el archivo de la base de datos tiene más "
                                 "de un nombre (enlace físico): ")
                      + gstrRutaBD)
            << m.nombre;
        gobjConexion->closeConnection();
        EXPECT_EQ(contenido(gstrRutaBD), antes) << m.nombre;
        struct stat a {};
        struct stat b {};
        ASSERT_EQ(::stat(QFile::encodeName(gstrRutaBD).constData(), &a), 0);
        ASSERT_EQ(::stat(QFile::encodeName(otro).constData(), &b), 0);
        // The same inode number under both names means that neither has been given a new file.
        EXPECT_EQ(a.st_ino, b.st_ino) << m.nombre << ": both names still name one file";
        EXPECT_EQ(archivosDe(copias()), QStringList{QStringLiteral("otro-nombre.mcr")}) << m.nombre;
        sinRestos(datos(), {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")}, m.nombre);
    }
}

TEST_F(MantenimientoBDTest, TheNewDatabaseFileKeepsTheModeOfTheOneItReplaces)
{
    const auto modo = [](const QString& ruta) {
        struct stat st {};
        return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (const Mantenimiento& m : kMantenimientos) {
        gobjConexion->closeConnection();
        // Set again for each routine, so that every one of them starts from this mode and must
        // carry it to the file it puts in place.
        ASSERT_EQ(::chmod(QFile::encodeName(gstrRutaBD).constData(), 0660), 0);
        gobjConexion->openConnection(gstrRutaBD);
        MsgBox::reset();
        if (m.avisaDelExito)
            MsgBox::nextAnswer(vb::vbOK);
        QFile::remove(gstrRutaCopiaBD);
        m.mantener();
        EXPECT_EQ(shown().size(), m.avisaDelExito ? 1 : 0) << m.nombre;
        EXPECT_EQ(modo(gstrRutaBD), 0660) << m.nombre;
        // The name is compared as bytes; comparing two char pointers would test addresses.
        if (QByteArray(m.nombre) == "backup") {
            EXPECT_EQ(modo(gstrRutaCopiaBD), 0660) << "a backup takes the database file's mode";
        }
    }
}

/// A file's mode and group; -1 and -1 when it is not there.
std::pair<int, gid_t> modoYGrupo(const QString& ruta)
{
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? std::pair{int(st.st_mode & 07777), st.st_gid}
                                                                  : std::pair{-1, gid_t(-1)};
}

/// A group other than the one a new file of this process gets, where this
/// user may give it: root any, another user one of his own; else his own.
gid_t otroGrupo()
{
    // With more than 64 groups getgroups fails and gives -1, the loop is passed over and the last
    // line decides.
    gid_t grupos[64];
    const int n = ::getgroups(64, grupos);
    for (int i = 0; i < n; ++i)
        if (grupos[i] != ::getegid())
            return grupos[i];
    // Root may give a number that no group has, such as 0 + 4242. Another user gets his own group
    // back, which tells the caller that there is no second one to use.
    return ::geteuid() == 0 ? ::getegid() + 4242 : ::getegid();
}

TEST_F(MantenimientoBDTest, TheBackupTakesTheModeAndGroupOfTheDatabaseFile)
{
    // The database of a group of users: theirs to read and write, and of
    // another group than this user's own where the user may give it one.
    gobjConexion->closeConnection();
    const QByteArray bd = QFile::encodeName(gstrRutaBD);
    ASSERT_EQ(::chmod(bd.constData(), 0660), 0);
    gid_t grupo = otroGrupo();
    // uid_t(-1) leaves the owner alone. If the group is refused, the test goes on with the one the
    // file has, and the mode is still checked.
    if (::chown(bd.constData(), uid_t(-1), grupo) != 0)
        grupo = modoYGrupo(gstrRutaBD).second;
    gobjConexion->openConnection(gstrRutaBD);

    // A new backup, then one that replaces a private one.
    for (const bool existe : {false, true}) {
        SCOPED_TRACE(existe ? "replacing a private backup" : "new");
        if (existe) {
            // Made private first, so that 0660 afterwards has to come from the database file and
            // not from the backup being replaced.
            ASSERT_EQ(::chmod(QFile::encodeName(gstrRutaCopiaBD).constData(), 0600), 0);
        }
        MsgBox::reset();
        if (existe)
            MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbOK);
        Tools::CopiaSeguridad();
        ASSERT_EQ(shown().size(), existe ? 2 : 1);
        EXPECT_EQ(shown().last().text, QStringLiteral("La copia de seguridad se ha realizado correctamente."));
        EXPECT_EQ(modoYGrupo(gstrRutaCopiaBD), std::pair(0660, grupo));
        EXPECT_EQ(modoYGrupo(gstrRutaBD), std::pair(0660, grupo));
        EXPECT_EQ(bancosEn(gstrRutaCopiaBD), kBancos);
    }
}

TEST_F(MantenimientoBDTest, AGroupThatCannotBeGivenLosesItsRightsAndTheMessageSaysSo)
{
    // The database belongs to a group other than the one a new file of this
    // process gets: root may give any, another user one of his own groups.
    gobjConexion->closeConnection();
    const QByteArray bd = QFile::encodeName(gstrRutaBD);
    gid_t grupo = otroGrupo();
    // Without a second group the refusal could not be told from success, as new files would have
    // the right group from the start.
    if (grupo == ::getegid() || ::chown(bd.constData(), uid_t(-1), grupo) != 0)
        GTEST_SKIP() << "this user has no second group to give the database";
    // Group and others differ here: 0664 with the group refused has to become 0644, the group's 6
    // falling to the others' 4.
    const int modoBD = 0664;
    ASSERT_EQ(::chmod(bd.constData(), modoBD), 0);
    gobjConexion->openConnection(gstrRutaBD);
    // The system refuses the group, as it does to a user outside it. The
    // lock file asks for it as well; the upkeep's own files are counted.
    QList<gid_t> pedidos;
    // Takes the place of the call that gives a group to an open file; pedidos keeps which group
    // was asked for.
    MantenimientoBD::fijarDarGrupo([&](int fd, gid_t g) {
        const QString abierto = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        if (!abierto.endsWith(QLatin1String(".lck")))
            pedidos << g;
        // Fails as the system call does, with -1 and errno, so the routine takes its normal path
        // for a refusal.
        errno = EPERM;
        return -1;
    });
    // TearDown does not clear this hook. The guard does, even when an ASSERT leaves early, and it
    // runs before pedidos, which the hook refers to, is destroyed.
    const auto restaurar = qScopeGuard([] { MantenimientoBD::fijarDarGrupo({}); });
    const QString aviso =
        QStringLiteral("\r\nNo se ha podido conservar el grupo de la base de datos: los demás usuarios de ese grupo ya "
                       "no pueden abrirla.");

    struct Caso {
        const char* nombre;
        std::function<void()> mantener;
        QString texto;
        int estilo;
        QString titulo;
        // True where a backup is written besides the live file, which makes two files and so two
        // requests for the group.
        bool copia;
    };
    const Caso casos[] = {
        {"compact", [] { Tools::CompactarBD(QString()); },
         QStringLiteral("La base de datos se ha compactado correctamente") + aviso, vb::vbExclamation,
         QStringLiteral("Talvenor"), false},
        {"repair", [] { Tools::CompactarBD(QStringLiteral("R")); },
         QStringLiteral("La base de datos se ha reparado correctamente") + aviso, vb::vbExclamation,
         QStringLiteral("Talvenor"), false},
        {"backup", [] { Tools::CopiaSeguridad(); },
         QStringLiteral("La copia de seguridad se ha realizado correctamente.") + aviso, vb::vbExclamation,
         QStringLiteral("Copia de seguridad"), true},
        {"backup whose purge stopped", [] { Tools::CopiaSeguridadFecha(QStringLiteral("31/12/2025"), [](const QString&) { return false; }); },
         QStringLiteral("No se pudo realizar la operación") + aviso, vb::vbExclamation, QStringLiteral("Talvenor"),
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from the group's database.
        gobjConexion->closeConnection();
        ASSERT_EQ(::chown(bd.constData(), uid_t(-1), grupo), 0);
        ASSERT_EQ(::chmod(bd.constData(), modoBD), 0);
        QFile::remove(gstrRutaCopiaBD);
        gobjConexion->openConnection(gstrRutaBD);
        pedidos.clear();
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        c.mantener();
        unaCaja(c.texto, c.estilo, c.titulo, c.nombre);
        abiertaDeNuevo(c.nombre);
        EXPECT_EQ(pedidos, QList<gid_t>(c.copia ? 2 : 1, grupo)) << "the database's group was asked for";
        // The group's rights go with the group: the file's own group gets
        // what everyone gets; the owner's and the others' stay as they were.
        const std::pair esperado{0644, ::getegid()};
        EXPECT_EQ(modoYGrupo(gstrRutaBD), esperado);
        if (c.copia) {
            EXPECT_EQ(modoYGrupo(gstrRutaCopiaBD), esperado);
            EXPECT_EQ(bancosEn(gstrRutaCopiaBD), kBancos);
        }
    }

    // A database whose group has no rights loses nothing, and nothing is said.
    gobjConexion->closeConnection();
    ASSERT_EQ(::chown(bd.constData(), uid_t(-1), grupo), 0);
    // With 0604 the group has no rights to lose. The new file gets 0644, its own group taking the
    // others' 4, and the plain success box shows no notice.
    ASSERT_EQ(::chmod(bd.constData(), 0604), 0);
    gobjConexion->openConnection(gstrRutaBD);
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbOK);
    Tools::CompactarBD(QString());
    unaCaja(QStringLiteral("La base de datos se ha compactado correctamente"), vb::vbInformation,
            QStringLiteral("Talvenor"));
    EXPECT_EQ(modoYGrupo(gstrRutaBD), std::pair(0644, ::getegid()));
}

TEST_F(MantenimientoBDTest, TheLockFileTakesTheModeOfTheDatabaseFile)
{
    gobjConexion->closeConnection();
    const QString lck = BloqueoPresencia::rutaBloqueo(gstrRutaBD);
    const auto modo = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(lck).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    ASSERT_EQ(modo(), 0600) << "made by the first opening";
    ASSERT_EQ(::chmod(QFile::encodeName(gstrRutaBD).constData(), 0640), 0);
    {
        // The block ends this lock before the file is removed below, so the second lock has to
        // make a new one.
        BloqueoPresencia b;
        b.compartir(gstrRutaBD);
        EXPECT_EQ(modo(), 0640) << "an existing lock file of its owner follows the database";
    }
    QFile::remove(lck);
    ASSERT_EQ(::chmod(QFile::encodeName(gstrRutaBD).constData(), 0664), 0);
    {
        BloqueoPresencia b;
        b.exclusivo(gstrRutaBD);
        EXPECT_EQ(modo(), 0664) << "a new lock file";
    }
}

TEST_F(MantenimientoBDTest, ABackupThatFillsTheDiskSaysSoAndLeavesNoBackup)
{
    gstrRutaCopiaBD = carpeta.file(QStringLiteral("copias/zvi.mdb"));
    gobjConexion->closeConnection();
    const QByteArray antes = contenido(gstrRutaBD);
    gobjConexion->openConnection(gstrRutaBD);
    // The disk fills while the second file (the new live database) is
    // written: the file-size limit makes the system refuse the write as a
    // full disk would.
    struct rlimit limite {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limite), 0);
    // Passing the file-size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the routine can report.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    int creados = 0;
    MantenimientoBD::fijarObservador([&](Paso p) {
        // A backup creates two temporary files, first the copy and then the new live database. The
        // limit falls at the second, when the copy is already written and has to be taken away
        // again.
        if (p == Paso::TemporalCreado && ++creados == 2) {
            struct rlimit poco = limite;
            // Just the soft limit goes down; with the hard one lowered, an ordinary user could not
            // raise it again.
            poco.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &poco);
        }
    });
    MsgBox::nextAnswer(vb::vbOK);
    Tools::CopiaSeguridad();
    ::setrlimit(RLIMIT_FSIZE, &limite);
    // The limit is lifted before the signal gets its old action back; the other way round, a write
    // in between could end the program.
    std::signal(SIGXFSZ, senal);
    MantenimientoBD::fijarObservador({});
    ASSERT_EQ(creados, 2);
    unaCaja(QStringLiteral("Disco lleno: '%1'").arg(QFileInfo(gstrRutaBD).canonicalFilePath()), vb::vbExclamation,
            QStringLiteral("Talvenor"));
    abiertaDeNuevo();
    gobjConexion->closeConnection();
    EXPECT_EQ(contenido(gstrRutaBD), antes);
    EXPECT_EQ(archivosDe(copias()), QStringList()) << "no backup under any name";
    sinRestos(datos(), {QStringLiteral("zvi.mcr"), QStringLiteral("zvi.mcr.lck")});
}

// Two system users share the database through its rights for everyone;
// the second one's own group is the first one's. The first compacts it: the
// new file cannot take the old file's group, and its own group gets what
// the database gave everyone, so the second one still opens it (and its
// lock file). Each user is a child run of this program under his ids, which
// needs root.
TEST_F(MantenimientoBDTest, ASecondSystemUserInTheFirstOnesGroupStillOpensTheDatabaseAfterTheFirstCompactsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as two other system users";
    constexpr uid_t kPrimero = 4301;
    constexpr uid_t kSegundo = 4302;
    constexpr gid_t kGrupoPrimero = 4310; // the second user's own group too
    constexpr gid_t kGrupoBD = 4320;      // neither user's
    gobjConexion->closeConnection();
    const QByteArray bd = QFile::encodeName(gstrRutaBD);
    // The lock file made by SetUp belongs to root; without it, the first user makes one of his
    // own.
    QFile::remove(BloqueoPresencia::rutaBloqueo(gstrRutaBD));
    // Both users have to enter these folders and create and rename files in them.
    for (const QString& c : {carpeta.path(), carpeta.file(QStringLiteral("datos"))})
        ASSERT_EQ(::chmod(QFile::encodeName(c).constData(), 0777), 0);
    ASSERT_EQ(::chown(bd.constData(), uid_t(-1), kGrupoBD), 0);
    ASSERT_EQ(::chmod(bd.constData(), 0666), 0);

    // Runs one task in a new process of this same program, since a process that has given up root
    // cannot return to it. The environment carries the path, key, ids and task, and the exit code
    // comes back, or -1 if the child crashes or takes over two minutes.
    const auto comoUsuario = [&](uid_t usuario, const char* tarea) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZVI_USUARIO_BD"), gstrRutaBD);
        env.insert(QStringLiteral("ZVI_USUARIO_CLAVE"), kClave);
        env.insert(QStringLiteral("ZVI_USUARIO_UID"), QString::number(usuario));
        env.insert(QStringLiteral("ZVI_USUARIO_GID"), QString::number(kGrupoPrimero));
        env.insert(QStringLiteral("ZVI_USUARIO_TAREA"), QString::fromLatin1(tarea));
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        // The filter runs nothing but the child's half; without it the child would start the
        // parent's test again.
        p.setArguments({QStringLiteral("--gtest_filter=MantenimientoOtroUsuario.Tarea")});
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    ASSERT_EQ(comoUsuario(kPrimero, "compactar"), 0);
    const std::pair<int, gid_t> despues = modoYGrupo(gstrRutaBD);
    // 0666 stays 0666 although the group was lost: the first user's group gets the others' 6, and
    // through it the second user keeps his access.
    EXPECT_EQ(despues, std::pair(0666, kGrupoPrimero));
    EXPECT_EQ(modoYGrupo(BloqueoPresencia::rutaBloqueo(gstrRutaBD)), std::pair(0666, kGrupoPrimero));
    EXPECT_EQ(comoUsuario(kSegundo, "abrir"), 0) << "the second user can no longer open the database";
}

// The child's side: runs as the user and group of its environment and
// compacts the database or opens and writes to it; exit 0 when done.
TEST(MantenimientoOtroUsuario, Tarea)
{
    const QByteArray tarea = qgetenv("ZVI_USUARIO_TAREA");
    if (tarea.isEmpty())
        GTEST_SKIP() << "run only as the child of the two system users' test";
    const gid_t grupo = gid_t(qEnvironmentVariableIntValue("ZVI_USUARIO_GID"));
    // The groups are set while still root, for setuid gives that right away; after it both other
    // calls would be refused. The exit codes tell the parent how far the child came: 2 user
    // change, 3 opening, 4 compaction, 5 a Failure.
    if (::setgroups(1, &grupo) != 0 || ::setgid(grupo) != 0
        || ::setuid(uid_t(qEnvironmentVariableIntValue("ZVI_USUARIO_UID"))) != 0)
        std::_Exit(2);
    gstrRutaBD = qEnvironmentVariable("ZVI_USUARIO_BD");
    gstrPasswordBD = qEnvironmentVariable("ZVI_USUARIO_CLAVE");
    MsgBox::setStrict(false);
    try {
        if (!gobjConexion->openConnection(gstrRutaBD))
            std::_Exit(3);
        if (tarea == "compactar") {
            Tools::CompactarBD(QString());
            // Only the start of the text is compared, as the notice about the lost group may
            // follow it.
            if (MsgBox::shown().isEmpty()
                || !MsgBox::shown().last().text.startsWith(QStringLiteral("La base de datos se ha compactado")))
                std::_Exit(4);
        } else {
            // Changes no data but is a real write, so being able to read the file is not enough
            // for it to pass.
            gdbDatos->ejecutar(QStringLiteral("UPDATE Bancos SET Nombre = Nombre"));
        }
        gobjConexion->closeConnection();
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.description().toLocal8Bit().constData());
        std::_Exit(5);
    }
    // Leaves at once, without test clean-up or report, so the parent sees this code and not that
    // of the test framework.
    std::_Exit(0);
}

} // namespace

namespace {

// The file every upkeep puts in the database's place notes that it lives
// there, keeping the database's id; a backup keeps where the database
// lives, not where the backup lies.
TEST_F(MantenimientoBDTest, EveryUpkeepNotesItsNewFileAsTheSameDatabase)
{
    struct Caso {
        const char* nombre;
        std::function<void()> mantener;
    };
    const Caso casos[] = {
        {"compact", [] { Tools::CompactarBD(QString()); }},
        {"repair", [] { Tools::CompactarBD(QStringLiteral("R")); }},
        {"backup", [] { Tools::CopiaSeguridad(); }},
        {"exit compaction",
         [] {
             // Closed for the routine and opened again after it, so the shared checks below find
             // gdbDatos as in the other cases.
             gobjConexion->closeConnection();
             Tools::CompactarBDSalida();
             gobjConexion->openConnection(gstrRutaBD);
         }},
    };
    const QString real = QFileInfo(gstrRutaBD).canonicalFilePath();
    const EnviosEnCurso::Lugar antes{QStringLiteral("id-de-la-base"), QStringLiteral("maquina"),
                                     EnviosEnCurso::identidadFichero(real), real};
    EnviosEnCurso::fijarLugar(*gdbDatos, antes);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(gstrRutaCopiaBD);
        const QString identidad = EnviosEnCurso::identidadFichero(real);
        MsgBox::setStrict(false);
        c.mantener();
        ASSERT_TRUE(gdbDatos);
        // Putting a new file in place changes the identity. Were it the same, the old note would
        // still fit and the checks below would pass without the upkeep having noted anything.
        ASSERT_NE(EnviosEnCurso::identidadFichero(real), identidad) << "a new file took its place";
        const std::optional<EnviosEnCurso::Lugar> ahora = EnviosEnCurso::lugar(*gdbDatos);
        ASSERT_TRUE(ahora.has_value());
        EXPECT_EQ(ahora->id, antes.id);
        EXPECT_EQ(ahora->maquina, antes.maquina);
        EXPECT_EQ(ahora->identidad, EnviosEnCurso::identidadFichero(real));
        EXPECT_EQ(ahora->ruta, real);
        if (QFileInfo::exists(gstrRutaCopiaBD)) {
            std::unique_ptr<BaseDatos> copia = BaseDatos::abrir(gstrRutaCopiaBD, kClave);
            const std::optional<EnviosEnCurso::Lugar> suyo = EnviosEnCurso::lugar(*copia);
            ASSERT_TRUE(suyo.has_value());
            EXPECT_EQ(suyo->id, antes.id);
            EXPECT_EQ(suyo->ruta, real);
        }
    }
}

// A copy of the database in another folder, the original still where the
// database was last known to live, is no new file in the database's place:
// its upkeep leaves that place as it was, so that the copy's first recovery
// still knows it for a copy.
TEST_F(MantenimientoBDTest, ACopysUpkeepLeavesTheOriginalsPlaceAsItWas)
{
    const std::function<void()> mantenimientos[] = {
        [] { Tools::CompactarBD(QString()); },
        [] { Tools::CompactarBD(QStringLiteral("R")); },
        [] { Tools::CopiaSeguridad(); },
        [] {
            gobjConexion->closeConnection();
            Tools::CompactarBDSalida();
            gobjConexion->openConnection(gstrRutaBD);
        },
    };
    const QString original = carpeta.file(QStringLiteral("original.mcr"));
    ASSERT_TRUE(QFile::copy(gstrRutaBD, original));
    // The note points to the original file, which still exists, so the open database at gstrRutaBD
    // is the copy.
    const EnviosEnCurso::Lugar antes{QStringLiteral("id-de-la-base"), QStringLiteral("maquina"),
                                     EnviosEnCurso::identidadFichero(original), original};
    EnviosEnCurso::fijarLugar(*gdbDatos, antes);
    int caso = 0;
    for (const auto& mantener : mantenimientos) {
        SCOPED_TRACE(caso++);
        QFile::remove(gstrRutaCopiaBD);
        MsgBox::setStrict(false);
        mantener();
        ASSERT_TRUE(gdbDatos);
        const std::optional<EnviosEnCurso::Lugar> ahora = EnviosEnCurso::lugar(*gdbDatos);
        ASSERT_TRUE(ahora.has_value());
        EXPECT_EQ(ahora->id, antes.id);
        // Identity and path must still be the original's, though the copy has just been through
        // its upkeep.
        EXPECT_EQ(ahora->identidad, antes.identidad);
        EXPECT_EQ(ahora->ruta, antes.ruta);
    }
}

// A database never told who it is stays so through its upkeep.
TEST_F(MantenimientoBDTest, ADatabaseNeverToldWhoItIsGetsNothingFromItsUpkeep)
{
    MsgBox::setStrict(false);
    Tools::CompactarBD(QString());
    ASSERT_TRUE(gdbDatos);
    EXPECT_FALSE(EnviosEnCurso::lugar(*gdbDatos).has_value());
    // The table itself must be missing too: the upkeep creates nothing where there was nothing to
    // carry over.
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'LugarBD'"))
                  .value(0)
                  .toLongLong(),
              0);
}

} // namespace

// The same database for the recovery of a send cut short: under another
// name or id of this machine, through the program's own upkeep (a new file
// in its place), moved (also to another file system) and beside another
// workstation that shares it. Its rows are claimed or told, never left
// silent; a copy is still never taken for it; a send in progress is never
// purged by the optimized backup.
// The killed exports run in child processes (ExportacionHija, beside the
// kill tests), stopped at one step of their completion.

#include "ArchivosEnvio.h"
#include "CHistoricosCtrl.h"
#include "CRemesasCtrl.h"
#include "ExportacionHijasFixture.h"
#include "MantenimientoBD.h"
#include "PuestoEnvio.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

class RecuperacionMismaBase : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        MsgBox::setStrict(false);
    }
    QString carpetaBD() const { return QFileInfo(rutaBD).absolutePath(); }
    /// Opens the database at `ruta` as the run's, with the send folders
    /// `exportacion` and `historico`.
    static void usar(const QString& ruta, const QString& exportacion, const QString& historico)
    {
        ASSERT_TRUE(gobjConexion->closeConnection());
        gstrRutaBD = ruta;
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
        gstrDirExportacion = exportacion;
        gstrDirHistorico = historico;
    }
    /// The text of the last box shown, "" for none.
    static QString ultimoAviso() { return MsgBox::shown().isEmpty() ? QString() : MsgBox::shown().last().text; }
    static qint64 historicos() { return contar("SELECT count(*) FROM Historicos"); }
};

/// The upkeep the program runs on its own database, each through its own
/// routine.
struct Mantenimiento {
    const char* nombre;
    std::function<void()> hacer;
};

const Mantenimiento kMantenimientos[] = {
    {"compaction", [] { Tools::CompactarBD(QString()); }},
    {"repair", [] { Tools::CompactarBD(QStringLiteral("R")); }},
    {"backup", [] { Tools::CopiaSeguridad(); }},
    {"exit compaction",
     [] {
         ASSERT_TRUE(gobjConexion->closeConnection());
         Tools::CompactarBDSalida();
         ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
     }},
};

TEST_F(RecuperacionMismaBase, ARowOfThisVeryFileUnderAnotherNameOfThisMachineIsFinishedHere)
{
    struct Caso {
        const char* nombre;
        const char* escritor; // the machine the killed export ran as ("" for the real one)
        const char* ahora;    // the machine now ("" for the real one)
    };
    const Caso casos[] = {
        {"the host renamed where its name is the machine's id", "puesto-antiguo", ""},
        {"the machine id regenerated", "", "id-regenerado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        PuestoEnvio::fijarMaquina(QString());
        ASSERT_TRUE(matadaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_MAQUINA"), QLatin1String(c.escritor)}}));
        PuestoEnvio::fijarMaquina(QLatin1String(c.ahora));

        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(ultimoAviso().startsWith(QStringLiteral("Se completó"))) << ultimoAviso().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
    }
}

TEST_F(RecuperacionMismaBase, AnotherWorkstationsSendOnThisDatabaseIsToldAtTheLogonAndAtEveryExportWhichWaits)
{
    ASSERT_TRUE(matadaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_MAQUINA"), QStringLiteral("puesto-b")}}));
    // As the other workstation sees the shared file: another device and
    // path, its process of another boot.
    sql("UPDATE EnviosEnCurso SET IdentidadBD = '4242:7:0', RutaBD = '/mnt/compartida/datos/ZVI.mcr', "
        "Reclamado = 'puesto-b 00000000-0000-0000-0000-000000000000 4242 99', Equipo = 'caja-2'");
    const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);

    CExportImport::completarEnviosPendientesYAvisar();
    ASSERT_EQ(MsgBox::shown().size(), 1);
    // Named as the clerk knows it: by its host name, not its machine id.
    EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("en el equipo caja-2"))) << ultimoAviso().toStdString();
    EXPECT_FALSE(ultimoAviso().contains(QStringLiteral("puesto-b"))) << ultimoAviso().toStdString();
    EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("queda pendiente"))) << ultimoAviso().toStdString();

    // The export tells it again, its claim a process of another machine
    // that may be gone, and offers to end it; on No it starts no send of
    // its own.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbNo);
    EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
    ASSERT_EQ(MsgBox::shown().size(), 3);
    EXPECT_TRUE(MsgBox::shown().at(1).text.contains(QStringLiteral("caja-2"))) << MsgBox::shown().at(1).text.toStdString();
    EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("no se genera el nuevo fichero de envío")))
        << ultimoAviso().toStdString();
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);
    // Nothing of its files is named or removed from here, and it stays the
    // other workstation's to finish.
    EXPECT_EQ(entradas(carpetaExport) + entradas(carpetaHist), antes);
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(marcados(), 0);
}

TEST_F(RecuperacionMismaBase, TheProgramsOwnUpkeepKeepsItsSendsAndItsTemporaryFiles)
{
    for (const Mantenimiento& m : kMantenimientos) {
        SCOPED_TRACE(m.nombre);
        // An export killed before its commit: nobody names its files, and
        // the clean-up after the upkeep removes them.
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        ASSERT_TRUE(matadaEn("escrito"));
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        m.hacer();
        QFile::remove(gstrRutaCopiaBD);
        EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
        EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());

        // A send recorded and cut short is finished after the upkeep.
        ASSERT_TRUE(matadaEn("registrado"));
        m.hacer();
        QFile::remove(gstrRutaCopiaBD);
        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(ultimoAviso().startsWith(QStringLiteral("Se completó"))) << ultimoAviso().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
    }
}

// Upkeep while the send waits, then the database reached through a second
// mount of its folders, or moved with them: the same database.
TEST_F(RecuperacionMismaBase, AfterItsUpkeepTheDatabaseReachedAnotherWayIsNeverCalledACopy)
{
    const QString original = carpeta.path();
    const QString otra = carpeta.file(QStringLiteral("otra"));
    struct Caso {
        const char* nombre;
        bool mover; // moved, else its folder's files reached through a second folder
    };
    for (const Caso& c : {Caso{"a second mount", false}, Caso{"the installation moved", true}}) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_TRUE(gobjConexion->closeConnection());
        Tools::CompactarBDSalida();
        ASSERT_TRUE(QDir().mkpath(otra));
        const QString datos = QDir(otra).filePath(QStringLiteral("datos"));
        QString e = QDir(otra).filePath(QStringLiteral("export"));
        QString h = QDir(otra).filePath(QStringLiteral("historico"));
        if (c.mover) {
            for (const char* n : {"datos", "export", "historico"})
                ASSERT_TRUE(QDir().rename(QDir(original).filePath(QLatin1String(n)), QDir(otra).filePath(QLatin1String(n))));
        } else {
            ASSERT_TRUE(QDir().mkpath(datos));
            for (const QString& n : entradas(carpetaBD()))
                ASSERT_EQ(::link(QFile::encodeName(QDir(carpetaBD()).filePath(n)).constData(),
                                 QFile::encodeName(QDir(datos).filePath(n)).constData()),
                          0);
            ASSERT_TRUE(QFile::link(carpetaExport, e));
            ASSERT_TRUE(QFile::link(carpetaHist, h));
        }
        ASSERT_TRUE(gobjConexion->openConnection(QDir(datos).filePath(QFileInfo(rutaBD).fileName())));
        gstrDirExportacion = e;
        gstrDirHistorico = h;

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(hecho.deOtraBase.isEmpty()) << hecho.texto().toStdString();
        ASSERT_EQ(hecho.terminados.size(), 1) << hecho.texto().toStdString();
        EXPECT_EQ(conElEnvio(e), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(enCurso(), 0);

        ASSERT_TRUE(gobjConexion->closeConnection());
        if (c.mover) {
            for (const char* n : {"datos", "export", "historico"})
                ASSERT_TRUE(QDir().rename(QDir(otra).filePath(QLatin1String(n)), QDir(original).filePath(QLatin1String(n))));
        }
        ASSERT_TRUE(QDir(otra).removeRecursively());
        usar(rutaBD, carpetaExport, carpetaHist);
    }
}

// Moved to another file system after a kill: every file is a new node, the
// old path is empty. Its send is told as its own (finished, or marked with
// where its copy is), never as a copy's, and nothing of it is left behind.
TEST_F(RecuperacionMismaBase, MovedToAnotherFileSystemItIsTheSameDatabase)
{
    for (const char* paso : {"registrado", "copia", "nombrado"}) {
        SCOPED_TRACE(paso);
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        ASSERT_TRUE(matadaEn(paso));
        const qint64 filas = historicos();
        const QString nueva = carpeta.file(QStringLiteral("nueva"));
        const QString aparte = carpeta.file(QStringLiteral("aparte"));
        ASSERT_TRUE(gobjConexion->closeConnection());
        // Copied file by file, the originals taken away: nothing is left at
        // the old paths.
        ASSERT_TRUE(QDir().mkpath(aparte));
        for (const char* n : {"datos", "export", "historico"}) {
            ASSERT_TRUE(copiarCarpeta(carpeta.file(QLatin1String(n)), QDir(nueva).filePath(QLatin1String(n))));
            ASSERT_TRUE(QDir().rename(carpeta.file(QLatin1String(n)), QDir(aparte).filePath(QLatin1String(n))));
        }
        const QString e = QDir(nueva).filePath(QStringLiteral("export"));
        const QString h = QDir(nueva).filePath(QStringLiteral("historico"));
        ASSERT_TRUE(gobjConexion->openConnection(QDir(nueva).filePath(QStringLiteral("datos/ZVI.mcr"))));
        gstrDirExportacion = e;
        gstrDirHistorico = h;

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(hecho.deOtraBase.isEmpty()) << hecho.texto().toStdString();
        EXPECT_FALSE(hecho.texto().contains(QStringLiteral("es una copia"))) << hecho.texto().toStdString();
        // What was seen: files that cannot be confirmed, not a copy.
        EXPECT_FALSE(hecho.texto().contains(QStringLiteral("sino una copia"))) << hecho.texto().toStdString();
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(historicos(), filas);
        // At most one send file, and none left hidden.
        EXPECT_LE(conElEnvio(e).size(), 1);
        EXPECT_EQ(temporales(e) + temporales(h), QStringList());

        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(QDir(nueva).removeRecursively());
        for (const char* n : {"datos", "export", "historico"})
            ASSERT_TRUE(QDir().rename(QDir(aparte).filePath(QLatin1String(n)), carpeta.file(QLatin1String(n))));
        ASSERT_TRUE(QDir(aparte).removeRecursively());
        usar(rutaBD, carpetaExport, carpetaHist);
    }
}

// The name its temporary files carry follows the database through its
// upkeep and a move; a copy beside the original takes one of its own, and
// the original keeps its own.
TEST_F(RecuperacionMismaBase, TheNameOfItsTemporaryFilesFollowsTheDatabaseAndACopyTakesItsOwn)
{
    const QString propio = PuestoEnvio::idTemporales(rutaBD);
    MsgBox::setStrict(false);
    Tools::CompactarBD(QString());
    EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
    EXPECT_EQ(PuestoEnvio::idTemporales(rutaBD), propio) << "after a compaction";

    const QString otra = carpeta.file(QStringLiteral("otra"));
    ASSERT_TRUE(copiarCarpeta(carpetaBD(), otra));
    const QString copia = QDir(otra).filePath(QFileInfo(rutaBD).fileName());
    usar(copia, carpetaExport, carpetaHist);
    EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
    EXPECT_NE(PuestoEnvio::idTemporales(copia), propio) << "a copy beside the original";

    usar(rutaBD, carpetaExport, carpetaHist);
    EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
    EXPECT_EQ(PuestoEnvio::idTemporales(rutaBD), propio) << "the original";

    // Moved: nothing is left where it lived.
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString movida = carpeta.file(QStringLiteral("movida"));
    ASSERT_TRUE(QDir().rename(carpetaBD(), movida));
    usar(QDir(movida).filePath(QFileInfo(rutaBD).fileName()), carpetaExport, carpetaHist);
    EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
    EXPECT_EQ(PuestoEnvio::idTemporales(gstrRutaBD), propio) << "moved";
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(QDir().rename(movida, carpetaBD()));
    usar(rutaBD, carpetaExport, carpetaHist);
}

TEST_F(RecuperacionMismaBase, TheOptimizedBackupLeavesASendInProgressOutOfItsPurge)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    Tools::CopiaSeguridadFecha(QStringLiteral("16/03/2026"),
                               [](const QString& f) { return CRemesasCtrl().DeleteRemesasAntFecha(f); });
    // Its remittances and history row stay until its send file is named.
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas WHERE IdRemesa IN (10, 11)"), 2);
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 2);
    EXPECT_EQ(historicos(), 1);

    MsgBox::reset();
    MsgBox::setStrict(false);
    CExportImport::completarEnviosPendientesYAvisar();
    EXPECT_TRUE(ultimoAviso().startsWith(QStringLiteral("Se completó"))) << ultimoAviso().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    cadaCopiaConSuFila(carpetaHist);
}

} // namespace

namespace {

// Moved within its file system: the recovery knows the very file at its new
// path and notes it there. A copy made of it afterwards, opened first, finds
// the database where the note says and is a copy: it never names the
// original's send files, and the original finishes them.
TEST_F(RecuperacionMismaBase, MovedWithinItsFileSystemItsNewPlaceIsNotedAndALaterCopyIsACopy)
{
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    vaciar();
    const QString movida = carpeta.file(QStringLiteral("movida"));
    ASSERT_TRUE(QDir().mkpath(movida));
    const QString nueva = QDir(movida).filePath(QStringLiteral("ZVI.mcr"));
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(QFile::rename(rutaBD, nueva));
    usar(nueva, carpetaExport, carpetaHist);
    EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT RutaBD FROM LugarBD")).value(0).toString(),
              QFileInfo(nueva).canonicalFilePath());

    ASSERT_TRUE(matadaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_BD"), nueva}}));
    const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString copia = carpeta.file(QStringLiteral("copia.mcr"));
    ASSERT_TRUE(QFile::copy(nueva, copia));
    usar(copia, carpetaExport, carpetaHist);
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_TRUE(hecho.terminados.isEmpty()) << hecho.texto().toStdString();
    EXPECT_EQ(hecho.deOtraBase.size(), 1) << hecho.texto().toStdString();
    EXPECT_EQ(entradas(carpetaExport) + entradas(carpetaHist), antes);

    usar(nueva, carpetaExport, carpetaHist);
    const RecuperacionEnvios original = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(original.terminados.size(), 1) << original.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
}

} // namespace

namespace {

// The original's folder, which this user may not search for a moment.
QString& vedada()
{
    static QString v;
    return v;
}

int abrirSalvoVedada(const char* ruta, int flags)
{
    const QString r = QFile::decodeName(ruta);
    if (!vedada().isEmpty() && r.startsWith(vedada() + QLatin1Char('/'))) {
        errno = EACCES;
        return -1;
    }
    return ::open(ruta, flags);
}

// A copy opened first while the original's folder cannot be looked at
// cannot tell a move from a copy: it takes an id of its own at once, never
// the original's place, and stops nothing; once the folder is back it is a
// copy, and keeps that id.
TEST_F(RecuperacionMismaBase, ACopyOpenedWhileTheOriginalsFolderIsAwayTakesNothing)
{
    struct Restaurar {
        ~Restaurar()
        {
            ArchivosEnvio::fijarAbrir(nullptr);
            vedada().clear();
        }
    } restaurar;
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    const auto lugar = [] {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdBD, RutaBD FROM LugarBD"));
        return QStringList{rs.value(0).toString(), rs.value(1).toString()};
    };
    const QStringList original = lugar();
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString copia = carpeta.file(QStringLiteral("copia.mcr"));
    ASSERT_TRUE(QFile::copy(rutaBD, copia));
    ArchivosEnvio::fijarAbrir(&abrirSalvoVedada);
    vedada() = carpetaBD();

    usar(copia, carpetaExport, carpetaHist);
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_TRUE(hecho.vacia()) << hecho.texto().toStdString();
    EXPECT_FALSE(hecho.detieneExportacion());
    const QStringList propio = lugar();
    EXPECT_NE(propio.at(0), original.at(0));
    EXPECT_NE(propio.at(1), original.at(1));

    vedada().clear();
    usar(copia, carpetaExport, carpetaHist);
    EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
    EXPECT_EQ(lugar(), propio);
    usar(rutaBD, carpetaExport, carpetaHist);
    EXPECT_EQ(lugar(), original);
}

} // namespace

// Ways a send cut short could still reach the bank twice, never or without a
// word: each is a send killed at one step, then what an administrator or the
// machine may do to its folders before the next run.

#include "ArchivosEnvio.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "MantenimientoBD.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <functional>

namespace {

// A folder that is gone once the recovery has looked at it: its first look
// finds it, anything after that finds nothing there.
QString& queDesaparece()
{
    static QString c;
    return c;
}

int abrirHastaDesaparecer(const char* ruta, int flags)
{
    static bool visto = false;
    const QString r = QFile::decodeName(ruta);
    if (queDesaparece().isEmpty())
        visto = false;
    else if (r.startsWith(queDesaparece() + QLatin1Char('/'))) {
        if (visto) {
            errno = ENOENT;
            return -1;
        }
        visto = r == queDesaparece() + QStringLiteral("/.");
    }
    return ::open(ruta, flags);
}

class PromesaEnvioUnico : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        MsgBox::setStrict(false);
    }
    void TearDown() override
    {
        ArchivosEnvio::fijarAbrir(nullptr);
        queDesaparece().clear();
        ExportacionConHijas::TearDown();
    }
    static QString ultimoAviso() { return MsgBox::shown().isEmpty() ? QString() : MsgBox::shown().last().text; }
    /// The file of the column `columna` as its row notes it written on the
    /// device `dispositivo`: a share or stick mounted on its folder.
    static void escritoEnDispositivo(const char* columna, quint64 dispositivo)
    {
        const QString c = QLatin1String(columna);
        auto id = FicheroEnvioTemporal::Identidad::leer(
            gdbDatos->consulta(QStringLiteral("SELECT %1 FROM EnviosEnCurso").arg(c)).value(0).toString());
        ASSERT_TRUE(id.valida());
        id.dispositivo = dispositivo;
        gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET %1 = ?").arg(c), {id.texto()});
    }
    /// Its folder back, the next recovery names the send's own files, says
    /// so, and leaves nothing behind.
    void terminadoAlVolver()
    {
        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(ultimoAviso().startsWith(QStringLiteral("Se completó"))) << ultimoAviso().toStdString();
        EXPECT_FALSE(ultimoAviso().contains(QStringLiteral("copia"))) << ultimoAviso().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(conElEnvio(carpetaHist).size(), 1);
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
    }
};

// A send or history folder is a share or a stick mounted on a folder; after
// the kill the next run finds only the empty folder it was mounted on. A file
// not there is no file that was named: the send waits, told, and is finished
// once the folder is mounted again.
TEST_F(PromesaEnvioUnico, AnEmptyFolderLeftWhereAFolderWasMountedIsNoFileNamed)
{
    struct Caso {
        const char* nombre;
        const char* paso;    // where the export was killed
        bool historico;      // the history folder, else the send folder
        const char* columna; // the row's identity of the file in it
    };
    const Caso casos[] = {
        {"the send folder, the copy named", "copia", false, "TemporalId"},
        {"the history folder, the copy not named", "registrado", true, "CopiaId"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn(c.paso));
        const QString carpetaMontada = c.historico ? carpetaHist : carpetaExport;
        ASSERT_EQ(temporales(carpetaMontada).size(), 1);
        escritoEnDispositivo(c.columna, FicheroEnvioTemporal::Identidad::de(carpetaMontada).dispositivo + 1);
        const QString montada = carpetaMontada + QStringLiteral(".montada");
        ASSERT_TRUE(QDir().rename(carpetaMontada, montada));
        ASSERT_TRUE(QDir().mkdir(carpetaMontada));

        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        // It is there, but not the folder the send was written in.
        EXPECT_TRUE(ultimoAviso().contains(
            QStringLiteral("la carpeta %1 no es aquella en la que se escribió el envío").arg(carpetaMontada)))
            << ultimoAviso().toStdString();
        EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("queda pendiente"))) << ultimoAviso().toStdString();
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(entradas(carpetaMontada), QStringList());
        EXPECT_EQ(visibles(carpetaExport), QStringList());
        // The export starts no send in its place.
        EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);

        // Mounted again: its own files are named, and nothing is left behind.
        ASSERT_TRUE(QDir().rmdir(carpetaMontada));
        ASSERT_TRUE(QDir().rename(montada, carpetaMontada));
        terminadoAlVolver();
        cadaCopiaConSuFila(carpetaHist);
    }
}

// After the kill a folder of the send is not the one its export wrote in:
// the share not mounted (the empty folder it is mounted on), or the folder
// removed and an empty one made at its path. A file not found there says
// nothing: the send waits, told with that folder, nothing is made or marked
// in it, and it is finished once the folder is back.
TEST_F(PromesaEnvioUnico, AFolderThatIsNotTheOneTheExportWroteInLeavesTheSendPending)
{
    struct Caso {
        const char* nombre;
        const char* paso; // where the export was killed
        bool historico;   // the history folder, else the send folder
        bool terminado;   // its send file still to be named once back
    };
    const Caso casos[] = {
        {"the send folder, the copy named", "copia", false, true},
        {"the send folder, the copy not named", "registrado", false, true},
        {"the history folder, the send file named", "nombrado", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn(c.paso));
        const QString otra = c.historico ? carpetaHist : carpetaExport;
        const QString aparte = otra + QStringLiteral(".aparte");
        ASSERT_TRUE(QDir().rename(otra, aparte));
        ASSERT_TRUE(QDir().mkdir(otra));

        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("queda pendiente"))) << ultimoAviso().toStdString();
        EXPECT_TRUE(ultimoAviso().contains(otra)) << ultimoAviso().toStdString();
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(entradas(otra), QStringList());
        EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);

        ASSERT_TRUE(QDir().rmdir(otra));
        ASSERT_TRUE(QDir().rename(aparte, otra));
        if (c.terminado) {
            terminadoAlVolver();
        } else {
            // Its send file had its name: nothing is left to do, and the
            // clerk, never told it was completed, hears it now.
            const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
            EXPECT_TRUE(hecho.pendientes.isEmpty() && hecho.sinFichero.isEmpty()) << hecho.texto().toStdString();
            ASSERT_EQ(hecho.terminados.size(), 1) << hecho.texto().toStdString();
            EXPECT_EQ(hecho.terminados.first().ruta, QDir(carpetaExport).filePath(QStringLiteral("160326.csb")));
            EXPECT_FALSE(hecho.terminados.first().otraCopia);
            EXPECT_EQ(enCurso(), 0);
            EXPECT_EQ(marcados(), 0);
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        }
        cadaCopiaConSuFila(carpetaHist);
    }
}

// A file missing from the very folder its export wrote it in, its copy
// named: it may have reached the bank or never. The send is marked and the
// clerk told to check with the bank and where the history copy is.
TEST_F(PromesaEnvioUnico, ASendFileMissingFromItsOwnFolderMarksTheSend)
{
    struct Caso {
        const char* nombre;
        const char* paso;
        std::function<void(const QString& carpeta)> quitar;
    };
    const Caso casos[] = {
        {"its temporary file removed", "copia",
         [](const QString& c) { ASSERT_TRUE(QFile::remove(QDir(c).filePath(temporales(c).value(0)))); }},
        {"its named file taken", "nombrado",
         [](const QString& c) { ASSERT_TRUE(QFile::remove(QDir(c).filePath(QStringLiteral("160326.csb")))); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn(c.paso));
        c.quitar(carpetaExport);
        const QString copia = gdbDatos->consulta(QStringLiteral("SELECT Copia FROM EnviosEnCurso")).value(0).toString();
        ASSERT_TRUE(QFileInfo::exists(copia));

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        ASSERT_EQ(hecho.sinFichero.size(), 1) << hecho.texto().toStdString();
        EXPECT_TRUE(hecho.texto().contains(QStringLiteral("compruebe con el banco"))) << hecho.texto().toStdString();
        EXPECT_TRUE(hecho.texto().contains(QStringLiteral("La copia del histórico está en %1").arg(copia)))
            << hecho.texto().toStdString();
        EXPECT_EQ(marcados(), 1);
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(leer(copia), completo);
        EXPECT_EQ(visibles(carpetaExport), QStringList());
    }
}

// Two copies of a backup whose original is gone both take its id; one's
// clean-up takes the other's temporary send file. The other's send is never
// ended without a word: its send file missing from its very folder, it is
// marked and the clerk told to check with the bank.
TEST_F(PromesaEnvioUnico, ASendWhoseTemporaryFileAnotherDatabaseWithItsIdTookIsMarkedAndTold)
{
    vaciar();
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString una = carpeta.file(QStringLiteral("una.mcr"));
    const QString otra = carpeta.file(QStringLiteral("otra.mcr"));
    ASSERT_TRUE(QFile::copy(rutaBD, una));
    ASSERT_TRUE(QFile::copy(rutaBD, otra));
    const QString original = rutaBD + QStringLiteral(".fuera");
    ASSERT_TRUE(QFile::rename(rutaBD, original));
    const auto usar = [](const QString& ruta) {
        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
    };
    usar(una);
    CExportImport::completarEnviosPendientes();
    ASSERT_TRUE(matadaEn("copia", {{QStringLiteral("ZVI_EXPORTAR_BD"), una}}));
    ASSERT_EQ(temporales(carpetaExport).size(), 1);
    usar(otra);
    CExportImport::completarEnviosPendientes();

    usar(una);
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(hecho.terminados.size() + hecho.sinFichero.size(), 1) << hecho.texto().toStdString();
    if (conElEnvio(carpetaExport).isEmpty()) {
        EXPECT_TRUE(hecho.texto().contains(QStringLiteral("compruebe con el banco"))) << hecho.texto().toStdString();
    }
    EXPECT_LE(conElEnvio(carpetaExport).size(), 1);
    EXPECT_EQ(enCurso(), 0);
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(QFile::rename(original, rutaBD));
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
}

// The folder is unmounted right after the recovery found it there, before
// it looks for the send's files: a file not found then is still no file
// that was named.
TEST_F(PromesaEnvioUnico, AFolderGoneRightAfterTheRecoveryLookedAtItIsNoFileNamed)
{
    struct Caso {
        const char* nombre;
        const char* paso; // where the export was killed
        bool historico;   // the history folder goes, else the send folder
    };
    const Caso casos[] = {
        {"the send folder, the copy named", "copia", false},
        {"the history folder, the copy not named", "registrado", true},
    };
    ArchivosEnvio::fijarAbrir(&abrirHastaDesaparecer);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn(c.paso));
        const QString ida = c.historico ? carpetaHist : carpetaExport;
        queDesaparece() = ida;

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        queDesaparece().clear();
        ASSERT_EQ(hecho.pendientes.size(), 1) << hecho.texto().toStdString();
        EXPECT_EQ(hecho.pendientes.first().motivo,
                  QStringLiteral("no se puede acceder a la carpeta %1: no existe o no está montada").arg(ida));
        EXPECT_TRUE(hecho.detieneExportacion());
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(visibles(carpetaExport), QStringList());

        // Back: its own files are named, and nothing is left behind.
        terminadoAlVolver();
    }
}

// A send of an earlier build, cut short while the database did not yet know
// who it was, finished at the next logon and its file taken by the clerk;
// then the database is put back in its place from a backup taken before,
// its history folder with it or not. Its send is never written again.
TEST_F(PromesaEnvioUnico, ADatabasePutBackFromBeforeItKnewWhoItWasNeverWritesItsSendAgain)
{
    for (const bool conHistorico : {false, true}) {
        SCOPED_TRACE(conHistorico ? "the history folder put back too" : "the database alone");
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        sql("UPDATE EnviosEnCurso SET IdBD = NULL");
        sql("DROP TABLE IF EXISTS LugarBD");
        const QString carpetaBD = QFileInfo(rutaBD).absolutePath();
        const QString respaldo = carpeta.file(QStringLiteral("respaldo"));
        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(QDir(respaldo).removeRecursively());
        ASSERT_TRUE(copiarCarpeta(carpetaBD, QDir(respaldo).filePath(QStringLiteral("datos"))));
        ASSERT_TRUE(copiarCarpeta(carpetaHist, QDir(respaldo).filePath(QStringLiteral("historico"))));
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));

        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_TRUE(ultimoAviso().startsWith(QStringLiteral("Se completó"))) << ultimoAviso().toStdString();
        // The clerk takes the send file to the bank.
        ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))));

        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(copiarCarpeta(QDir(respaldo).filePath(QStringLiteral("datos")), carpetaBD));
        if (conHistorico) {
            for (const QString& n : entradas(carpetaHist))
                QFile::remove(QDir(carpetaHist).filePath(n));
            ASSERT_TRUE(copiarCarpeta(QDir(respaldo).filePath(QStringLiteral("historico")), carpetaHist));
        }
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));

        MsgBox::reset();
        MsgBox::setStrict(false);
        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(hecho.terminados.isEmpty()) << hecho.texto().toStdString();
        EXPECT_EQ(visibles(carpetaExport), QStringList());
        EXPECT_EQ(enCurso(), 0);
        // Its send file missing from the very folder it was written in:
        // marked and told, whatever its copy.
        EXPECT_EQ(hecho.sinFichero.size(), 1) << hecho.texto().toStdString();
        EXPECT_EQ(marcados(), 1);
        // Nothing is written at a later recovery either.
        EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
        EXPECT_EQ(visibles(carpetaExport), QStringList());
    }
}

// The database's folder copied elsewhere while a send was cut short, the
// original left in place; the copy is compacted before it ever ran a
// recovery (the exit at the logon, or the tools' compaction). It is still a
// copy: its recovery marks the original's send there and leaves its files
// alone, and the original finishes it.
TEST_F(PromesaEnvioUnico, ACopyCompactedBeforeItsFirstRecoveryIsStillACopy)
{
    for (const bool salida : {true, false}) {
        SCOPED_TRACE(salida ? "the exit compaction" : "the tools' compaction");
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        ASSERT_TRUE(gobjConexion->closeConnection());
        const QString otra = carpeta.file(salida ? QStringLiteral("copia-salida") : QStringLiteral("copia-util"));
        ASSERT_TRUE(copiarCarpeta(QFileInfo(rutaBD).absolutePath(), otra));
        gstrRutaBD = QDir(otra).filePath(QFileInfo(rutaBD).fileName());
        if (salida) {
            Tools::CompactarBDSalida();
            ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
        } else {
            ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
            Tools::CompactarBD(QString());
        }
        ASSERT_EQ(gdbDatos->ruta(), gstrRutaBD);

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(hecho.terminados.isEmpty()) << hecho.texto().toStdString();
        EXPECT_EQ(hecho.deOtraBase.size(), 1) << hecho.texto().toStdString();
        EXPECT_EQ(entradas(carpetaExport) + entradas(carpetaHist), antes);

        ASSERT_TRUE(gobjConexion->closeConnection());
        gstrRutaBD = rutaBD;
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
        terminadoAlVolver();
    }
}

} // namespace

// A send reaches the bank once, whatever fails around the naming of its file
// or however its database is reached when a send it named is told again.

#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "EnviosEnCurso.h"
#include "FicheroEnvioTemporal.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <unistd.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

QString g_carpetaExport;
QString g_carpetaHist;
int g_veces = 0;       // namings into the send folder still to fail (-1: all)
int g_vecesHist = 0;   // namings into the history folder still to fail
bool g_miradasFallan = false; // every look fails once a naming failed
bool g_nombradoFallado = false;

/// Namings into the send folder (and the history folder, where asked) answer
/// an input/output error and do nothing.
int nombraConEIO(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (!f.fileName().startsWith(QLatin1Char('.'))) {
        const QDir carpeta(f.absolutePath());
        if (carpeta == QDir(g_carpetaExport) && g_veces != 0) {
            if (g_veces > 0)
                --g_veces;
            g_nombradoFallado = true;
            errno = EIO;
            return -1;
        }
        if (carpeta == QDir(g_carpetaHist) && g_vecesHist != 0) {
            --g_vecesHist;
            errno = EIO;
            return -1;
        }
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

Identidad miradaTrasElFallo(const Identidad& i)
{
    if (g_miradasFallan && g_nombradoFallado)
        return {};
    return i;
}

class EnvioUnaVez : public ExportacionConHijas {
protected:
    /// Nothing sent, no box seen, and the boxes answered as they come.
    void nuevoCaso()
    {
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
    }
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        g_carpetaExport = carpetaExport;
        g_carpetaHist = carpetaHist;
        g_veces = 0;
        g_vecesHist = 0;
        g_miradasFallan = false;
        g_nombradoFallado = false;
    }
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ExportacionConHijas::TearDown();
    }
    /// The export of 10 and 11 whose naming answers an error that may pass:
    /// left recorded and pending.
    void pendientePorEIO()
    {
        g_veces = 1;
        FicheroEnvioTemporal::fijarRenombrar(&nombraConEIO);
        const auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ASSERT_FALSE(r.has_value());
        ASSERT_EQ(enCurso(), 1) << aviso.toStdString();
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
    }
    static qint64 enviadas(const char* ids)
    {
        return gdbDatos
            ->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (%1)")
                           .arg(QLatin1String(ids)))
            .value(0)
            .toLongLong();
    }
};

// A second Generar before any recovery ran: the pending send is finished
// first or the new one refused, never a second send file of those
// remittances, and another export waits while the send cannot be named.
TEST_F(EnvioUnaVez, ASecondExportAfterANamingThatMayPassNeverWritesASecondSend)
{
    struct Caso {
        const char* nombre;
        const char* remesas;
        bool sigueFallando; // the naming keeps failing on the second export
    };
    const Caso casos[] = {
        {"the same remittances, the naming working again", "10~11~", false},
        {"the same remittances, the naming still failing", "10~11~", true},
        {"other remittances, the naming still failing", "12~", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        nuevoCaso();
        ASSERT_NO_FATAL_FAILURE(pendientePorEIO());

        MsgBox::reset();
        MsgBox::setStrict(false);
        g_veces = c.sigueFallando ? -1 : 0;
        FicheroEnvioTemporal::fijarRenombrar(&nombraConEIO);
        const auto [r, aviso] = intentarExportar(QLatin1String(c.remesas));
        FicheroEnvioTemporal::fijarRenombrar(nullptr);

        EXPECT_EQ(marcados(), 0) << aviso.toStdString();
        EXPECT_EQ(enviadas("10, 11"), 2) << aviso.toStdString();
        if (c.sigueFallando) {
            // Refused and told; nothing new written.
            EXPECT_FALSE(r.has_value());
            EXPECT_TRUE(!aviso.isEmpty() || !MsgBox::shown().isEmpty());
            EXPECT_EQ(enviadas("12"), 0) << aviso.toStdString();
            EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 1) << aviso.toStdString();
            EXPECT_EQ(enCurso(), 1) << aviso.toStdString();
            EXPECT_TRUE(conElEnvio(carpetaExport).isEmpty());
            EXPECT_EQ(temporales(carpetaExport).size(), 1) << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString();
            const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
            EXPECT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
        } else {
            // Finished by the export's own recovery, or refused by its gate.
            EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 1) << aviso.toStdString();
            EXPECT_LE(visibles(carpetaExport).size(), 1) << aviso.toStdString();
            const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
            EXPECT_TRUE(luego.sinFichero.isEmpty()) << luego.texto().toStdString();
        }
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(visibles(carpetaExport).size(), 1) << visibles(carpetaExport).join(QLatin1Char(' ')).toStdString();
    }
}

// After the export left the send pending, another workstation holds the
// database through the next Generar: its recovery cannot claim the row, so
// nothing new is sent and nothing is concluded; once free, the send is
// finished once.
TEST_F(EnvioUnaVez, AnExportWhileThePendingSendCannotBeClaimedSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    for (const char* remesas : {"10~11~", "12~"}) {
        SCOPED_TRACE(remesas);
        nuevoCaso();
        ASSERT_NO_FATAL_FAILURE(pendientePorEIO());
        std::unique_ptr<BaseDatos> otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
        MsgBox::reset();
        MsgBox::setStrict(false);
        const auto [r, aviso] = intentarExportar(QLatin1String(remesas));
        otra->ejecutar(QStringLiteral("ROLLBACK"));
        otra.reset();
        EXPECT_FALSE(r.has_value());
        EXPECT_TRUE(!aviso.isEmpty() || !MsgBox::shown().isEmpty());
        EXPECT_EQ(enviadas("12"), 0) << aviso.toStdString();
        EXPECT_EQ(enviadas("10, 11"), 2) << aviso.toStdString();
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(enCurso(), 1);
        EXPECT_TRUE(visibles(carpetaExport).isEmpty()) << visibles(carpetaExport).join(QLatin1Char(' ')).toStdString();

        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(visibles(carpetaExport).size(), 1);
    }
}

// The naming fails with an error that may pass, and the history copy's naming
// or the look after the error fails too. Whatever the export concluded, once
// a recovery ran every remittance is in exactly one send file, or in none and
// free to send, never marked for a send that was never named.
TEST_F(EnvioUnaVez, ANamingThatMayPassWithAnotherFailureLeavesOneSendOrNone)
{
    struct Caso {
        const char* nombre;
        int vecesHist;
        bool miradas;
    };
    const Caso casos[] = {
        {"the history copy's naming fails too", 1, false},
        {"the look after the error fails", 0, true},
        {"both", 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        nuevoCaso();
        g_veces = 1;
        g_vecesHist = c.vecesHist;
        g_miradasFallan = c.miradas;
        g_nombradoFallado = false;
        FicheroEnvioTemporal::fijarRenombrar(&nombraConEIO);
        FicheroEnvioTemporal::fijarIdentidadLeida(&miradaTrasElFallo);
        const auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        EXPECT_FALSE(r.has_value());
        EXPECT_FALSE(aviso.isEmpty());
        // The failures were met (the copy is named first: where its naming
        // fails, the send's is never tried).
        EXPECT_EQ(g_nombradoFallado, c.vecesHist == 0);
        EXPECT_EQ(g_vecesHist, 0);
        if (enCurso() == 0) {
            EXPECT_EQ(enviadas("10, 11"), 0) << aviso.toStdString();
            EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0) << aviso.toStdString();
        } else {
            EXPECT_EQ(enviadas("10, 11"), 2) << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(LoadResString(11558).section(QStringLiteral("%2"), 1).section(QLatin1Char('.'), 0, 0)))
                << aviso.toStdString();
        }

        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
        EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
        const qint64 n = enviadas("10, 11");
        EXPECT_EQ(conElEnvio(carpetaExport).size(), n == 0 ? 0 : 1) << luego.texto().toStdString();
        EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), n == 0 ? 0 : 1) << luego.texto().toStdString();
    }
}

// After the export left the send pending, the recovery's own naming fails
// again with an error that may pass, or its looks fail: still
// pending, told, never marked, its temporary file kept; the next finishes it.
TEST_F(EnvioUnaVez, ARecoveryAfterAPendingSendWhoseNamingFailsAgainLeavesItPending)
{
    struct Caso {
        const char* nombre;
        int veces;
        bool miradas; // every look fails
    };
    const Caso casos[] = {
        {"the send's naming fails again", 1, false},
        {"every look fails", 0, true},
        {"the naming fails again and every look", 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        nuevoCaso();
        ASSERT_NO_FATAL_FAILURE(pendientePorEIO());
        const QStringList antes = temporales(carpetaExport);
        g_veces = c.veces;
        g_miradasFallan = c.miradas;
        g_nombradoFallado = c.miradas;
        FicheroEnvioTemporal::fijarRenombrar(&nombraConEIO);
        FicheroEnvioTemporal::fijarIdentidadLeida(&miradaTrasElFallo);
        const RecuperacionEnvios r = CExportImport::completarEnviosPendientes();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        g_miradasFallan = false;
        EXPECT_EQ(marcados(), 0) << r.texto().toStdString();
        EXPECT_TRUE(r.sinFichero.isEmpty()) << r.texto().toStdString();
        if (r.terminados.isEmpty()) {
            EXPECT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
            EXPECT_EQ(enCurso(), 1);
            EXPECT_EQ(temporales(carpetaExport), antes);
            EXPECT_TRUE(conElEnvio(carpetaExport).isEmpty());
        }
        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
        EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << luego.texto().toStdString();
        EXPECT_EQ(visibles(carpetaHist).size(), 1) << visibles(carpetaHist).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(enviadas("10, 11"), 2);
    }
}

// The send left pending by the export's naming error is another
// workstation's as this one sees it, and the clerk ends it as not confirmed:
// marked, and its temporary file never named afterwards, whatever recovery
// runs later; the new send never takes the name it would have had.
TEST_F(EnvioUnaVez, APendingSendEndedAsNotConfirmedIsNeverNamedAfterwards)
{
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    vaciar();
    MsgBox::reset();
    ASSERT_NO_FATAL_FAILURE(pendientePorEIO());
    sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
        "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Reclamado = ''");
    MsgBox::reset();
    MsgBox::setStrict(false);
    bool preguntado = false;
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        preguntado = s.text.startsWith(LoadResString(11593).arg(envio));
        return vb::vbYes;
    });
    MsgBox::nextAnswer(vb::vbOK);
    const auto [r, aviso] = intentarExportar(QStringLiteral("12~"));
    ASSERT_TRUE(preguntado) << aviso.toStdString();
    EXPECT_TRUE(r.has_value()) << aviso.toStdString();
    EXPECT_EQ(marcados(), 1);
    EXPECT_TRUE(conElEnvio(carpetaExport).isEmpty());
    EXPECT_FALSE(visibles(carpetaExport).contains(QStringLiteral("160326.csb")))
        << visibles(carpetaExport).join(QLatin1Char(' ')).toStdString();

    for (int i = 0; i < 2; ++i) {
        MsgBox::reset();
        MsgBox::setStrict(false);
        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(luego.terminados.isEmpty()) << luego.texto().toStdString();
        EXPECT_EQ(marcados(), 1);
        EXPECT_TRUE(conElEnvio(carpetaExport).isEmpty()) << luego.texto().toStdString();
    }
    EXPECT_EQ(enviadas("10, 11"), 2);
}

// A send named and told done, its row kept because another workstation held
// the database, and held again at the next telling: never marked, never told
// it has no send file, at any telling, once its file went to the bank.
TEST_F(EnvioUnaVez, ASendToldDoneIsNeverMarkedWhileTheDatabaseIsHeldAgain)
{
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    const QString banco = carpeta.file(QStringLiteral("banco"));
    ASSERT_TRUE(QDir().mkpath(banco));
    const QString hecho = LoadResString(11500).arg(envio, QStringLiteral("160326.csb"), carpetaExport);
    gdbDatos->fijarEsperaConexion(50);
    vaciar();
    MsgBox::reset();
    ASSERT_TRUE(matadaEn("registrado"));
    const auto tellHeld = [&] {
        std::unique_ptr<BaseDatos> otra;
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            otra = BaseDatos::abrir(rutaBD, clave());
            otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
            return vb::vbOK;
        });
        CExportImport::completarEnviosPendientesYAvisar();
        if (otra) {
            otra->ejecutar(QStringLiteral("ROLLBACK"));
            otra.reset();
        }
    };
    MsgBox::setStrict(false);
    tellHeld();
    // Told done, then that its row could not be noted.
    ASSERT_EQ(MsgBox::shown().size(), 2);
    EXPECT_EQ(MsgBox::shown().value(0).text, hecho);
    EXPECT_TRUE(MsgBox::shown().value(1).text.startsWith(LoadResString(11539).section(QStringLiteral("%1"), 0, 0)))
        << MsgBox::shown().value(1).text.toStdString();
    ASSERT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'completado'"), 1);
    ASSERT_TRUE(QFile::rename(nombrado, QDir(banco).filePath(QStringLiteral("1.csb"))));

    // The second telling, the database held again while he reads it.
    MsgBox::reset();
    MsgBox::setStrict(false);
    tellHeld();
    EXPECT_EQ(marcados(), 0);

    MsgBox::reset();
    MsgBox::setStrict(false);
    CExportImport::completarEnviosPendientesYAvisar();
    for (const auto& s : MsgBox::shown())
        EXPECT_EQ(s.text, hecho);
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(enCurso(), 0);
    EXPECT_FALSE(QFileInfo::exists(nombrado));
}

// A send named, its clerk not told, its file gone to the bank since; the
// database is the same file reached at another path (moved, or a second
// link to it): it is this database's row, told done, never marked.
TEST_F(EnvioUnaVez, ACompletedSendOfTheSameDatabaseAtAnotherPathIsToldDoneNotMarked)
{
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    const QString hecho = LoadResString(11500).arg(envio, QStringLiteral("160326.csb"), carpetaExport);
    const QString movida = carpeta.file(QStringLiteral("movida.bd"));
    const QString enlace = carpeta.file(QStringLiteral("enlace.bd"));
    enum class Camino { Movida, Enlace };
    struct Caso {
        const char* nombre;
        Camino camino;
    };
    const Caso casos[] = {
        {"moved to another path", Camino::Movida},
        {"reached through a second link", Camino::Enlace},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrirComo(rutaBD);
        nuevoCaso();
        ASSERT_TRUE(matadaEn("nombrado"));
        ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        sql("UPDATE EnviosEnCurso SET Etapa = 'completado', Envio = ?, Reclamado = ''", {nombrado});
        ASSERT_TRUE(QFile::remove(nombrado));
        ASSERT_TRUE(gobjConexion->closeConnection());
        QString ruta;
        if (c.camino == Camino::Movida) {
            QFile::remove(movida);
            ASSERT_TRUE(QFile::rename(rutaBD, movida));
            ruta = movida;
        } else {
            QFile::remove(enlace);
            ASSERT_EQ(::link(QFile::encodeName(rutaBD).constData(), QFile::encodeName(enlace).constData()), 0);
            ruta = enlace;
        }
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
        abrirComo(ruta);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(MsgBox::shown().size(), 1);
        for (const auto& s : MsgBox::shown())
            EXPECT_EQ(s.text, hecho);
        EXPECT_EQ(marcados(), 0) << MsgBox::shown().value(0).text.toStdString();
        EXPECT_EQ(enCurso(), 0);
        EXPECT_FALSE(QFileInfo::exists(nombrado));

        // Back where it was, for the next case.
        ASSERT_TRUE(gobjConexion->closeConnection());
        if (c.camino == Camino::Movida)
            ASSERT_TRUE(QFile::rename(movida, rutaBD));
        else
            QFile::remove(enlace);
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    }
    abrirComo(rutaBD);
}

} // namespace

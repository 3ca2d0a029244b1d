// A network share may rename and still answer with an error; the look at
// the name right after may then fail once, or find the file under another
// node number, born at the same time (a share that numbers its nodes anew
// after reconnecting). Either way the send file may have its name: the send
// is neither taken back nor marked. Found the very file, it is named; not
// looked at, it stays in progress for the next recovery, which finds it.

#include "ExportacionHijasFixture.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

/// What the look at the send file's name finds once the share renamed it.
enum class Mirada {
    Falla,    ///< the first look fails
    Renumera, ///< another node number, the same birth
    /// Another node number, and no birth time anywhere: a share that
    /// numbers its own nodes and keeps none.
    SinNodoEstable,
};

QString g_carpetaExport;
Mirada g_mirada = Mirada::Falla;
quint64 g_nodo = 0; // the send file's node, once the share renamed it
bool g_fallada = false;

/// The send folder renames a send file, then answers with an input/output
/// error.
int renombraYFalla(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (QDir(f.absolutePath()) != QDir(g_carpetaExport) || f.fileName().startsWith(QLatin1Char('.')))
        return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    struct stat st;
    if (::stat(origen, &st) != 0 || ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE) != 0)
        return -1;
    g_nodo = st.st_ino;
    errno = EIO;
    return -1;
}

Identidad leida(const Identidad& i)
{
    if (g_mirada == Mirada::SinNodoEstable)
        return {i.dispositivo, g_nodo != 0 && i.nodo == g_nodo ? i.nodo + 7919 : i.nodo, 0};
    if (g_nodo == 0 || i.nodo != g_nodo)
        return i;
    if (g_mirada == Mirada::Renumera)
        return {i.dispositivo, i.nodo + 7919, i.nacimiento};
    if (g_fallada)
        return i;
    g_fallada = true;
    return {};
}

struct Caso {
    const char* nombre;
    Mirada mirada;
};
constexpr Caso kCasos[] = {
    {"the look right after fails once", Mirada::Falla},
    {"the file comes back with another node number, born at the same time", Mirada::Renumera},
};

void fijarShare(const QString& carpetaExport, Mirada mirada)
{
    g_carpetaExport = carpetaExport;
    g_mirada = mirada;
    g_nodo = 0;
    g_fallada = false;
    FicheroEnvioTemporal::fijarRenombrar(&renombraYFalla);
    FicheroEnvioTemporal::fijarIdentidadLeida(&leida);
}

void quitarShare()
{
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarIdentidadLeida({});
}

/// Whether this file system keeps births: a node numbered anew is known
/// by its birth alone.
bool conNacimientos(const QString& carpeta)
{
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("nacimiento"));
    QFile f(ruta);
    const bool hecho = f.open(QIODevice::WriteOnly);
    f.close();
    const bool con = hecho && Identidad::de(ruta).nacimiento != 0;
    QFile::remove(ruta);
    return con;
}

qint64 filas(const char* donde)
{
    if (!EnviosEnCurso::hayTabla(*gdbDatos))
        return 0;
    return gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM EnviosEnCurso WHERE ") + QString::fromUtf8(donde))
        .value(0)
        .toLongLong();
}
qint64 enCursoAhora() { return filas("IFNULL(Etapa, '') <> 'marcado'"); }
qint64 marcadosAhora() { return filas("Etapa = 'marcado'"); }

class NombreSinMirar : public UnaRemesaTest {
protected:
    void TearDown() override
    {
        quitarShare();
        UnaRemesaTest::TearDown();
    }
};

TEST_F(NombreSinMirar, TheExportNeitherTakesBackNorMarksASendFileTheShareMayHaveNamed)
{
    const bool nacimientos = conNacimientos(carpetaExport);
    MsgBox::setStrict(false);
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        if (c.mirada == Mirada::Renumera && !nacimientos)
            continue;
        for (const QString& d : {carpetaExport, carpetaHist})
            for (const QString& n : entradas(d))
                QFile::remove(QDir(d).filePath(n));
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        sql("UPDATE Remesas SET FEmision = NULL");
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            sql("DELETE FROM EnviosEnCurso");

        fijarShare(carpetaExport, c.mirada);
        auto [r, aviso] = intentarExportar(QStringLiteral("10~"));
        quitarShare();
        ASSERT_NE(g_nodo, 0u) << "the share never renamed the send file";

        // The send stays recorded and is not marked.
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1)
            << "the export said: " << aviso.toStdString();
        EXPECT_EQ(marcadosAhora(), 0);
        if (c.mirada == Mirada::Falla) {
            // Not known named: in progress, and the clerk hears why and
            // that it stays recorded and pending.
            EXPECT_FALSE(r.has_value());
            EXPECT_FALSE(aviso.isEmpty());
            EXPECT_TRUE(aviso.contains(LoadResString(11599).section(QLatin1Char('%'), 0, 0)))
                << aviso.toStdString();
            EXPECT_EQ(enCursoAhora(), 1);
        } else {
            EXPECT_TRUE(r.has_value()) << aviso.toStdString();
            EXPECT_EQ(enCursoAhora(), 0);
        }

        // The next recovery finds it named.
        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(hecho.sinFichero.isEmpty()) << hecho.texto().toStdString();
        EXPECT_EQ(enCursoAhora(), 0) << hecho.texto().toStdString();
        EXPECT_EQ(marcadosAhora(), 0);
        QStringList enviados;
        for (const QString& n : entradas(carpetaExport))
            if (!n.startsWith(QLatin1Char('.')))
                enviados << n;
        ASSERT_EQ(enviados.size(), 1) << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(leer(QDir(carpetaExport).filePath(enviados.at(0))).isEmpty());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
    }
}

class NombreSinMirarRecuperado : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        quitarShare();
        ExportacionConHijas::TearDown();
    }
};

TEST_F(NombreSinMirarRecuperado, TheRecoveryNeverMarksASendFileTheShareMayHaveNamed)
{
    const bool nacimientos = conNacimientos(carpetaExport);
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        if (c.mirada == Mirada::Renumera && !nacimientos)
            continue;
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_EQ(enCurso(), 1);
        fijarShare(carpetaExport, c.mirada);
        const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        quitarShare();
        ASSERT_NE(g_nodo, 0u) << "the share never renamed the send file";

        EXPECT_EQ(marcados(), 0) << r.texto().toStdString();
        EXPECT_TRUE(r.sinFichero.isEmpty()) << r.texto().toStdString();
        if (c.mirada == Mirada::Falla) {
            EXPECT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
            EXPECT_EQ(enCurso(), 1);
        } else {
            EXPECT_EQ(r.terminados.size(), 1) << r.texto().toStdString();
            EXPECT_EQ(enCurso(), 0);
        }

        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
        EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1) << luego.texto().toStdString();
    }
}

// A share that numbers its own nodes and keeps no birth time may rename a
// send file and answer with an error; the look right after finds a file
// under the name with another node number and nothing to tell it by. It may
// be the send's own: the send is marked and the clerk told to check with the
// bank, and it is neither taken back nor ever written again, nor is the file
// under its name removed.

/// The start of the text `id`, before its first argument.
std::string comienzo(qint32 id)
{
    return LoadResString(id).section(QLatin1Char('%'), 0, 0).trimmed().toStdString();
}

class NombreSinConfirmar : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        quitarShare();
        ExportacionConHijas::TearDown();
    }
    /// What the journal, the history and the send folder hold once the
    /// send was judged not confirmable: marked, recorded, its file kept.
    void marcadoConSuFichero(const std::string& dicho)
    {
        EXPECT_EQ(marcados(), 1) << dicho;
        EXPECT_EQ(enCurso(), 0) << dicho;
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1) << dicho;
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1)
            << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString() << "\n" << dicho;
        EXPECT_EQ(visibles(carpetaHist).size(), 1) << dicho;
    }
};

TEST_F(NombreSinConfirmar, TheExportMarksWhatItCannotConfirmAndTakesNothingBack)
{
    MsgBox::setStrict(false);
    fijarShare(carpetaExport, Mirada::SinNodoEstable);
    auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
    ASSERT_NE(g_nodo, 0u) << "the share never renamed the send file";
    EXPECT_FALSE(r.has_value());
    marcadoConSuFichero(aviso.toStdString());
    // He hears that it stays recorded, marked, and that he checks with the
    // bank, not only the share's error.
    EXPECT_NE(aviso.indexOf(QString::fromStdString(comienzo(11573))), -1) << aviso.toStdString();

    // Nothing is written again for it, nor taken away, at the next recovery.
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    quitarShare();
    marcadoConSuFichero(luego.texto().toStdString());
}

TEST_F(NombreSinConfirmar, TheRecoveryMarksWhatItCannotConfirmWithoutSayingItHasNoFile)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    fijarShare(carpetaExport, Mirada::SinNodoEstable);
    const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
    ASSERT_NE(g_nodo, 0u) << "the share never renamed the send file";
    marcadoConSuFichero(r.texto().toStdString());
    ASSERT_EQ(r.sinFichero.size(), 1) << r.texto().toStdString();
    EXPECT_EQ(r.sinFichero.at(0).motivo, LoadResString(11572)) << r.texto().toStdString();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    quitarShare();
    marcadoConSuFichero(luego.texto().toStdString());
}

// The export would mark its send (a file it cannot confirm under its name,
// or another file under its one name), and the mark cannot be written: the
// send stays pending, and the clerk hears why, and that the next look may
// mark it, never that it will be completed.
TEST_F(NombreSinConfirmar, AMarkTheExportCannotWriteIsToldAndNeverPromisesCompletion)
{
    struct Marca {
        const char* nombre;
        bool ocupado; // another file under its name, else a share that renames unconfirmed
    };
    const QString otro = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    const QByteArray ajeno = QByteArrayLiteral("otro fichero con ese nombre\r\n");
    for (const Marca& c : {Marca{"a file it cannot confirm under its name", false},
                           Marca{"another file under its one name", true}}) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        sql("CREATE TEMP TRIGGER sin_marcar BEFORE UPDATE ON EnviosEnCurso WHEN NEW.Etapa = 'marcado' "
            "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
        if (c.ocupado) {
            CExportImport::alPaso() = [&](const char* paso) {
                if (std::strcmp(paso, "copia") != 0)
                    return;
                QFile f(otro);
                if (f.open(QIODevice::WriteOnly))
                    f.write(ajeno);
            };
        } else {
            fijarShare(carpetaExport, Mirada::SinNodoEstable);
        }
        auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
        CExportImport::alPaso() = {};
        sql("DROP TRIGGER IF EXISTS temp.sin_marcar");
        EXPECT_FALSE(r.has_value());
        EXPECT_EQ(marcados(), 0) << aviso.toStdString();
        EXPECT_EQ(enCurso(), 1) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("disco lleno"))) << "not told why: " << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QStringLiteral("se completará"))) << aviso.toStdString();
        EXPECT_NE(aviso.indexOf(QString::fromStdString(comienzo(11529))), -1) << aviso.toStdString();

        // The next look marks it: nothing written again, nothing taken away.
        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        quitarShare();
        if (c.ocupado) {
            EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
            EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
            EXPECT_EQ(leer(otro), ajeno);
            EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
        } else {
            marcadoConSuFichero(luego.texto().toStdString());
        }
    }
}

/// The folder exchanges the send file with the clerk's own, then answers
/// with an input/output error.
int intercambiaYFalla(const char* uno, const char* otro)
{
    struct stat st;
    if (::stat(uno, &st) != 0 || ::renameat2(AT_FDCWD, uno, AT_FDCWD, otro, RENAME_EXCHANGE) != 0)
        return -1;
    g_nodo = st.st_ino;
    errno = EIO;
    return -1;
}

// The same share exchanges the send file with the file he agreed to replace
// and answers with an error: what came out of his name, under the temporary
// name, says nothing of where the send file is. It may have his name: the
// send is marked, never taken back, and his file is kept.
TEST_F(NombreSinConfirmar, AnExchangeSuchAShareMayHaveDoneIsMarkedAndHisFileKept)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    ASSERT_TRUE(escribir(elegido, suyo));
    fijarShare(carpetaExport, Mirada::SinNodoEstable);
    FicheroEnvioTemporal::fijarIntercambiar(&intercambiaYFalla);
    const QString aviso = exportarSobreElSuyo(QStringLiteral("10~"), elegido);
    quitarShare();
    FicheroEnvioTemporal::fijarIntercambiar(nullptr);
    ASSERT_NE(g_nodo, 0u) << "the share never exchanged the files";

    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1) << aviso.toStdString();
    EXPECT_EQ(marcados(), 1) << aviso.toStdString();
    QStringList conLoSuyo;
    for (const QString& n : entradas(carpetaExport))
        if (leer(QDir(carpetaExport).filePath(n)) == suyo)
            conLoSuyo << n;
    EXPECT_EQ(conLoSuyo.size(), 1) << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString();
}

} // namespace

// The clerk agreed to replace his own file with the send file, on a file
// system that cannot exchange two files: his file is moved aside while the
// send file takes its name. An export killed then leaves it aside. Whenever
// the send does not take his name after that (ended elsewhere, its naming
// failed, marked), his file gets its name back, never over a newer one; it
// is never removed before the send has the name, and, where it cannot be
// given back, the clerk hears where it is.

#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>

namespace {

QString g_elegido;

/// The send file cannot take the clerk's name: the share fails it.
int envioSinNombre(const char* origen, const char* destino)
{
    if (QFile::decodeName(destino) == g_elegido && QByteArray(origen).endsWith(".tmp")) {
        errno = EIO;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

int sinIntercambio(const char*, const char*)
{
    errno = EINVAL;
    return -1;
}

class ElegidoApartado : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ExportacionConHijas::TearDown();
    }
    /// His file `suyo` at `elegido`, which he agreed to replace, moved
    /// aside by an export killed then: where it is aside ("" when not).
    QString apartadoAlMatar(const QString& elegido, const QByteArray& suyo)
    {
        QFile f(elegido);
        if (!f.open(QIODevice::WriteOnly) || f.write(suyo) != suyo.size())
            return {};
        f.close();
        if (!matadaEn(FicheroEnvioTemporal::kEtapaAparte,
                      {{QStringLiteral("ZVI_EXPORTAR_ELEGIDO"), elegido},
                       {QStringLiteral("ZVI_EXPORTAR_SIN_INTERCAMBIO"), QStringLiteral("1")}}))
            return {};
        const QStringList fuera = entradas(carpetaExport).filter(QRegularExpression(QStringLiteral("\\.aparte$")));
        return fuera.size() == 1 ? QDir(carpetaExport).filePath(fuera.first()) : QString();
    }
};

TEST_F(ElegidoApartado, TheClerksFileMovedAsideGetsItsNameBackWheneverTheSendDoesNotTakeIt)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    g_elegido = elegido;
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    const QByteArray nuevo = QByteArrayLiteral("un fichero nuevo con ese nombre\r\n");
    enum class Luego {
        TerminadoFuera,   // another workstation ends the send as not confirmed
        NombreFallido,    // the recovery's naming fails
        TemporalCambiado, // its temporary file changed: the recovery marks it
        OtroConSuNombre,  // ended elsewhere, and a newer file took his name
    };
    struct Caso {
        const char* nombre;
        Luego luego;
    };
    const Caso casos[] = {
        {"the send is then ended elsewhere", Luego::TerminadoFuera},
        {"the recovery's naming then fails", Luego::NombreFallido},
        {"the send is then marked by the recovery", Luego::TemporalCambiado},
        {"ended elsewhere, a newer file has his name", Luego::OtroConSuNombre},
    };
    MsgBox::setStrict(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        const QString aparte = apartadoAlMatar(elegido, suyo);
        ASSERT_FALSE(aparte.isEmpty());
        ASSERT_EQ(leer(aparte), suyo);

        switch (c.luego) {
        case Luego::TerminadoFuera:
            ASSERT_TRUE(terminarEnOtroPuesto(rutaBD, clave()));
            break;
        case Luego::NombreFallido:
            FicheroEnvioTemporal::fijarRenombrar(&envioSinNombre);
            FicheroEnvioTemporal::fijarIntercambiar(&sinIntercambio);
            break;
        case Luego::TemporalCambiado: {
            const QStringList temporal = temporales(carpetaExport);
            ASSERT_EQ(temporal.size(), 1);
            QFile f(QDir(carpetaExport).filePath(temporal.first()));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("x");
            break;
        }
        case Luego::OtroConSuNombre: {
            ASSERT_TRUE(terminarEnOtroPuesto(rutaBD, clave()));
            QFile f(elegido);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(nuevo);
            break;
        }
        }
        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);
        const QString texto = hecho.texto();

        // A naming that failed with an error that may pass changes nothing:
        // the send stays in progress, to be tried again.
        const bool sigue = c.luego == Luego::NombreFallido;
        EXPECT_EQ(enCurso(), sigue ? 1 : 0) << texto.toStdString();
        EXPECT_EQ(marcados(), sigue ? 0 : 1) << texto.toStdString();
        if (c.luego == Luego::OtroConSuNombre) {
            // The newer file keeps the name; his stays aside, told where,
            // and a later clean-up does not take it.
            EXPECT_EQ(leer(elegido), nuevo);
            EXPECT_EQ(leer(aparte), suyo);
            EXPECT_TRUE(texto.contains(QDir::toNativeSeparators(aparte))) << texto.toStdString();
            CExportImport::completarEnviosPendientes();
            EXPECT_EQ(leer(aparte), suyo);
        } else {
            EXPECT_EQ(leer(elegido), suyo) << texto.toStdString();
            EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".aparte")), QStringList());
        }
    }
}

// His file that cannot get its name back is told where it stays once he has
// read it in a box, not at every recovery after; it stays there.
TEST_F(ElegidoApartado, TheClerksFileThatCannotGetItsNameBackIsToldOnce)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    const QByteArray nuevo = QByteArrayLiteral("un fichero nuevo con ese nombre\r\n");
    const QString aparte = apartadoAlMatar(elegido, suyo);
    ASSERT_FALSE(aparte.isEmpty());
    // Ended elsewhere, and a newer file took his name.
    ASSERT_TRUE(terminarEnOtroPuesto(rutaBD, clave()));
    {
        QFile f(elegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nuevo);
    }
    const QString dicho = LoadResString(11587).arg(QDir::toNativeSeparators(elegido), QDir::toNativeSeparators(aparte));
    const auto vecesDicho = [&] {
        qsizetype n = 0;
        for (const MsgBox::Shown& s : MsgBox::shown())
            n += s.text.count(dicho);
        return n;
    };
    MsgBox::setStrict(false);
    // A recovery that shows no box has not told him.
    EXPECT_EQ(CExportImport::completarEnviosPendientes().apartados.size(), 1);
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(vecesDicho(), vez == 0 ? 1 : 0);
        EXPECT_EQ(leer(aparte), suyo);
        EXPECT_EQ(leer(elegido), nuevo);
    }
    EXPECT_EQ(marcados(), 1);
}

// That he was told cannot be noted: another workstation holds the database
// while he reads the box. He hears it could not be noted, and why; the next
// recovery tells him where his file stays again, once.
TEST_F(ElegidoApartado, TheClerksFileToldWhereItStaysWhoseNoteCannotBeWrittenIsToldSo)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    const QString aparte = apartadoAlMatar(elegido, suyo);
    ASSERT_FALSE(aparte.isEmpty());
    ASSERT_TRUE(terminarEnOtroPuesto(rutaBD, clave()));
    {
        QFile f(elegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArrayLiteral("un fichero nuevo con ese nombre\r\n"));
    }
    const QString dicho = LoadResString(11587).arg(QDir::toNativeSeparators(elegido), QDir::toNativeSeparators(aparte));
    const QString sinAnotar = LoadResString(11539).section(QStringLiteral("%1"), 0, 0);
    ASSERT_FALSE(sinAnotar.isEmpty());
    BaseRetenida otra(rutaBD, clave());
    MsgBox::reset();
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        otra.tomar();
        return vb::vbOK;
    });
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    otra.soltar();
    ASSERT_EQ(MsgBox::shown().size(), 2);
    EXPECT_TRUE(MsgBox::shown().value(0).text.contains(dicho)) << MsgBox::shown().value(0).text.toStdString();
    EXPECT_TRUE(MsgBox::shown().value(1).text.startsWith(sinAnotar)) << MsgBox::shown().value(1).text.toStdString();

    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_TRUE(MsgBox::shown().value(0).text.contains(dicho)) << MsgBox::shown().value(0).text.toStdString();

    MsgBox::reset();
    CExportImport::completarEnviosPendientesYAvisar();
    EXPECT_EQ(MsgBox::shown().size(), 0);
    EXPECT_EQ(leer(aparte), suyo);
}

} // namespace

namespace {

/// The share refuses every naming into the clerk's name, as a right it does
/// not give: the send file's and the give-back of his own file alike.
int nadaTomaSuNombre(const char* origen, const char* destino)
{
    if (QFile::decodeName(destino) == g_elegido) {
        errno = EACCES;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

// The send's naming is refused and his file cannot get its name back either
// on that share: the send is taken back, and the next run that finds his name
// free gives it back, though no send names that file any more.
TEST_F(ElegidoApartado, TheClerksFileLeftAsideByASendTakenBackGetsItsNameBackNextTime)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    g_elegido = elegido;
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    ASSERT_TRUE(escribir(elegido, suyo));
    FicheroEnvioTemporal::fijarIntercambiar(&sinIntercambio);
    FicheroEnvioTemporal::fijarRenombrar(&nadaTomaSuNombre);
    const QString aviso = exportarSobreElSuyo(QStringLiteral("10~"), elegido);
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarIntercambiar(nullptr);
    const QStringList fuera = entradas(carpetaExport).filter(QRegularExpression(QStringLiteral("\\.aparte$")));
    ASSERT_EQ(fuera.size(), 1) << aviso.toStdString();
    ASSERT_FALSE(QFileInfo::exists(elegido));
    ASSERT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 0) << aviso.toStdString();

    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(leer(elegido), suyo) << hecho.texto().toStdString();
    EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".aparte")), QStringList());
}

} // namespace

namespace {

// A newer file took his name while his own was aside: the recovery marks the
// send because the file under his name is not the one he agreed to replace,
// and says so, not the file system's error.
TEST_F(ElegidoApartado, ANewerFileUnderHisNameMarksTheSendForThatReason)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    const QByteArray nuevo = QByteArrayLiteral("un fichero nuevo con ese nombre\r\n");
    const QString aparte = apartadoAlMatar(elegido, suyo);
    ASSERT_FALSE(aparte.isEmpty());
    ASSERT_TRUE(escribir(elegido, nuevo));
    FicheroEnvioTemporal::fijarIntercambiar(&sinIntercambio);
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIntercambiar(nullptr);
    EXPECT_EQ(marcados(), 1) << hecho.texto().toStdString();
    ASSERT_EQ(hecho.sinFichero.size(), 1) << hecho.texto().toStdString();
    EXPECT_EQ(hecho.sinFichero.at(0).motivo, LoadResString(11520).arg(QDir::toNativeSeparators(elegido)))
        << hecho.texto().toStdString();
    EXPECT_EQ(leer(elegido), nuevo);
    EXPECT_EQ(leer(aparte), suyo);
}

} // namespace

// An earlier send's file had the clerk's chosen name, and a later send took
// that name by an exchange killed before it was checked: the earlier file
// came out under the temporary name. Once it went, a backup puts a copy of
// it back there. The copy is no file that came out of the name: it never
// takes the name again (the bank may have the earlier send already). Where
// the share keeps no birth time nothing tells the copy from the file that
// came out: that is doubt; the later send keeps the name, never marked
// while it has it, and the copy takes no name but is kept hidden beside it,
// for the clerk, who is told where.
TEST_F(ElegidoApartado, ACopyOfWhatCameOutOfTheNameNeverTakesItAgain)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    struct Caso {
        const char* nombre;
        bool sinNacimiento;
    };
    const Caso casos[] = {
        {"births kept", false},
        {"a share that keeps no birth time", true},
    };
    MsgBox::setStrict(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(escribir(elegido, QByteArrayLiteral("el fichero del cajero\r\n")));
        ASSERT_EQ(exportarSobreElSuyo(QStringLiteral("10~11~"), elegido), QString());
        const QByteArray antes = leer(elegido);
        ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaIntercambiado,
                             {{QStringLiteral("ZVI_EXPORTAR_ELEGIDO"), elegido},
                              {QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("12~13~")}}));
        const QByteArray despues = leer(elegido);
        ASSERT_NE(despues, antes);
        const QStringList t = temporales(carpetaExport);
        ASSERT_EQ(t.size(), 1);
        const QString temporal = QDir(carpetaExport).filePath(t.at(0));
        ASSERT_EQ(leer(temporal), antes);
        // Gone, and put back from a backup.
        ASSERT_TRUE(QFile::remove(temporal));
        ASSERT_TRUE(escribir(temporal, antes));
        gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ''"));

        if (c.sinNacimiento)
            FicheroEnvioTemporal::fijarIdentidadLeida(
                [](const FicheroEnvioTemporal::Identidad& i) {
                    return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
                });
        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        const std::string texto = luego.texto().toStdString();
        EXPECT_EQ(leer(elegido), despues) << texto;
        EXPECT_EQ(enviosDe(12), 1);
        EXPECT_EQ(enviosDe(13), 1);
        EXPECT_EQ(enCurso(), 0) << texto;
        EXPECT_EQ(marcados(), 0) << texto;
        EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("envio.csb")});
        if (c.sinNacimiento) {
            const QString aparte = QDir(carpetaExport).filePath(QStringLiteral(".envio.csb.dudoso"));
            EXPECT_EQ(leer(aparte), antes);
            EXPECT_TRUE(luego.texto().contains(QDir::toNativeSeparators(aparte))) << texto;
        }
    }
}

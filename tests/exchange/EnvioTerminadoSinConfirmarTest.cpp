// A send the clerk was told has no send file is never written afterwards,
// not even by another workstation's export that was still at work while he
// ended it.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <QFileInfo>

#include <tuple>
#include <utility>

namespace {

class EnvioTerminadoSinConfirmar : public ExportacionConHijas {
protected:
    /// Whether a box shown so far told that a send was ended as not
    /// confirmed.
    static bool dichoSinConfirmar()
    {
        for (const MsgBox::Shown& s : shown())
            if (s.text.contains(LoadResString(11594)))
                return true;
        return false;
    }
    /// The boxes shown so far, as the clerk read them.
    static std::string dicho()
    {
        QStringList t;
        for (const MsgBox::Shown& s : shown())
            t << s.text;
        return t.join(QStringLiteral("\n--\n")).toStdString();
    }
    /// A backup of the database, taken now.
    QString respaldar()
    {
        const QString respaldo = carpeta.file(QStringLiteral("respaldo.mcr"));
        QFile::remove(respaldo);
        EXPECT_TRUE(gobjConexion->closeConnection());
        EXPECT_TRUE(QFile::copy(rutaBD, respaldo));
        abrirComo(rutaBD);
        return respaldo;
    }
    /// The database put back from `respaldo`.
    void reponer(const QString& respaldo)
    {
        EXPECT_TRUE(gobjConexion->closeConnection());
        EXPECT_TRUE(QFile::remove(rutaBD));
        EXPECT_TRUE(QFile::copy(respaldo, rutaBD));
        abrirComo(rutaBD);
    }
};

// Another workstation's export has recorded its send and is about to give
// its files their names when the clerk here, told it is pending there,
// ends it as not confirmed. That export going on must not make the send
// file he was told it has not, nor take away the mark he was told of, nor
// move the history copy from where he was told it is.
TEST_F(EnvioTerminadoSinConfirmar, ASendEndedWhileAnotherWorkstationsExportWasStillAtWorkIsNeverWrittenByIt)
{
    const QString seguir = carpeta.file(QStringLiteral("seguir"));
    QProcess* otra = detenidaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_ESPERAR"), seguir},
                                              {QStringLiteral("ZVI_EXPORTAR_MAQUINA"), QStringLiteral("puesto-b")}});
    ASSERT_NE(otra, nullptr);
    ASSERT_EQ(enCurso(), 1);
    // As this workstation sees a row of workstation "caja-2" on the shared
    // database, claimed by its export: it cannot tell whether it runs.
    sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
        "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Equipo = 'caja-2', "
        "Reclamado = 'puesto-b 00000000-0000-0000-0000-000000000000 4242 99'");

    const QString temporal =
        gdbDatos->consulta(QStringLiteral("SELECT TemporalCopia FROM EnviosEnCurso")).value(0).toString();
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    // He is told where its history copy is: under its temporary name.
    ASSERT_TRUE(shown().last().text.contains(LoadResString(11506).arg(QDir::toNativeSeparators(temporal))))
        << dicho();
    ASSERT_TRUE(dichoSinConfirmar());
    ASSERT_EQ(marcados(), 1);

    // The other workstation's export goes on.
    QFile marca(seguir);
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();
    ASSERT_TRUE(otra->waitForFinished(60000));

    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << dicho();
    EXPECT_EQ(marcados(), 1);
    EXPECT_TRUE(QFileInfo::exists(temporal)) << temporal.toStdString();
}

// With the history folder away (an empty folder made at its path) the
// clerk ends the send as not confirmed. Its mark goes where it is kept:
// beside the send file's place in the send folder the export wrote in,
// never into the folder standing in for the history folder. Once the real
// history folder is back, a database put back from a backup taken before
// the Yes finds the mark and never writes the send file; nor does it leave a
// second mark under the copy's temporary name.
TEST_F(EnvioTerminadoSinConfirmar, EndedWithTheHistoryFolderAwayItsMarkStaysWhereABackupPutBackFindsIt)
{
    MsgBox::setStrict(false);
    ASSERT_TRUE(matadaEn("registrado"));
    const QString temporal =
        gdbDatos->consulta(QStringLiteral("SELECT Temporal FROM EnviosEnCurso")).value(0).toString();
    const QString respaldo = respaldar();
    const QString fuera = carpetaHist + QStringLiteral("-fuera");
    ASSERT_TRUE(QDir().rename(carpetaHist, fuera));
    ASSERT_TRUE(QDir().mkpath(carpetaHist));

    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value()) << dicho();
    ASSERT_TRUE(dichoSinConfirmar()) << dicho();
    EXPECT_TRUE(QFileInfo::exists(CHistoricosCtrl::marcaSinEnvio(temporal))) << dicho();
    EXPECT_EQ(entradas(carpetaHist).filter(QStringLiteral(".sinenvio")), QStringList());

    // The real history folder back, then the database from its backup.
    ASSERT_TRUE(QDir(carpetaHist).removeRecursively());
    ASSERT_TRUE(QDir().rename(fuera, carpetaHist));
    reponer(respaldo);
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_TRUE(hecho.terminados.isEmpty()) << hecho.texto().toStdString();
    EXPECT_EQ(hecho.sinFichero.size(), 1) << hecho.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(marcados(), 1);
    // One mark beside the copy, none under its temporary name.
    for (const QString& n : entradas(carpetaHist).filter(QStringLiteral(".sinenvio")))
        EXPECT_FALSE(n.endsWith(QLatin1String(".tmp.sinenvio"))) << n.toStdString();
}

// Both folders are away (a share not mounted, a folder made again) when the
// clerk ends the send as not confirmed: the database alone keeps the mark,
// and he is told so. Once a folder the export wrote in is back, the next
// recovery leaves the mark there without a word, beside the history copy,
// else beside the send file's place, so that a database put back from a
// backup taken before the Yes never writes the send file from the
// temporary files left in that very folder: it marks the send and tells it.
TEST_F(EnvioTerminadoSinConfirmar, EndedWithBothFoldersAwayItsMarkIsLeftOnceAFolderIsBackForABackupPutBack)
{
    struct Caso {
        const char* nombre;
        const char* paso;     // where the export was killed
        bool historicoVuelve; // the history folder back too, else only the send folder
    };
    const Caso casos[] = {
        {"the copy still temporary, both folders back", "registrado", true},
        {"the copy still temporary, only the send folder back", "registrado", false},
    };
    MsgBox::setStrict(false);
    const QString fueraExport = carpetaExport + QStringLiteral("-fuera");
    const QString fueraHist = carpetaHist + QStringLiteral("-fuera");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn(c.paso));
        const QString temporal =
            gdbDatos->consulta(QStringLiteral("SELECT Temporal FROM EnviosEnCurso")).value(0).toString();
        const QString copia =
            gdbDatos->consulta(QStringLiteral("SELECT Copia FROM EnviosEnCurso")).value(0).toString();
        const QString respaldo = respaldar();
        for (const auto& [en, fuera] : {std::pair{carpetaExport, fueraExport}, {carpetaHist, fueraHist}}) {
            ASSERT_TRUE(QDir().rename(en, fuera));
            ASSERT_TRUE(QDir().mkpath(en));
        }

        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value()) << dicho();
        ASSERT_TRUE(dichoSinConfirmar()) << dicho();
        ASSERT_TRUE(QString::fromStdString(dicho()).contains(LoadResString(11570).trimmed())) << dicho();

        // The folders back, the stand-ins (with the new send) gone.
        for (const auto& [en, fuera, vuelve] :
             {std::tuple{carpetaExport, fueraExport, true}, {carpetaHist, fueraHist, c.historicoVuelve}}) {
            if (!vuelve)
                continue;
            ASSERT_TRUE(QDir(en).removeRecursively());
            ASSERT_TRUE(QDir().rename(fuera, en));
        }
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(dicho(), std::string());
        const QString junto = c.historicoVuelve ? copia : temporal;
        EXPECT_TRUE(QFileInfo::exists(CHistoricosCtrl::marcaSinEnvio(junto))) << junto.toStdString();
        EXPECT_EQ(marcados(), 1);

        // The database put back from its backup.
        reponer(respaldo);
        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(hecho.terminados.isEmpty()) << hecho.texto().toStdString();
        ASSERT_EQ(hecho.sinFichero.size(), 1) << hecho.texto().toStdString();
        EXPECT_EQ(hecho.sinFichero.first().motivo, LoadResString(11562)) << hecho.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 1);

        if (!c.historicoVuelve) {
            ASSERT_TRUE(QDir(carpetaHist).removeRecursively());
            ASSERT_TRUE(QDir().rename(fueraHist, carpetaHist));
        }
    }
}

} // namespace

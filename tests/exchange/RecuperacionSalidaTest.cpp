// A send that cannot be finished from here (its folder gone for good,
// another workstation's row that no process holds) is not pending for ever:
// told at the logon with what to do, and at the export the clerk may end it
// as not confirmed, after which the export goes on.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <functional>

namespace {

// The step at which a killed export has given its history copy its name.
constexpr const char* kCopiaNombrada = "copia";

class RecuperacionSalida : public ExportacionConHijas {
protected:
    static qint64 contar(const char* s)
    {
        return gdbDatos->consulta(QString::fromUtf8(s)).value(0).toLongLong();
    }
    static QString copiaRegistrada()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC"))
            .value(0)
            .toString();
    }
    struct Caso {
        const char* nombre;
        /// Leaves the send cut short beyond this workstation's reach; the
        /// send folder the next export writes in.
        std::function<QString()> apartar;
        /// What the question adds about that folder, after where the new
        /// send goes: nothing, that it is not the folder the send cut short
        /// was written in though at its place (11565), or that that one was
        /// another (11566).
        qint32 aviso;
    };
};

TEST_F(RecuperacionSalida, ASendThatCannotBeFinishedIsToldWithItsWayOutAndEndedAsNotConfirmedOnlyOnYes)
{
    const Caso casos[] = {
        {"its send folder gone for good, the configuration pointed at a new one",
         [this] {
             EXPECT_TRUE(QDir().rename(carpetaExport, carpetaExport + QStringLiteral("-retirada")));
             const QString nueva = carpeta.file(QStringLiteral("export-nueva"));
             EXPECT_TRUE(QDir().mkpath(nueva));
             gstrDirExportacion = nueva;
             return nueva;
         },
         11566},
        {"its send folder gone for good, an empty one made at its path",
         [this] {
             EXPECT_TRUE(QDir().rename(carpetaExport, carpetaExport + QStringLiteral("-retirada")));
             EXPECT_TRUE(QDir().mkpath(carpetaExport));
             return carpetaExport;
         },
         11565},
        {"another workstation's row that no process holds",
         [this] {
             sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
                 "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Reclamado = ''");
             return carpetaExport;
         },
         0},
    };
    const QString exportacion = gstrDirExportacion;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        gstrDirExportacion = exportacion;
        ASSERT_TRUE(matadaEn(kCopiaNombrada));
        const QString copia = copiaRegistrada();
        ASSERT_TRUE(QFileInfo::exists(copia));
        const QString destino = c.apartar();

        // The logon tells it, with what to do.
        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(MsgBox::shown().size(), 1);
        EXPECT_TRUE(MsgBox::shown().at(0).text.contains(LoadResString(11592))) << MsgBox::shown().at(0).text.toStdString();

        // The export asks, saying where the new send goes and whether that
        // is the folder the send cut short was written in; No, the default,
        // keeps it pending and writes nothing.
        QString pregunta =
            LoadResString(11593).arg(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"))
            + LoadResString(11564).arg(QDir::toNativeSeparators(destino));
        if (c.aviso == 11565)
            pregunta += LoadResString(11565);
        else if (c.aviso == 11566)
            pregunta += LoadResString(11566).arg(QDir::toNativeSeparators(carpetaExport));
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, pregunta);
            EXPECT_EQ(s.defaultButton, vb::vbNo);
            return vb::vbNo;
        });
        EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(MsgBox::shown().size(), 3);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE IFNULL(Etapa, '') <> 'marcado'"), 1);
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);

        // Yes ends it as not confirmed: marked, the clerk told to check with
        // the bank and where the history copy is; the export goes on.
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, pregunta);
            return vb::vbYes;
        });
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.contains(LoadResString(11594))) << s.text.toStdString();
            EXPECT_TRUE(s.text.contains(LoadResString(11506).arg(QDir::toNativeSeparators(copia))))
                << s.text.toStdString();
            return vb::vbOK;
        });
        EXPECT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(MsgBox::shown().size(), 3);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE IFNULL(Etapa, '') <> 'marcado'"), 0);
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_TRUE(QFileInfo::exists(copia));
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 1);
        EXPECT_TRUE(QFileInfo::exists(ficheroExport));
        EXPECT_EQ(QFileInfo(ficheroExport).absolutePath(), destino);
        // Not under the name the send ended was to have: the clerk checks
        // with the bank about that one.
        EXPECT_EQ(QFileInfo(ficheroExport).fileName(), QStringLiteral("1603261.csb"));

        // Nothing is asked again.
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        if (QFileInfo::exists(carpetaExport + QStringLiteral("-retirada"))) {
            QDir(carpetaExport).removeRecursively();
            ASSERT_TRUE(QDir().rename(carpetaExport + QStringLiteral("-retirada"), carpetaExport));
        }
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

} // namespace

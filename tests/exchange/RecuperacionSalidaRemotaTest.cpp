// A send claimed by a process of another machine, which this workstation
// cannot look up, may have been left for good by a workstation that died:
// it is told with its way out, and at an export the clerk may end it as not
// confirmed. A claim of a running process of this machine never is.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <functional>

namespace {

// The steps at which a killed export has recorded its send, and has given
// its history copy its name.
constexpr const char* kRegistrado = "registrado";
constexpr const char* kCopiaNombrada = "copia";

class RecuperacionSalidaRemota : public ExportacionConHijas {
protected:
    static QString columna(const char* s) { return gdbDatos->consulta(QString::fromUtf8(s)).value(0).toString(); }
    /// The question, with where the new send goes: the very folder that
    /// workstation's send was written in.
    QString pregunta() const
    {
        return LoadResString(11593).arg(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"))
               + LoadResString(11564).arg(QDir::toNativeSeparators(carpetaExport));
    }
    /// The row of a send that workstation "caja-2" (machine puesto-b)
    /// recorded on this shared database, claimed by its export, which died:
    /// as it sees the file, another device and path.
    static void deOtroPuesto()
    {
        sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
            "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Equipo = 'caja-2', "
            "Reclamado = 'puesto-b 00000000-0000-0000-0000-000000000000 4242 99'");
    }
    struct Caso {
        const char* nombre;
        std::function<void()> reclamar; // leaves the row claimed elsewhere
        const char* quien;              // the workstation the box names
    };
    const std::vector<Caso> reclamos{
        {"another workstation's row, claimed by its export that died", &deOtroPuesto, "caja-2"},
        {"this workstation's row, claimed by a process of another machine",
         [] { sql("UPDATE EnviosEnCurso SET Reclamado = 'puesto-c 00000000-0000-0000-0000-000000000000 4242 99'"); },
         "puesto-c"},
    };
};

TEST_F(RecuperacionSalidaRemota, AClaimOfAnotherMachineHasTheWayOutAndIsEndedOnlyOnYes)
{
    for (const Caso& c : reclamos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(kCopiaNombrada));
        c.reclamar();
        const QString copia = columna("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC");
        ASSERT_TRUE(QFileInfo::exists(copia));

        // The logon tells it, naming the workstation, with what to do.
        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(shown().at(0).text.contains(QLatin1String(c.quien))) << shown().at(0).text.toStdString();
        EXPECT_TRUE(shown().at(0).text.contains(LoadResString(11592))) << shown().at(0).text.toStdString();

        // No, the default, keeps it pending and makes no send.
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, pregunta());
            EXPECT_EQ(s.defaultButton, vb::vbNo);
            return vb::vbNo;
        });
        EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(shown().size(), 3);
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);

        // Yes marks it, tells where its history copy is, and the export
        // goes on; its send file is never written.
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.contains(LoadResString(11594))) << s.text.toStdString();
            EXPECT_TRUE(s.text.contains(LoadResString(11506).arg(QDir::toNativeSeparators(copia))))
                << s.text.toStdString();
            return vb::vbOK;
        });
        EXPECT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(shown().size(), 3);
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 1);
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 1);

        // Nothing is told or written afterwards.
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

// The other workstation comes back while the clerk is asked: what it did
// stands, nothing is marked twice, and the clerk hears what happened.
TEST_F(RecuperacionSalidaRemota, AWayOutOvertakenByTheOtherWorkstationMarksNothingTwiceAndIsToldTruly)
{
    struct Entretanto {
        const char* nombre;
        const char* sentencia; // what the other workstation did meanwhile
        bool sigue;            // the export goes on
    };
    const Entretanto casos[] = {
        {"it marked the send itself",
         "UPDATE EnviosEnCurso SET Etapa = 'marcado', Motivo = 'suyo', Reclamado = ''", true},
        {"a new process of it took the send",
         "UPDATE EnviosEnCurso SET Reclamado = 'puesto-b 00000000-0000-0000-0000-000000000000 5151 7'", false},
    };
    for (const Entretanto& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(kCopiaNombrada));
        deOtroPuesto();

        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            sql(c.sentencia);
            return vb::vbYes;
        });
        if (!c.sigue)
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                EXPECT_TRUE(s.text.contains(LoadResString(11561))) << s.text.toStdString();
                EXPECT_TRUE(s.text.contains(LoadResString(11514))) << s.text.toStdString();
                return vb::vbOK;
            });
        else
            // Marked there: he hears so, and why.
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                EXPECT_TRUE(s.text.startsWith(LoadResString(11596).arg(
                    QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"))))
                    << s.text.toStdString();
                EXPECT_TRUE(s.text.contains(LoadResString(11505).arg(QStringLiteral("suyo")))) << s.text.toStdString();
                return vb::vbOK;
            });
        EXPECT_EQ(exportar(QStringLiteral("12~")).has_value(), c.sigue);
        for (const MsgBox::Shown& s : shown())
            EXPECT_FALSE(s.text.contains(LoadResString(11594))) << s.text.toStdString();
        EXPECT_EQ(columna("SELECT IFNULL(Motivo, '') FROM EnviosEnCurso"),
                  c.sigue ? QStringLiteral("suyo") : QString());
        EXPECT_EQ(enCurso(), c.sigue ? 0 : 1);
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

// A claim of a process of this machine that still runs is its to finish.
TEST_F(RecuperacionSalidaRemota, AClaimOfARunningProcessOfThisMachineIsNeverOfferedToBeEnded)
{
    ASSERT_NE(detenidaEn(kRegistrado), nullptr);
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_FALSE(s.text.contains(LoadResString(11592))) << s.text.toStdString();
        EXPECT_TRUE(s.text.contains(LoadResString(11514))) << s.text.toStdString();
        return vb::vbOK;
    });
    EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(shown().size(), 1);
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(marcados(), 0);
}

// That workstation reaches the folders through paths of its own, on a device
// numbered otherwise there: its send's temporary files, all that is left of
// it, are its row's all the same and this workstation's clean-up keeps them.
TEST_F(RecuperacionSalidaRemota, ATemporaryFileItsRowNamesThroughAnotherPathIsKept)
{
    ASSERT_TRUE(matadaEn(kRegistrado));
    deOtroPuesto();
    const QStringList antes = temporales(carpetaExport) + temporales(carpetaHist);
    ASSERT_EQ(antes.size(), 2);
    sql("UPDATE EnviosEnCurso SET Temporal = '/srv/envios/salida/' || substr(Temporal, length(rtrim(Temporal, "
        "replace(Temporal, '/', ''))) + 1), TemporalCopia = '/srv/envios/hist/' || substr(TemporalCopia, "
        "length(rtrim(TemporalCopia, replace(TemporalCopia, '/', ''))) + 1), TemporalId = '4242:' || "
        "substr(TemporalId, instr(TemporalId, ':') + 1), CopiaId = '4242:' || substr(CopiaId, instr(CopiaId, ':') + 1)");
    ASSERT_EQ(columna("SELECT Temporal FROM EnviosEnCurso").left(20), QStringLiteral("/srv/envios/salida/."));

    MsgBox::setStrict(false);
    CExportImport::completarEnviosPendientesYAvisar();
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), antes);
    // Nor does the next export's.
    EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), antes);
}

} // namespace

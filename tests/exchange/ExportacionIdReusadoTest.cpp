// A remittance another workstation sends while this export is written is
// not sent again, even when the send it had when Generar was pressed is
// taken back meanwhile (its send file could not be named) and the other
// workstation's send is recorded under the number that one left free.

#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <QScopeGuard>

#include <optional>
#include <ostream>
#include <string_view>

namespace {

struct CasoIdReusado {
    const char* nombre;
    const char* copiaOtra; // the later send's copy
    bool enCurso;          // the send taken back was still in progress when Generar was pressed
};

void PrintTo(const CasoIdReusado& c, std::ostream* os) { *os << c.nombre; }

class ExportacionIdReusado : public ExportacionConHijas, public ::testing::WithParamInterface<CasoIdReusado> {
protected:
    /// Another workstation's statements, in a transaction of its own
    /// connection.
    void enOtroPuesto(const QStringList& sentencias)
    {
        std::unique_ptr<BaseDatos> otro = BaseDatos::abrir(rutaBD, clave());
        const int nivel = otro->abrirNivel();
        for (const QString& s : sentencias) {
            if (s.startsWith(QLatin1String("INSERT INTO EnviosEnCurso")))
                EnviosEnCurso::crearTabla(*otro);
            otro->ejecutar(s);
        }
        otro->confirmarNivel(nivel);
    }
    /// The number of the latest history row.
    static qint64 ultimo() { return contar("SELECT max(IdHistorico) FROM Historicos"); }
};

TEST_P(ExportacionIdReusado, ASendRecordedUnderAFreedNumberMeanwhileIsNotSentAgain)
{
    const CasoIdReusado& c = GetParam();
    // A send of 11 cut short, for this export's recovery to finish first:
    // the recovery hears "leidas" once it has read the journal.
    ASSERT_TRUE(matadaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("11~")}}));
    bool registrada = false;
    bool otra = false;
    qint64 tomado = 0;
    qint64 reusado = 0;
    CExportImport::alPaso() = [&](const char* paso) {
        const std::string_view p(paso);
        if (p == "leidas" && !registrada) {
            // Another workstation records a send of 10 under the next number,
            // as its export does: it is 10's latest send when Generar is
            // pressed, a re-send of it is this clerk's choice. In progress,
            // it has its row in the journal.
            registrada = true;
            QStringList s{QStringLiteral("INSERT INTO Historicos (FechaGeneracion, Descripcion) "
                                         "VALUES ('2026-03-16', 'tomada.csb')"),
                          QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) "
                                         "SELECT 10, max(IdHistorico) FROM Historicos")};
            if (c.enCurso)
                s << QStringLiteral("INSERT INTO EnviosEnCurso (Token, Fecha, IdHistorico, Reclamado) "
                                    "SELECT 'tomada', '2026-03-16', max(IdHistorico), 'otro' FROM Historicos");
            enOtroPuesto(s);
            tomado = ultimo();
        }
        if (p == "escrito" && registrada && !otra) {
            // Its send file is refused: it takes its send back, as a failed
            // export does, its copy with it. Then a third workstation sends
            // 10, its history row numbered as an export numbers it.
            otra = true;
            enOtroPuesto({QStringLiteral("DELETE FROM Remesas_Historico WHERE IdHistorico = "
                                         "(SELECT IdHistorico FROM Historicos WHERE Descripcion = 'tomada.csb')"),
                          QStringLiteral("DELETE FROM Historicos WHERE Descripcion = 'tomada.csb'")});
            if (c.enCurso)
                enOtroPuesto({QStringLiteral("DELETE FROM EnviosEnCurso WHERE Token = 'tomada'")});
            enOtroPuesto({QStringLiteral("INSERT INTO Historicos (FechaGeneracion, Descripcion) "
                                         "VALUES ('2026-03-16', '%1')")
                              .arg(QLatin1String(c.copiaOtra)),
                          QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) "
                                         "SELECT 10, max(IdHistorico) FROM Historicos")});
            reusado = ultimo();
        }
    };
    const auto sinPaso = qScopeGuard([] { CExportImport::alPaso() = {}; });
    MsgBox::setStrict(false);
    QString aviso;
    std::optional<CExportImport::TotalesExportacion> r;
    try {
        r = exportar(QStringLiteral("10~"));
    } catch (const Failure& f) {
        aviso = f.description();
    }
    CExportImport::alPaso() = {};
    ASSERT_TRUE(registrada);
    if (c.enCurso) {
        // Seen in progress once the recovery is done: no new send starts,
        // and nothing is written.
        EXPECT_FALSE(otra);
        EXPECT_FALSE(r.has_value()) << "sent again: " << ficheroExport.toStdString();
        EXPECT_EQ(aviso, QString());
        ASSERT_FALSE(shown().isEmpty());
        EXPECT_TRUE(shown().last().text.endsWith(LoadResString(11514))) << shown().last().text.toStdString();
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
        // Only the send of 11 its recovery finished.
        EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        return;
    }
    ASSERT_TRUE(otra) << aviso.toStdString();
    ASSERT_EQ(reusado, tomado) << "the later send took another number";

    // 10 went in the third workstation's send: this one is refused.
    EXPECT_FALSE(r.has_value()) << "sent again: " << ficheroExport.toStdString();
    EXPECT_EQ(aviso, QStringLiteral("No se ha generado el envío: mientras se preparaba, la remesa 'Remesa 10' se "
                                    "envió desde otro puesto. No se ha escrito ni anotado nada."));
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Envios, ExportacionIdReusado,
    ::testing::Values(CasoIdReusado{"UnderAnotherCopyName", "otra.csb", false},
                      // Its copy removed, its name is free again: the same
                      // clerk trying again gets the same number, day and name.
                      CasoIdReusado{"UnderTheSameCopyNameByItsOwnRetry", "tomada.csb", true}),
    [](const ::testing::TestParamInfo<CasoIdReusado>& i) { return std::string(i.param.nombre); });

} // namespace

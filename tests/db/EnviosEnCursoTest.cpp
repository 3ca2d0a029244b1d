// The journal of the sends in progress: a stored database gets its table
// only when a send is recorded, nothing else of it changes, and a row is
// claimed only while its claim is still the one read.

#include "BDTemporal.h"
#include "BaseDatos.h"
#include "EnviosEnCurso.h"
#include "TransaccionBD.h"

namespace {

const QString kClave = QStringLiteral("clave del diario");

class EnviosEnCursoTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        bd = BaseDatos::abrir(crearBDPrueba(carpeta, QStringLiteral("zvi.mcr"), kClave), kClave);
    }
    QStringList esquema() const
    {
        QStringList partes;
        for (Recordset rs = bd->consulta(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name")); !rs.Eof();
             rs.MoveNext())
            partes << rs.value(0).toString() + QLatin1Char(':') + rs.value(1).toString();
        return partes;
    }

    TempFolder carpeta;
    std::unique_ptr<BaseDatos> bd;
};

TEST_F(EnviosEnCursoTest, AStoredDatabaseGetsTheTableWhenASendIsRecordedAndNothingElseChanges)
{
    EXPECT_FALSE(EnviosEnCurso::hayTabla(*bd));
    EXPECT_TRUE(EnviosEnCurso::leer(*bd).empty());
    const QStringList antes = esquema();
    EXPECT_FALSE(EnviosEnCurso::hayTabla(*bd)) << "reading made the table";
    {
        TransaccionBD t(bd.get());
        EnviosEnCurso::crearTabla(*bd);
        EnviosEnCurso::crearTabla(*bd);
        t.commit();
    }
    EXPECT_TRUE(EnviosEnCurso::hayTabla(*bd));
    QStringList despues = esquema();
    despues.removeIf([](const QString& p) { return p.startsWith(QLatin1String("EnviosEnCurso:"))
                                                  || p.startsWith(QLatin1String("sqlite_autoindex_EnviosEnCurso")); });
    EXPECT_EQ(despues, antes);
}

TEST_F(EnviosEnCursoTest, ARowIsClaimedOnlyWhileItsClaimIsTheOneRead)
{
    EnviosEnCurso::Fila fila;
    fila.token = QStringLiteral("t1");
    fila.fecha = QDate(2026, 3, 16);
    fila.remesas = QStringList{QStringLiteral("10"), QStringLiteral("11")};
    fila.descripciones = QStringList{QStringLiteral("Remesa 10"), QStringLiteral("Remesa 11")};
    fila.elegido = true;
    {
        TransaccionBD t(bd.get());
        EnviosEnCurso::crearTabla(*bd);
        EnviosEnCurso::insertar(*bd, fila);
        t.commit();
    }
    // Two recoveries read the row unclaimed: only the first to write takes it.
    EXPECT_TRUE(EnviosEnCurso::reclamar(*bd, fila.token, QString(), QStringLiteral("una")));
    EXPECT_FALSE(EnviosEnCurso::reclamar(*bd, fila.token, QString(), QStringLiteral("otra")));
    // A claim whose process is gone is taken from it.
    EXPECT_TRUE(EnviosEnCurso::reclamar(*bd, fila.token, QStringLiteral("una"), QStringLiteral("otra")));

    fila.etapa = QLatin1String(EnviosEnCurso::kMarcado);
    fila.motivo = QStringLiteral("por qué");
    fila.reclamado = QStringLiteral("otra");
    EXPECT_TRUE(EnviosEnCurso::guardar(*bd, fila));
    const std::vector<EnviosEnCurso::Fila> leidas = EnviosEnCurso::leer(*bd);
    ASSERT_EQ(leidas.size(), 1u);
    EXPECT_EQ(leidas[0].fecha, fila.fecha);
    EXPECT_EQ(leidas[0].remesas, fila.remesas);
    EXPECT_EQ(leidas[0].descripciones, fila.descripciones);
    EXPECT_TRUE(leidas[0].elegido);
    EXPECT_EQ(leidas[0].etapa, fila.etapa);
    EXPECT_EQ(leidas[0].motivo, fila.motivo);

    EnviosEnCurso::borrar(*bd, fila.token);
    EXPECT_TRUE(EnviosEnCurso::leer(*bd).empty());
    EXPECT_FALSE(EnviosEnCurso::guardar(*bd, fila));
}

} // namespace

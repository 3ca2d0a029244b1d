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

// A journal made by an earlier build lacks the column of the database's id:
// it is read as it is, and gets the column when the table is asked for.
TEST_F(EnviosEnCursoTest, AJournalOfAnEarlierBuildIsReadAndGetsTheDatabasesIdColumn)
{
    bd->ejecutar(QStringLiteral(
        "CREATE TABLE EnviosEnCurso (Token TEXT PRIMARY KEY NOT NULL, Fecha TEXT, IdHistorico INTEGER, "
        "Remesas TEXT, Descripciones TEXT, Maquina TEXT, IdentidadBD TEXT, RutaBD TEXT, Temporal TEXT, "
        "TemporalId TEXT, TemporalCopia TEXT, CopiaId TEXT, Huella TEXT, Copia TEXT, CarpetaCopia TEXT, "
        "RaizCopia TEXT, ExtensionCopia TEXT, Carpeta TEXT, Raiz TEXT, Extension TEXT, Elegido INTEGER, "
        "Sustituible TEXT, Envio TEXT, Etapa TEXT, Motivo TEXT, Reclamado TEXT)"));
    bd->ejecutar(QStringLiteral("INSERT INTO EnviosEnCurso (Token, Remesas) VALUES ('t1', '10,11')"));
    std::vector<EnviosEnCurso::Fila> leidas = EnviosEnCurso::leer(*bd);
    ASSERT_EQ(leidas.size(), 1u);
    EXPECT_EQ(leidas[0].idBD, QString());
    EXPECT_EQ(EnviosEnCurso::remesasEnCurso(*bd), (QStringList{QStringLiteral("10"), QStringLiteral("11")}));

    EnviosEnCurso::crearTabla(*bd);
    leidas[0].idBD = QStringLiteral("base");
    EXPECT_TRUE(EnviosEnCurso::guardar(*bd, leidas[0]));
    EXPECT_EQ(EnviosEnCurso::leer(*bd, QStringLiteral("t1"))->idBD, QStringLiteral("base"));
    // A marked send is not in progress.
    leidas[0].etapa = QLatin1String(EnviosEnCurso::kMarcado);
    EXPECT_TRUE(EnviosEnCurso::guardar(*bd, leidas[0]));
    EXPECT_EQ(EnviosEnCurso::remesasEnCurso(*bd), QStringList());
}

// A journal of the build before knows the database's id but not the
// folders its sends wrote in nor the workstation's host name: read as it is,
// it gets those columns when the table is asked for.
TEST_F(EnviosEnCursoTest, AJournalWithoutTheFoldersIdentitiesIsReadAndGetsThem)
{
    bd->ejecutar(QStringLiteral(
        "CREATE TABLE EnviosEnCurso (Token TEXT PRIMARY KEY NOT NULL, Fecha TEXT, IdHistorico INTEGER, "
        "Remesas TEXT, Descripciones TEXT, Maquina TEXT, IdentidadBD TEXT, RutaBD TEXT, Temporal TEXT, "
        "TemporalId TEXT, TemporalCopia TEXT, CopiaId TEXT, Huella TEXT, Copia TEXT, CarpetaCopia TEXT, "
        "RaizCopia TEXT, ExtensionCopia TEXT, Carpeta TEXT, Raiz TEXT, Extension TEXT, Elegido INTEGER, "
        "Sustituible TEXT, Envio TEXT, Etapa TEXT, Motivo TEXT, Reclamado TEXT, IdBD TEXT)"));
    bd->ejecutar(QStringLiteral("INSERT INTO EnviosEnCurso (Token, IdBD) VALUES ('t1', 'base')"));
    std::vector<EnviosEnCurso::Fila> leidas = EnviosEnCurso::leer(*bd);
    ASSERT_EQ(leidas.size(), 1u);
    EXPECT_EQ(leidas[0].idBD, QStringLiteral("base"));
    EXPECT_EQ(leidas[0].idCarpeta, QString());
    EXPECT_EQ(leidas[0].equipo, QString());

    EnviosEnCurso::crearTabla(*bd);
    leidas[0].idCarpeta = QStringLiteral("1:2:3");
    leidas[0].idCarpetaCopia = QStringLiteral("1:4:5");
    leidas[0].equipo = QStringLiteral("caja-2");
    EXPECT_TRUE(EnviosEnCurso::guardar(*bd, leidas[0]));
    const std::optional<EnviosEnCurso::Fila> ahora = EnviosEnCurso::leer(*bd, QStringLiteral("t1"));
    ASSERT_TRUE(ahora.has_value());
    EXPECT_EQ(ahora->idCarpeta, QStringLiteral("1:2:3"));
    EXPECT_EQ(ahora->idCarpetaCopia, QStringLiteral("1:4:5"));
    EXPECT_EQ(ahora->equipo, QStringLiteral("caja-2"));
    EXPECT_EQ(ahora->idBD, QStringLiteral("base"));
}

// A journal of the build before has no column for the try of a naming in
// two steps: a recovery that notes the stage and its try gets it, and the
// row reads back as written.
TEST_F(EnviosEnCursoTest, AJournalWithoutTheTryColumnGetsItWhenAStageIsNoted)
{
    bd->ejecutar(QStringLiteral(
        "CREATE TABLE EnviosEnCurso (Token TEXT PRIMARY KEY NOT NULL, Fecha TEXT, IdHistorico INTEGER, "
        "Remesas TEXT, Descripciones TEXT, Maquina TEXT, IdentidadBD TEXT, RutaBD TEXT, Temporal TEXT, "
        "TemporalId TEXT, TemporalCopia TEXT, CopiaId TEXT, Huella TEXT, Copia TEXT, CarpetaCopia TEXT, "
        "RaizCopia TEXT, ExtensionCopia TEXT, Carpeta TEXT, Raiz TEXT, Extension TEXT, Elegido INTEGER, "
        "Sustituible TEXT, Envio TEXT, Etapa TEXT, Motivo TEXT, Reclamado TEXT, IdBD TEXT, IdCarpeta TEXT, "
        "IdCarpetaCopia TEXT, Equipo TEXT, CopiaEn TEXT, ApartadoDicho TEXT)"));
    bd->ejecutar(QStringLiteral("INSERT INTO EnviosEnCurso (Token, Reclamado) VALUES ('t1', 'una')"));
    std::vector<EnviosEnCurso::Fila> leidas = EnviosEnCurso::leer(*bd);
    ASSERT_EQ(leidas.size(), 1u);
    EXPECT_EQ(leidas[0].intento, QString());

    leidas[0].etapa = QLatin1String(EnviosEnCurso::kEnlace);
    leidas[0].intento = QStringLiteral("00000000000000aa");
    EXPECT_EQ(EnviosEnCurso::guardar(*bd, leidas[0], {QStringLiteral("Etapa"), QStringLiteral("Intento")},
                                     QStringLiteral("una")),
              EnviosEnCurso::Estado::Suya);
    const std::optional<EnviosEnCurso::Fila> ahora = EnviosEnCurso::leer(*bd, QStringLiteral("t1"));
    ASSERT_TRUE(ahora.has_value());
    EXPECT_EQ(ahora->etapa, QLatin1String(EnviosEnCurso::kEnlace));
    EXPECT_EQ(ahora->intento, QStringLiteral("00000000000000aa"));
}

// Who the database is: none until told, then one row, written again as it
// changes.
TEST_F(EnviosEnCursoTest, WhoTheDatabaseIsIsKeptInOneRow)
{
    EXPECT_FALSE(EnviosEnCurso::lugar(*bd).has_value());
    const QStringList antes = esquema();
    EXPECT_EQ(esquema(), antes) << "reading made the table";
    const EnviosEnCurso::Lugar uno{QStringLiteral("id"), QStringLiteral("m"), QStringLiteral("1:2:3"), QStringLiteral("/a")};
    EnviosEnCurso::fijarLugar(*bd, uno);
    EnviosEnCurso::fijarLugar(*bd, {uno.id, uno.maquina, QStringLiteral("1:5:6"), QStringLiteral("/b")});
    const std::optional<EnviosEnCurso::Lugar> l = EnviosEnCurso::lugar(*bd);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->id, uno.id);
    EXPECT_EQ(l->identidad, QStringLiteral("1:5:6"));
    EXPECT_EQ(l->ruta, QStringLiteral("/b"));
    EXPECT_EQ(bd->consulta(QStringLiteral("SELECT count(*) FROM LugarBD")).value(0).toLongLong(), 1);
}

} // namespace

// Cost of the data-class conventions against the bare SQLCipher C API on the
// same kind of encrypted file:
//   - saving a row with "maximum plus 1" inside BEGIN IMMEDIATE (ReintentoClave
//     over CDatosBase and gobjConexion) against prepared statements stepped by
//     hand, one transaction per row, and both again with many rows in one
//     transaction;
//   - reading rows by alias through Recordset against a sqlite3_step loop that
//     makes the same QStrings.
// Each pair is printed with the ratio of their rates at the end.

#include "BaseDatos.h"
#include "CDatosBase.h"
#include "ValoresDatos.h"
#include "Recordset.h"
#include "ReintentoClave.h"
#include "TestSupport.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Rows per transaction in the batch benchmarks. They multiply their iterations by it when
// reporting items, so their rates are per row like those of the single saves.
constexpr int kFilasLote = 100;
// Creates the file and opens it on both sides; a different key on either side would make the
// database unreadable there.
const QString kClave = QStringLiteral("clave de prueba");
const QString kDescripcion = QStringLiteral("/datos/Historico/ZVI20260316.txt");

// A fresh encrypted database made from the delivered schema.
class BaseDePrueba {
public:
    // Each benchmark function builds its own database on entry, so its row numbers start at 1 and
    // no benchmark sees the rows of another. A schema that can't be read throws before any
    // database is made.
    BaseDePrueba()
    {
        QFile f(sourcePath(QStringLiteral("src/resources/schema.sql")));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("schema.sql not found");
        m_ruta = m_carpeta.file(QStringLiteral("datos.mcr"));
        BaseDatos::crearDesdeEsquema(m_ruta, kClave, QString::fromUtf8(f.readAll()));
    }
    const QString& ruta() const { return m_ruta; }

private:
    // Held as a member so that the folder lasts as long as the object whose path is in use.
    TempFolder m_carpeta;
    QString m_ruta;
};

// The same database opened through the program's connection.
class ConexionDePrueba {
public:
    ConexionDePrueba()
    {
        // The key has to be in the global before the call, since openConnection is given only the
        // path.
        gstrPasswordBD = kClave;
        gobjConexion->openConnection(m_base.ruta());
    }
    ~ConexionDePrueba()
    {
        // Members are destroyed after this body has run, so the connection is closed before m_base
        // and its folder go.
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
    }

private:
    BaseDePrueba m_base;
};

// A send-history row saved the way the data classes save theirs.
class CHistoricosBench : public CDatosBase {
public:
    // Called from inside the retried block of Insert, so the maximum belongs to the same attempt
    // as the row written from it.
    double GetMaxIdHistorico()
    {
        return fuentePropia("CHistoricosBench.GetMaxIdHistorico", [&] {
            return leerMaximo(QStringLiteral("SELECT max(IdHistorico) AS maximo FROM Historicos"));
        });
    }

    // Reads the maximum anew in every attempt: with 41 as the highest key it tries 42, and if that
    // key proves taken, the next attempt starts from the new maximum. Returns the key written, or
    // 0 when the row was not saved.
    double Insert(const QString& descripcion)
    {
        return fuentePropia("CHistoricosBench.Insert", [&] {
            // Declared outside the block so that the key of the last attempt is still there to
            // return.
            double nuevo = 0;
            const bool escrito = m_reintento.ejecutar([&] {
                nuevo = GetMaxIdHistorico() + 1;
                return ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) "
                                               "VALUES (?, ?, ?)"),
                                {nuevo, ValoresDatos::fechaBD(QDate(2026, 3, 16)), descripcion}, true);
            });
            return escrito ? nuevo : 0.0;
        });
    }

private:
    ReintentoClave m_reintento{AvisosChoque::UpdateHistorico};
};

// The bare C API on its own connection, statements prepared once.
class Crudo {
public:
    // Opens with READWRITE and without CREATE, so a wrong path fails instead of producing an empty
    // file.
    explicit Crudo(const QString& ruta)
    {
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        const QByteArray k = kClave.toUtf8();
        // SQLCipher needs the key before anything reads the database. sqlite3_key doesn't test it;
        // a wrong one shows when the SELECT below is prepared, because that reads the schema.
        sqlite3_key(m_db, k.constData(), int(k.size()));
        sqlite3_busy_timeout(m_db, BaseDatos::tiempoEspera());
        m_begin = preparar("BEGIN IMMEDIATE");
        m_commit = preparar("COMMIT");
        m_max = preparar("SELECT max(IdHistorico) FROM Historicos");
        m_insert = preparar("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (?, ?, ?)");
    }
    ~Crudo()
    {
        // Statements belong to the connection, so they are finalized before it is closed;
        // sqlite3_finalize accepts a null pointer.
        for (sqlite3_stmt* st : {m_begin, m_commit, m_max, m_insert})
            sqlite3_finalize(st);
        sqlite3_close_v2(m_db);
    }
    // A copy would finalize the same statements and close the same handle a second time.
    Crudo(const Crudo&) = delete;
    Crudo& operator=(const Crudo&) = delete;

    sqlite3* db() const { return m_db; }

    // The caller owns the statement returned and must finalize it; the destructor only knows the
    // four members.
    sqlite3_stmt* preparar(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return st;
    }

    // Steps once, demands the expected result and resets, which makes the statement ready to run
    // again. Bound values survive the reset.
    void paso(sqlite3_stmt* st, int esperado = SQLITE_DONE)
    {
        if (sqlite3_step(st) != esperado)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(st);
    }

    // IMMEDIATE takes the write lock at the start, so no other connection can add a row between
    // reading the maximum and inserting.
    void begin() { paso(m_begin); }
    void commit() { paso(m_commit); }

    // Maximum plus 1 and the INSERT, inside the caller's transaction.
    qint64 insertar(const QByteArray& fecha, const QByteArray& descripcion)
    {
        // An aggregate without GROUP BY gives exactly one row even on an empty table, so anything
        // but SQLITE_ROW is an error.
        if (sqlite3_step(m_max) != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        // On an empty table max() is NULL, which sqlite3_column_int64 reads as 0, and the first
        // key becomes 1. The value is taken before the reset, which ends access to the row.
        const qint64 nuevo = sqlite3_column_int64(m_max, 0) + 1;
        sqlite3_reset(m_max);
        sqlite3_bind_int64(m_insert, 1, nuevo);
        // TRANSIENT makes SQLite copy the text. The binding outlives this call, while the caller's
        // array may not.
        sqlite3_bind_text(m_insert, 2, fecha.constData(), int(fecha.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insert, 3, descripcion.constData(), int(descripcion.size()), SQLITE_TRANSIENT);
        paso(m_insert);
        if (sqlite3_changes(m_db) != 1)
            throw std::runtime_error("no row");
        return nuevo;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_max = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

// Writes keys 1 to filas through a connection of its own, in one transaction to avoid a commit per
// row. That connection closes on return, so it holds no lock while the reading is measured.
void llenar(const QString& ruta, int filas)
{
    Crudo crudo(ruta);
    crudo.begin();
    for (int i = 0; i < filas; ++i)
        crudo.insertar("2026-03-16", QStringLiteral("/datos/Historico/ZVI%1.txt").arg(i).toUtf8());
    crudo.commit();
}

// Saving --------------------------------------------------------------------

void BM_Guardar_Convenciones(benchmark::State& state)
{
    // Made before the loop, so creating the schema and opening the connection are not timed.
    ConexionDePrueba conexion;
    CHistoricosBench historicos;
    for (auto _ : state)
        benchmark::DoNotOptimize(historicos.Insert(kDescripcion));
    // Makes the library publish items_per_second, the counter that ReporteConRazon collects.
    state.SetItemsProcessed(state.iterations());
}
// Wall time is used because a commit waits for the disk, and CPU time would leave that wait out.
// It also adds "/real_time" to the reported name, which ReportRuns removes.
BENCHMARK(BM_Guardar_Convenciones)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Guardar_Crudo(benchmark::State& state)
{
    BaseDePrueba base;
    Crudo crudo(base.ruta());
    for (auto _ : state) {
        // The same work per row as the conventions: text made from QString.
        const QByteArray fecha = QDate(2026, 3, 16).toString(Qt::ISODate).toUtf8();
        const QByteArray descripcion = kDescripcion.toUtf8();
        // The transaction wraps a single row, so every iteration pays for a whole commit, as each
        // separate Insert of the conventions does.
        crudo.begin();
        benchmark::DoNotOptimize(crudo.insertar(fecha, descripcion));
        crudo.commit();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Guardar_Crudo)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Many rows in one transaction: each ReintentoClave attempt is then a
// savepoint inside the caller's transaction.
void BM_GuardarLote_Convenciones(benchmark::State& state)
{
    ConexionDePrueba conexion;
    CHistoricosBench historicos;
    for (auto _ : state) {
        // Opened in every iteration and committed after 100 rows; without it each Insert would
        // commit by itself.
        TransaccionBD t;
        for (int i = 0; i < kFilasLote; ++i)
            benchmark::DoNotOptimize(historicos.Insert(kDescripcion));
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kFilasLote);
}
BENCHMARK(BM_GuardarLote_Convenciones)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GuardarLote_Crudo(benchmark::State& state)
{
    BaseDePrueba base;
    Crudo crudo(base.ruta());
    for (auto _ : state) {
        crudo.begin();
        for (int i = 0; i < kFilasLote; ++i) {
            // Made again for each row although the value never changes, so that the conversion is
            // paid as often as in the single-row benchmark.
            const QByteArray fecha = QDate(2026, 3, 16).toString(Qt::ISODate).toUtf8();
            const QByteArray descripcion = kDescripcion.toUtf8();
            benchmark::DoNotOptimize(crudo.insertar(fecha, descripcion));
        }
        crudo.commit();
    }
    state.SetItemsProcessed(state.iterations() * kFilasLote);
}
BENCHMARK(BM_GuardarLote_Crudo)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The raw batch with the savepoint that each conventions row runs in, to
// tell the engine's share of the cost from the layer's.
void BM_GuardarLote_CrudoSavepoint(benchmark::State& state)
{
    BaseDePrueba base;
    Crudo crudo(base.ruta());
    // Prepared on the connection of crudo but owned here, hence the two finalize calls after the
    // loop.
    sqlite3_stmt* savepoint = crudo.preparar("SAVEPOINT fila");
    sqlite3_stmt* release = crudo.preparar("RELEASE fila");
    for (auto _ : state) {
        crudo.begin();
        for (int i = 0; i < kFilasLote; ++i) {
            const QByteArray fecha = QDate(2026, 3, 16).toString(Qt::ISODate).toUtf8();
            const QByteArray descripcion = kDescripcion.toUtf8();
            crudo.paso(savepoint);
            benchmark::DoNotOptimize(crudo.insertar(fecha, descripcion));
            // RELEASE of a savepoint inside a transaction only merges its row into that
            // transaction; nothing is committed until the end of the batch. The name is then free
            // for the next row.
            crudo.paso(release);
        }
        crudo.commit();
    }
    sqlite3_finalize(savepoint);
    sqlite3_finalize(release);
    state.SetItemsProcessed(state.iterations() * kFilasLote);
}
BENCHMARK(BM_GuardarLote_CrudoSavepoint)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading -------------------------------------------------------------------

const char* const kLectura = "SELECT IdHistorico AS lngIdHistorico, FechaGeneracion AS strFecha, "
                             "Descripcion AS strDescripcion FROM Historicos ORDER BY IdHistorico";

// Opens the recordset anew in each pass, so the layer's work of opening and closing is measured
// with the reading.
void BM_Leer_Recordset(benchmark::State& state)
{
    ConexionDePrueba conexion;
    // Filled after the program's connection is open, through a second one to the same file.
    llenar(gdbDatos->ruta(), int(state.range(0)));
    const QString sql = QString::fromUtf8(kLectura);
    // The aliases are built outside the loop, so only the lookup by name counts, not the making of
    // the strings.
    const QString id = QStringLiteral("lngIdHistorico");
    const QString fecha = QStringLiteral("strFecha");
    const QString descripcion = QStringLiteral("strDescripcion");
    // Counts the rows really read over all passes; 3 passes over 1000 rows give 3000 items.
    qint64 filas = 0;
    for (auto _ : state) {
        Recordset rs;
        gobjConexion->openrecordset(rs, sql);
        for (; !rs.Eof(); rs.MoveNext()) {
            benchmark::DoNotOptimize(rs.value(id).toLongLong());
            benchmark::DoNotOptimize(rs.value(fecha).toString());
            benchmark::DoNotOptimize(rs.value(descripcion).toString());
            ++filas;
        }
        gobjConexion->closerecordset(rs);
    }
    state.SetItemsProcessed(filas);
}
// The argument becomes part of the name, "BM_Leer_Recordset/1000", which imprimirRazones looks up
// literally. A different row count needs the same change in its table.
BENCHMARK(BM_Leer_Recordset)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Leer_Crudo(benchmark::State& state)
{
    BaseDePrueba base;
    llenar(base.ruta(), int(state.range(0)));
    Crudo crudo(base.ruta());
    // Prepared once for all passes; each pass only steps and resets it.
    sqlite3_stmt* st = crudo.preparar(kLectura);
    qint64 filas = 0;
    for (auto _ : state) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
            // The pointer from sqlite3_column_text is valid only until the next step, and fromUtf8
            // copies the text out of it.
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                       sqlite3_column_bytes(st, 1)));
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                                       sqlite3_column_bytes(st, 2)));
            ++filas;
        }
        // Rewinds the statement so that the next pass reads from the first row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(filas);
}
BENCHMARK(BM_Leer_Crudo)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Console output plus, at the end, the rate of each conventions benchmark as
// a fraction of its raw counterpart.
class ReporteConRazon : public benchmark::ConsoleReporter {
public:
    // Both choices align the counters in columns; they differ in the colour, which is left out
    // when the output is not a terminal.
    explicit ReporteConRazon(bool color)
        : ConsoleReporter(color ? OO_Defaults : OO_Tabular)
    {
    }

    // Prints as usual, then stores the rate of each run under its plain name. With repetitions the
    // last run replaces the earlier ones.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Leaves out aggregates such as mean or median, which are not runs of their own.
            if (run.run_type != Run::RT_Iteration)
                continue;
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end())
                continue;
            std::string nombre = run.benchmark_name();
            const std::string sufijo = "/real_time";
            // Turns "BM_Leer_Crudo/1000/real_time" into "BM_Leer_Crudo/1000". The length test
            // comes first because the subtraction is unsigned and would wrap on a shorter name.
            if (nombre.size() > sufijo.size() && nombre.compare(nombre.size() - sufijo.size(), sufijo.size(), sufijo) == 0)
                nombre.resize(nombre.size() - sufijo.size());
            m_tasas[nombre] = it->second.value;
        }
    }

    void imprimirRazones() const
    {
        // The conventions batch appears twice: against the plain raw batch, and against the one
        // with savepoints, where the engine's cost per row is closer to its own.
        const std::pair<const char*, const char*> pares[] = {
            {"BM_Guardar_Convenciones", "BM_Guardar_Crudo"},
            {"BM_GuardarLote_Convenciones", "BM_GuardarLote_Crudo"},
            {"BM_GuardarLote_Convenciones", "BM_GuardarLote_CrudoSavepoint"},
            {"BM_Leer_Recordset/1000", "BM_Leer_Crudo/1000"},
        };
        std::fflush(stdout);
        std::printf("\nconventions / raw (items per second; goal >= 0.50):\n");
        for (const auto& [propio, crudo] : pares) {
            const auto a = m_tasas.find(propio);
            const auto b = m_tasas.find(crudo);
            // A pair is left out when a filter skipped one of its benchmarks, or when the raw rate
            // can't serve as a divisor.
            if (a == m_tasas.end() || b == m_tasas.end() || b->second <= 0)
                continue;
            // For example, 4000 rows a second against 8000 gives 0.50, which just meets the goal.
            std::printf("  %-28s %10.0f/s  %-30s %10.0f/s  ratio %.2f\n", propio, a->second, crudo, b->second,
                        a->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_tasas;
};

} // namespace

// Initialize takes the library's flags out of argv, so whatever is left is unknown and ends the
// program with 1. The ratios are printed after all benchmarks have run, since each needs both
// rates of its pair.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ReporteConRazon reporte(::isatty(STDOUT_FILENO) != 0);
    benchmark::RunSpecifiedBenchmarks(&reporte);
    reporte.imprimirRazones();
    benchmark::Shutdown();
    return 0;
}

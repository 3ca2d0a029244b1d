// Speed of the document data class against the same statements run directly
// on a prepared sqlite3 handle, on one encrypted file: storing documents with
// their reference lines, and reading a remittance of 10 000 documents.

#include "BaseBench.h"
#include "BaseDatos.h"
#include "CTalonesDB.h"
#include "Coleccion.h"
#include "MsgBox.h"
#include "Regional.h"
#include "TestSupport.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdlib>

namespace {

// Documents read or written in each pass. contadores uses the same number for its rates, so every
// timed loop has to handle exactly this many.
constexpr int kDocumentos = 10000;
// Writing and reading use separate remittances, so clearing the written documents leaves the ones
// to read in place. The SQL texts repeat these ids as literals.
constexpr qint64 kRemesaEscritura = 1;
constexpr qint64 kRemesaLectura = 2;

QTemporaryDir* gCarpeta = nullptr;
// Kept so that abrirDirecta can open a second connection to the same file.
QString gRuta;
double gEscrituraDirecta = 0; // documents per second of the direct loops
// Zero until the direct loop has run, and contadores then gives no ratio.
double gLecturaDirecta = 0;

void preparar()
{
    gCarpeta = new QTemporaryDir;
    gRuta = BaseBench::abrirBaseVacia(*gCarpeta);
    gstrIdOrdenante = QStringLiteral("A01");
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo) "
                                      "VALUES (1, 'A01', 'ESCRITURA', 'ZVT'), (2, 'A01', 'LECTURA', 'ZVT')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('C01', 'CLIENTE')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                                      "VALUES (1, '91630001001234567890', 'C01')"));
    TransaccionBD t;
    // Fills the remittance for reading with ids 1 000 001 to 1 010 000. Odd documents have the
    // customer's account and even ones NULL, so half the rows read have no customer.
    for (int i = 1; i <= kDocumentos; ++i)
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, "
                                          "FecVto, IndCobroTimbre, Importe, RefTal, NumDoc, ChkDoc, Estado) "
                                          "VALUES (?, 2, ?, '4200', '3', '2026-04-01', '', ?, '', ?, '5', 1)"),
                           {1000000 + i, i % 2 ? QVariant(1) : QVariant(), 100 + i, QString::number(i)});
    t.commit();
}

// Removes the reference lines before the documents they belong to. It runs on the program's
// connection even for the direct benchmark, which must have committed by then, or its write lock
// would stand in the way.
void vaciarEscritura()
{
    TransaccionBD t;
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Multireferencia"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdRemesa = 1"));
    t.commit();
}

// Gives a connection independent of the program's; the caller closes it. The key is set straight
// after opening, before any statement reads the file.
sqlite3* abrirDirecta()
{
    sqlite3* db = nullptr;
    const QByteArray ruta = gRuta.toUtf8();
    const QByteArray clave = gstrPasswordBD.toUtf8();
    if (sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_key(db, clave.constData(), int(clave.size())) != SQLITE_OK)
        std::abort();
    // Waits up to 5 seconds for a lock held by the program's connection instead of failing at
    // once.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Shares its name with the setup function above. In main the parameter type of ejecutar, a
// function without arguments, picks the other one.
sqlite3_stmt* preparar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    return st;
}

// For statements that return no rows. The reset allows the next run and keeps the bound values, so
// a caller need only bind what changes.
void paso(sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE)
        std::abort();
    sqlite3_reset(st);
}

using Reloj = std::chrono::steady_clock;

// Turns the seconds measured by the caller into documents per second: 3 passes in 1.5 seconds give
// 30 000 / 1.5 = 20 000. A direct loop stores its rate as the reference; the other divides by it,
// so 0.5 means half the direct speed.
void contadores(benchmark::State& state, double segundos, double* referencia, bool directa)
{
    const double tasa = double(kDocumentos) * double(state.iterations()) / segundos;
    state.counters["docs_per_s"] = tasa;
    if (directa)
        *referencia = tasa;
    else if (*referencia > 0)
        state.counters["ratio_vs_raw"] = tasa / *referencia;
}

void BM_InsertTalonDirecto(benchmark::State& state)
{
    sqlite3* db = abrirDirecta();
    sqlite3_stmt* maximo = preparar(db, "SELECT max(IdTalon) FROM Talones");
    sqlite3_stmt* talon = preparar(db, "INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, "
                                       "IndCobroTimbre, Importe, RefTal, NumDoc, ChkDoc, Estado) "
                                       "VALUES (?, 1, 1, '4200', '3', '2026-04-01', '', ?, '', ?, '5', 1)");
    sqlite3_stmt* ref = preparar(db, "INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                     "VALUES (?, ?, 'F1', 'Concepto', ?)");
    double segundos = 0;
    for (auto _ : state) {
        // A clock of its own runs from BEGIN to past COMMIT, so the clearing that follows stays
        // out of the rate.
        const auto inicio = Reloj::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kDocumentos; ++i) {
            // Sees the rows already inserted in this transaction, so each document gets the next
            // id. The first of a pass gets 1 010 001, after the documents kept for reading.
            sqlite3_step(maximo);
            const sqlite3_int64 id = sqlite3_column_int64(maximo, 0) + 1;
            sqlite3_reset(maximo);
            sqlite3_bind_int64(talon, 1, id);
            // In cents: the same 12,50 that BM_InsertTalon passes as text. The lines below match
            // too, 500 and 1000 here against 5 and 10 there.
            sqlite3_bind_int64(talon, 2, 1250);
            const QByteArray num = QByteArray::number(i);
            // SQLite copies the text, because num is gone at the end of the iteration while the
            // binding remains.
            sqlite3_bind_text(talon, 3, num.constData(), int(num.size()), SQLITE_TRANSIENT);
            paso(talon);
            for (int p = 1; p <= 2; ++p) {
                sqlite3_bind_int64(ref, 1, id);
                sqlite3_bind_int(ref, 2, p);
                sqlite3_bind_int64(ref, 3, 500 * p);
                paso(ref);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
        state.PauseTiming();
        vaciarEscritura();
        state.ResumeTiming();
    }
    sqlite3_finalize(maximo);
    sqlite3_finalize(talon);
    sqlite3_finalize(ref);
    // sqlite3_close refuses while statements are open, so the three are finalized first.
    sqlite3_close(db);
    contadores(state, segundos, &gEscrituraDirecta, true);
}

// Stores the same rows as the direct loop through the data class. The two collections are built
// once and reused; only the document number, the line position and the line amount change.
void BM_InsertTalon(benchmark::State& state)
{
    Coleccion c{{QStringLiteral("IdTalon"), 0},          {QStringLiteral("IdRemesa"), kRemesaEscritura},
                {QStringLiteral("IdCtaCliente"), 1},     {QStringLiteral("CodDoc"), QStringLiteral("4200")},
                {QStringLiteral("ChkCodDoc"), QStringLiteral("3")}, {QStringLiteral("FechaVto"), QStringLiteral("01/04/2026")},
                {QStringLiteral("CobroTimbre"), QStringLiteral("")}, {QStringLiteral("Importe"), QStringLiteral("12,50")},
                {QStringLiteral("RefTal"), QStringLiteral("")},  {QStringLiteral("NumDoc"), QStringLiteral("0")},
                {QStringLiteral("ChkNumDoc"), QStringLiteral("5")}, {QStringLiteral("Estado"), 1}};
    Coleccion r{{QStringLiteral("Posicion"), 1}, {QStringLiteral("NumFact"), QStringLiteral("F1")},
                {QStringLiteral("Concepto"), QStringLiteral("Concepto")}, {QStringLiteral("Importe"), QStringLiteral("5")}};
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        {
            // A document and its lines are saved together, as the logic saves them.
            TransaccionBD t;
            CTalonesDB db;
            for (int i = 0; i < kDocumentos; ++i) {
                c.set(QStringLiteral("NumDoc"), QString::number(i));
                // The id in the collection stays 0 for every document; the lines are tied to the
                // id returned here.
                const double id = db.InsertTalon(c);
                for (int p = 1; p <= 2; ++p) {
                    r.set(QStringLiteral("Posicion"), p);
                    r.set(QStringLiteral("Importe"), QString::number(5 * p));
                    db.UpdateReferenciasTalon(id, r);
                }
            }
            t.commit();
        }
        // Read after the inner block has ended, so the commit and the destruction of both objects
        // are included.
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
        state.PauseTiming();
        vaciarEscritura();
        state.ResumeTiming();
    }
    contadores(state, segundos, &gEscrituraDirecta, false);
}

// Dividing by 100.0 keeps the decimals: 1250 gives 12.5, where an integer divisor would give 12.
// The LEFT JOINs keep the documents without an account, which inner joins would drop from the
// count.
const char* const kSqlLectura =
    "SELECT O.IdTalon AS CodTalon, O.IdRemesa AS Remesa, O.FecVto AS Fecha, O.Importe / 100.0 AS importe, "
    "O.NumDoc AS NumDoc, O.CodDoc AS CodDoc, O.CCDoc AS DCCodDoc, O.ChkDoc AS DCNumDoc, "
    "O.IndCobroTimbre AS IndCobroTimbre, O.Estado AS estado, CC.Cuenta AS CuentaCli, C.Nombre AS Cliente, "
    "C.IdCliente AS CodCliente FROM Talones AS O INNER JOIN Remesas R ON R.IdRemesa = O.IdRemesa "
    "LEFT JOIN Cuentas_Cliente AS CC ON CC.IdCuentaCliente = O.IdCuentaCliente "
    "LEFT JOIN Clientes C ON C.IdCliente = CC.IdCliente WHERE O.IdRemesa = ? AND R.IdOrdenante = ? ORDER BY O.IdTalon";

void BM_GetTalonesRemesaDirecto(benchmark::State& state)
{
    sqlite3* db = abrirDirecta();
    sqlite3_stmt* st = preparar(db, kSqlLectura);
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        sqlite3_bind_int64(st, 1, kRemesaLectura);
        // STATIC is enough because a literal lives as long as the program. The value has to equal
        // the gstrIdOrdenante set in preparar, or the query finds nothing.
        sqlite3_bind_text(st, 2, "A01", 3, SQLITE_STATIC);
        qint64 suma = 0;
        // Reads columns 0, 4, 3 and 11, the same four values that BM_GetTalonesRemesa asks for by
        // alias. Column 11 is NULL in every document without an account.
        while (sqlite3_step(st) == SQLITE_ROW) {
            suma += sqlite3_column_int64(st, 0);
            benchmark::DoNotOptimize(sqlite3_column_text(st, 4));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 11));
        }
        // Needed before the next pass binds again, since SQLite rejects a bind on a statement that
        // has been stepped and not reset.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(suma);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    contadores(state, segundos, &gLecturaDirecta, true);
}

// The data object and the recordset are created in each pass, so their cost is part of the rate,
// while the direct loop reuses one prepared statement.
void BM_GetTalonesRemesa(benchmark::State& state)
{
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        CTalonesDB db;
        qint64 suma = 0;
        // The recordset lives only in the loop header, so it is destroyed before the clock is
        // read.
        for (Recordset rs = db.GetTalonesRemesa(kRemesaLectura); !rs.Eof(); rs.MoveNext()) {
            suma += rs.value(QStringLiteral("CodTalon")).toLongLong();
            benchmark::DoNotOptimize(rs.value(QStringLiteral("NumDoc")));
            benchmark::DoNotOptimize(rs.value(QStringLiteral("importe")));
            benchmark::DoNotOptimize(rs.value(QStringLiteral("Cliente")));
        }
        benchmark::DoNotOptimize(suma);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    contadores(state, segundos, &gLecturaDirecta, false);
}

// The direct loop of each pair runs first: its rate is the reference.
BENCHMARK(BM_InsertTalonDirecto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertTalon)->Unit(benchmark::kMillisecond);
// Comes before its counterpart for the same reason; a filter that leaves it out also leaves out
// the ratio.
BENCHMARK(BM_GetTalonesRemesaDirecto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTalonesRemesa)->Unit(benchmark::kMillisecond);

} // namespace

// No widgets are involved, so a QCoreApplication is enough. The folder is deleted here, once
// ejecutar has closed the connection to the file inside it.
int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QCoreApplication>(argc, argv, preparar);
    delete gCarpeta;
    return r;
}

// Speed of the document rules and of the document grid's rows, each against
// its cost floor on one encrypted file of 10 000 documents:
// - the silent check of a stored document must run the duplicate look-up
//   (one indexed query) for every document that passes the other rules, so
//   that look-up alone is the floor of ValidarTalonSinIncidencias;
// - the grid rows of a remittance cannot be cheaper than reading its query
//   (goal: within 3 times of it).

#include "BaseBench.h"
#include "BaseDatos.h"
#include "CTalonesCtrl.h"
#include "CTalonesDB.h"
#include "Coleccion.h"
#include "DigitosControl.h"
#include "MsgBox.h"
#include "Regional.h"
#include "TestSupport.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kDocumentos = 10000;
// Must match the 2 written out in the INSERT statements of preparar, or the grid benchmarks would
// find no documents.
constexpr qint64 kRemesa = 2;
const QString kCuenta = QStringLiteral("21000418450200051332");

QTemporaryDir* gCarpeta = nullptr;
// One record per stored document, built by preparar; the benchmarks read them without changing
// them, so both halves of the first pair see the same input.
QList<Coleccion> gRegistros;
const TiposDocumento gTipos = TiposDocumento::desdeTexto(QStringLiteral("42~43~82~"));
double gSuelo = 0; // seconds per document of the floor of the pair being run

void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    gstrIdOrdenante = QStringLiteral("A01");
    gintIdioma = 1;
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    gstrImporteValidacion = QStringLiteral("3000");
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('A01', 'EMPRESA')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo) "
                                      "VALUES (2, 'A01', 'LECTURA', 'ZVT')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('C01', 'CLIENTE')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (1, ?, 'C01')"),
                       {kCuenta});
    TransaccionBD t;
    for (int i = 1; i <= kDocumentos; ++i) {
        // Numbers run from 1000001 to 1010000: distinct, and always seven digits long.
        const QString numero = QString::number(1000000 + i);
        // Worked out over code and number together, "42001000001" for the first document. The same
        // result goes into the table and into the record, so the two agree.
        const QString dc = Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero);
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, "
                                          "FecVto, IndCobroTimbre, Importe, RefTal, NumDoc, ChkDoc, Estado) "
                                          "VALUES (?, 2, 1, '4200', '0', '2026-04-01', '', ?, '', ?, ?, 1)"),
                           {i, 100 + i, numero, dc});
        // The record the grid builds for a document stored with incidences.
        Coleccion c;
        // Add takes the value first and the key second; the benchmarks read back with text(key).
        c.Add(kCuenta, QStringLiteral("CCC"));
        c.Add(QStringLiteral("CLIENTE"), QStringLiteral("Cliente"));
        // The same for every record, unlike the stored amounts of 100 + i. The duplicate look-up
        // is not affected, as it is given the account, the number and the IdTalon.
        c.Add(QStringLiteral("1.012,50"), QStringLiteral("Importe"));
        c.Add(QStringLiteral("01/04/2026"), QStringLiteral("FechaVto"));
        // The record matches its own stored row in account and number, so the look-up also
        // receives this key. BM_ValidarTalonSinIncidencias counts on no record being refused.
        c.Add(QString::number(i), QStringLiteral("IdTalon"));
        c.Add(numero, QStringLiteral("NumDoc"));
        c.Add(QStringLiteral("4200"), QStringLiteral("CodDoc"));
        c.Add(dc, QStringLiteral("DCNumDoc"));
        c.Add(QStringLiteral("0"), QStringLiteral("DCCodDoc"));
        c.Add(QString(), QStringLiteral("CobroTimbre"));
        gRegistros.append(c);
    }
    t.commit();
}

using Reloj = std::chrono::steady_clock;

void contadores(benchmark::State& state, double segundos, bool suelo)
{
    // Two iterations taking 2 s in total give 2 / (10 000 * 2) = 0.0001 s, shown as 100 us. Call
    // this after the loop, when the iteration count is final.
    const double porDocumento = segundos / (double(kDocumentos) * double(state.iterations()));
    state.counters["us_per_doc"] = porDocumento * 1e6;
    // A floor run stores its time for the benchmark that follows: 0.00015 s against a floor of
    // 0.0001 s gives a ratio of 1.5. With no floor measured gSuelo is still 0, and the ratio is
    // left out instead of dividing by zero. The library may call a benchmark several times while
    // it settles the iteration count; the last call's floor is the one that stays.
    if (suelo)
        gSuelo = porDocumento;
    else if (gSuelo > 0)
        state.counters["ratio_vs_floor"] = porDocumento / gSuelo;
}

void BM_DuplicadoSolo(benchmark::State& state)
{
    // Timed by hand besides the library's own clock, because contadores needs the seconds as a
    // number to work out its counters.
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        CTalonesDB db;
        int encontrados = 0;
        for (const Coleccion& c : gRegistros)
            encontrados += db.GetDocumentoExistente(c.text(QStringLiteral("CCC")), c.text(QStringLiteral("NumDoc")),
                                                    c.text(QStringLiteral("IdTalon")))
                               .existe;
        // The count is not checked, just kept alive so that the look-ups cannot be optimised away.
        benchmark::DoNotOptimize(encontrados);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    contadores(state, segundos, true);
}

void BM_ValidarTalonSinIncidencias(benchmark::State& state)
{
    double segundos = 0;
    CTalonesCtrl ctrl;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        int validos = 0;
        for (const Coleccion& c : gRegistros)
            validos += ctrl.ValidarTalonSinIncidencias(c, gTipos);
        // A record refused by an early rule might skip the duplicate look-up and look faster than
        // it is, so fewer than 10 000 valid ones spoils the run.
        if (validos != kDocumentos)
            state.SkipWithError("a valid document was refused");
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    contadores(state, segundos, false);
}

void BM_GetTalonesRemesaSolo(benchmark::State& state)
{
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        CTalonesDB db;
        qint64 suma = 0;
        // Four columns are read from each row, so the floor includes fetching values and not just
        // stepping through the result.
        for (Recordset rs = db.GetTalonesRemesa(kRemesa); !rs.Eof(); rs.MoveNext()) {
            suma += rs.value(QStringLiteral("CodTalon")).toLongLong();
            benchmark::DoNotOptimize(rs.value(QStringLiteral("NumDoc")));
            benchmark::DoNotOptimize(rs.value(QStringLiteral("importe")));
            benchmark::DoNotOptimize(rs.value(QStringLiteral("CuentaCli")));
        }
        benchmark::DoNotOptimize(suma);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    contadores(state, segundos, true);
}

void BM_FilasTalonesRemesa(benchmark::State& state)
{
    double segundos = 0;
    CTalonesCtrl ctrl;
    // Kept across iterations, so the call has to replace the rows: if it appended, the second
    // iteration would hold 20 000 and fail the size check.
    QList<FilaTalonRemesa> filas;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        // Set again before each call, so nothing the call might do to its argument reaches the
        // next iteration.
        double id = kRemesa;
        if (ctrl.FilasTalonesRemesa(filas, id) != 0 || filas.size() != kDocumentos)
            state.SkipWithError("the rows were not built");
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    contadores(state, segundos, false);
}

// The floor of each pair runs first.
BENCHMARK(BM_DuplicadoSolo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidarTalonSinIncidencias)->Unit(benchmark::kMillisecond);
// Overwrites the first pair's floor. Registering a benchmark between a floor and its partner, or
// swapping them, would set the ratio against the wrong time.
BENCHMARK(BM_GetTalonesRemesaSolo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilasTalonesRemesa)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, preparar);
    // Removes the temporary folder with its database, once ejecutar has returned and its result is
    // saved.
    delete gCarpeta;
    return r;
}

// Speed of the bulk-capture grid on one encrypted file whose bag holds 5 000
// documents, all with their image row:
// - loading the bag into the grid, every row checked again, against reading
//   the bag's query alone (goal: within 3 times of it), and the two parts
//   the load cannot avoid: the check of every row alone, and the look-up of
//   which documents have their images stored (one encrypted page of the
//   image table per document, whatever the query's shape);
// - leaving a changed row for the next one (the cell normalised, the row
//   checked, saved and rewritten from the database): goal under 20 ms.

#include "AltaMasiva.h"
#include "BaseBench.h"
#include "BolsaBench.h"
#include "CTalonesCtrl.h"
#include "CTalonesDB.h"
#include "VariablesGlobales.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kDocumentos = 5000;
const QString kCuenta = QStringLiteral("21000418450200051332");

QTemporaryDir* gCarpeta = nullptr;
double gSuelo = 0;

void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    BolsaBench::sembrar(*gCarpeta, kDocumentos, kCuenta);
}

using Reloj = std::chrono::steady_clock;

void BM_ConsultaBolsaSola(benchmark::State& state)
{
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        Recordset rs = CTalonesCtrl().GetTalonesRemesaSR(2);
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext())
            n += rs.value(QStringLiteral("CodTalon")).toInt() > 0;
        benchmark::DoNotOptimize(n);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
    }
    gSuelo = segundos / double(state.iterations());
    state.counters["ms"] = gSuelo * 1e3;
}

// The mean time per iteration, and its ratio to the bag's query alone once
// that has been measured.
void anotarFrenteAConsulta(benchmark::State& state, double segundos)
{
    const double media = segundos / double(state.iterations());
    state.counters["ms"] = media * 1e3;
    if (gSuelo > 0)
        state.counters["ratio_vs_query"] = media / gSuelo;
}

void BM_CargarTalonesSR(benchmark::State& state)
{
    double segundos = 0;
    for (auto _ : state) {
        fpSpread spr;
        spr.setObjectName(QStringLiteral("sprOrdenes"));
        AltaMasiva::PrepararGrid(&spr);
        AltaMasiva am(&spr);
        am.CargarTiposDocumento();
        const auto inicio = Reloj::now();
        am.CargarTalonesSR();
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
        if (spr.MaxRows() != kDocumentos || spr.GetText(AltaMasiva::ColEstadoLinea, kDocumentos) != QLatin1String("B"))
            state.SkipWithError("the bag did not load whole and valid");
    }
    anotarFrenteAConsulta(state, segundos);
}

// The check of every row alone, as the load runs it: the part of the load
// that the query does not pay (one duplicate look-up per row among others).
void BM_ComprobarFilasSolas(benchmark::State& state)
{
    fpSpread spr;
    spr.setObjectName(QStringLiteral("sprOrdenes"));
    AltaMasiva::PrepararGrid(&spr);
    AltaMasiva am(&spr);
    am.CargarTiposDocumento();
    am.CargarTalonesSR();
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        int validas = 0;
        for (int f = 1; f <= kDocumentos; ++f)
            validas += am.ValidarFila(f, false, true);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
        if (validas != kDocumentos)
            state.SkipWithError("a valid row was refused");
    }
    anotarFrenteAConsulta(state, segundos);
}

// Which of the bag's documents have their images stored, as the load asks it.
void BM_ImagenesSolas(benchmark::State& state)
{
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        const QSet<qint64> conImagenes = CTalonesDB().IdsConImagenes(2);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
        if (conImagenes.size() != kDocumentos)
            state.SkipWithError("a document's images were not found");
    }
    anotarFrenteAConsulta(state, segundos);
}

void BM_SalirDeFilaCambiada(benchmark::State& state)
{
    fpSpread spr;
    spr.setObjectName(QStringLiteral("sprOrdenes"));
    AltaMasiva::PrepararGrid(&spr);
    AltaMasiva am(&spr);
    am.CargarTiposDocumento();
    am.CargarTalonesSR();
    int fila = kDocumentos / 2;
    double segundos = 0;
    qint64 importe = 1000;
    for (auto _ : state) {
        spr.SetText(AltaMasiva::ColImporte, fila, QStringLiteral("%1,00").arg(++importe));
        am.CeldaCambiada(AltaMasiva::ColImporte, fila);
        spr.SetActiveCell(AltaMasiva::ColImporte, fila);
        const auto inicio = Reloj::now();
        am.ProcesarCambioCelda(AltaMasiva::ColImporte, fila, AltaMasiva::ColImporte, fila + 1);
        segundos += std::chrono::duration<double>(Reloj::now() - inicio).count();
        if (!spr.GetText(AltaMasiva::ColModificada, fila).isEmpty())
            state.SkipWithError("the row was not saved");
        fila = fila + 1 < kDocumentos ? fila + 1 : 1;
    }
    state.counters["ms"] = segundos / double(state.iterations()) * 1e3;
}

} // namespace

BENCHMARK(BM_ConsultaBolsaSola)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CargarTalonesSR)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComprobarFilasSolas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImagenesSolas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalirDeFilaCambiada)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, &preparar);
    delete gCarpeta;
    return r;
}

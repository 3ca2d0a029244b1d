// Speed of the main window's node selection against the queries it rests
// on, on one encrypted file: a company with 2 000 remittances in one branch
// and a remittance of 10 000 documents. Selecting the branch fills the
// remittance grid and the totals of its first row; selecting the remittance
// fills the document grid and its totals. Each is timed against the same
// queries run and read alone; the ratio is the counter "veces" of each
// window benchmark.

#include "BaseBench.h"
#include "BaseDatos.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "MsgBox.h"
#include "Regional.h"
#include "TestSupport.h"
#include "TransaccionBD.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "cConexion.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

// Measures what the main window adds to the database work behind a click in its tree. preparar()
// fills a temporary database and opens one window that the benchmarks share. They go in pairs: the
// first of a pair runs the queries alone and leaves its mean time in a global, and the second
// calls the window's click handler and divides its own mean by that one. The order of registration
// therefore matters, and so does keeping the queries here in step with those of the window.
constexpr int kRemesas = 2000;
constexpr int kDocumentos = 10000;
// Id of the remittance that owns all the documents. It is also the first one inserted, the one
// whose totals BM_RamaConsultas reads.
constexpr int kRemesaGrande = 1;

// Plain pointers, so that main() decides when they go: the window first, then the folder, whose
// destructor removes the database file.
QTemporaryDir* gCarpeta = nullptr;
frmZVI* gVentana = nullptr;
// Mean seconds of an iteration of the queries alone, for the ratios.
double gRamaConsultas = 0;
double gRemesaConsultas = 0;

/// Runs `paso` once per iteration; the mean seconds of one go to `media`.
template <typename Paso>
void medir(benchmark::State& state, double& media, Paso paso)
{
    // Timed by hand because the benchmark needs the mean as a number for the ratio. The library
    // may call a benchmark several times while it looks for an iteration count; each call starts
    // from zero and the last one sets the mean.
    double total = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        paso();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    if (state.iterations() > 0)
        media = total / double(state.iterations());
}

// Leaves the counter out when the queries have not been timed, for example when a filter skipped
// them, instead of dividing by zero. 30 ms against 10 ms gives 3.
void ratio(benchmark::State& state, double ventana, double consultas)
{
    if (consultas > 0)
        state.counters["veces"] = ventana / consultas;
}

void preparar()
{
    gCarpeta = new QTemporaryDir;
    // Points the registry file into the temporary folder before the database and the window are
    // opened, so the run doesn't depend on the user's own settings.
    qputenv("ZVI_REGISTRY", gCarpeta->filePath(QStringLiteral("registro.ini")).toLocal8Bit());
    BaseBench::abrirBaseVacia(*gCarpeta);
    BaseBench::fijarRamas();
    gstrHistorico = QStringLiteral("HISTORICO");
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    gstrIdOrdenante = QStringLiteral("A01");
    // Id 2001, the remittance of type SR inserted below after the 2000 ordinary ones. Both places
    // must use the same number.
    gstrIdRemesaSR = QString::number(kRemesas + 1);
    gstrRutaImagenes = gCarpeta->path();
    gintIdioma = 1;

    // One transaction for all the inserts, more than 13 000, so that they aren't each committed on
    // their own.
    TransaccionBD t;
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('A01', 'EMPRESA')"));
    for (int i = 1; i <= kRemesas; ++i) {
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo, "
                                          "Importe) VALUES (?, 'A01', ?, '2026-03-01', 'ZVT', ?)"),
                           {i, QStringLiteral("REMESA %1").arg(i, 5, 10, QLatin1Char('0')), 100 * i});
        // Every third remittance, 666 of the 2000, is linked to a history record with the same id,
        // so the branch mixes linked and unlinked ones.
        if (i % 3 == 0) {
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion) "
                                              "VALUES (?, '2026-03-10')"),
                               {i});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, ?)"),
                               {i, i});
        }
    }
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo) "
                                      "VALUES (?, 'A01', 'DOCUMENTOS', '2026-03-01', 'SR')"),
                       {kRemesas + 1});
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('C01', 'CLIENTE')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                                      "VALUES (1, '91630001001234567890', 'C01')"));
    // Alternates two kinds of document: odd ones have account 1 and state 2, even ones no account
    // and state 1. Document 1 gets number 1000001.
    for (int d = 1; d <= kDocumentos; ++d)
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, FecVto, "
                                          "Importe, NumDoc, Estado) VALUES (?, ?, ?, '4200', '2026-04-01', 1000, ?, ?)"),
                           {d, kRemesaGrande, d % 2 ? QVariant(1) : QVariant(), QString::number(1000000 + d),
                            1 + d % 2});
    // Must come before the window is created, so that Form_Load() finds the complete data.
    t.commit();

    gVentana = new frmZVI;
    gVentana->resize(1280, 800);
    gVentana->Form_Load();
    gVentana->show();
    // Lets the events of the first show run now, so that they don't fall into the first timed
    // click.
    QApplication::processEvents();
}

// Finds the tree by its object name, so the benchmarks depend on the window keeping the name
// tvwDatos. The callers use the result without a null check.
TreeView* arbol()
{
    return gVentana->findChild<TreeView*>(QStringLiteral("tvwDatos"));
}

// Every query the totals band runs: the company check and the one read of
// the remittance's documents.
void totalesConsultas(double id)
{
    CRemesasDB remesas;
    benchmark::DoNotOptimize(remesas.GetRemesa(id).value(QStringLiteral("Idordenante")));
    benchmark::DoNotOptimize(remesas.GetTotalesRemesa(id));
}

// Reads every row as the window must, since running a query without fetching its rows would make
// the base too cheap. The values go through DoNotOptimize so the compiler can't drop the reads.
void BM_RamaConsultas(benchmark::State& state)
{
    medir(state, gRamaConsultas, [] {
        int n = 0;
        for (Recordset rs = CRemesasDB().GetRemesasSpr(gstrZelvMenor); !rs.Eof(); rs.MoveNext()) {
            benchmark::DoNotOptimize(rs.value(QStringLiteral("Descripcion")));
            ++n;
        }
        // The grid's sent/pending marks.
        for (Recordset rs = CRemesasDB().GetIdsPendienteEnvio(QStringLiteral("ZVT")); !rs.Eof(); rs.MoveNext())
            benchmark::DoNotOptimize(rs.value(QStringLiteral("IdRemesa")));
        // Selecting a branch also shows the totals of its first row. That is remittance 1, so this
        // part reads the totals of 10 000 documents.
        totalesConsultas(1);
        benchmark::DoNotOptimize(n);
    });
}

void BM_RamaVentana(benchmark::State& state)
{
    // A branch's key is its code between backslashes. The node is looked up before the loop, so
    // the search isn't timed.
    QTreeWidgetItem* rama = arbol()->Node(QLatin1Char('\\') + gstrZelvMenor + QLatin1Char('\\'));
    double media = 0;
    medir(state, media, [&] {
        // Calls the handler directly, so the time is that of the selection itself, without mouse
        // events.
        gVentana->tvwDatos_NodeClick(rama);
        benchmark::DoNotOptimize(gVentana->sprGrid(0)->MaxRows());
    });
    ratio(state, media, gRamaConsultas);
}

// Base for BM_RemesaVentana: the documents of the large remittance, read row by row, then its
// totals.
void BM_RemesaConsultas(benchmark::State& state)
{
    medir(state, gRemesaConsultas, [] {
        int n = 0;
        for (Recordset rs = CTalonesDB().GetTalonesRemesa(kRemesaGrande); !rs.Eof(); rs.MoveNext()) {
            benchmark::DoNotOptimize(rs.value(0));
            ++n;
        }
        totalesConsultas(kRemesaGrande);
        benchmark::DoNotOptimize(n);
    });
}

void BM_RemesaVentana(benchmark::State& state)
{
    // A remittance's key is the branch key followed by its id, so this one ends in "\1".
    QTreeWidgetItem* remesa =
        arbol()->Node(QLatin1Char('\\') + gstrZelvMenor + QLatin1Char('\\') + QString::number(kRemesaGrande));
    double media = 0;
    medir(state, media, [&] {
        gVentana->tvwDatos_NodeClick(remesa);
        benchmark::DoNotOptimize(gVentana->sprGrid(1)->MaxRows());
    });
    ratio(state, media, gRemesaConsultas);
}

// Benchmarks run in the order they are registered, so each query benchmark stands before the
// window one that divides by its mean. The ratios use the wall clock of medir(), not the times the
// library prints.
BENCHMARK(BM_RamaConsultas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RamaVentana)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemesaConsultas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemesaVentana)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The window is deleted in the closing step given to ejecutar(), because a widget must be
    // destroyed while its QApplication still exists. The folder goes last, once nothing uses the
    // files in it.
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, preparar, [] { delete gVentana; });
    delete gCarpeta;
    return r;
}

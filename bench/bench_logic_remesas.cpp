// Speed of the remittance fills against the queries they rest on, on one
// encrypted file: the tree and the remittance grid of a company with 2 000
// remittances, and the document query's result rows over 50 000 documents.
// Each fill is timed against its query run and read alone, as rows and
// nodes and written into the grid and tree controls.

#include "BaseBench.h"
#include "BaseDatos.h"
#include "CRemesasCtrl.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "CriteriosConsulta.h"
#include "CTalonesCtrl.h"
#include "MsgBox.h"
#include "Regional.h"
#include "TestSupport.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "TreeView.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kRemesas = 2000;
constexpr int kDocumentos = 50000;
constexpr int kRemesasConsulta = 100; // of the other company, holding the documents

// Filled by preparar and deleted at the end of main; as a pointer, it makes no folder before
// preparar runs.
QTemporaryDir* gCarpeta = nullptr;

void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    BaseBench::fijarRamas();
    gstrHistorico = QStringLiteral("HISTORICO");
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");

    // More than 57 000 rows go in under this one transaction instead of being committed one by
    // one. The commit at the end has to come before a benchmark reads them.
    TransaccionBD t;
    const char* tipos[] = {"ZVT", "ZVN", "OET", "OEN"};
    // Company A01: 2 000 remittances of one type (one branch, one grid), a
    // third of them sent, each with two documents.
    for (int i = 1; i <= kRemesas; ++i) {
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo, "
                                          "Importe) VALUES (?, 'A01', ?, '2026-03-01', 'ZVT', ?)"),
                           {i, QStringLiteral("REMESA %1").arg(i, 5, 10, QLatin1Char('0')), 100 * i});
        // The key i * 2 + d gives remittance 1 the documents 2 and 3, remittance 2 the documents 4
        // and 5, and so on up to 4001. Remittances never clash, nor do they meet the second
        // company's keys, which start at 1000001.
        for (int d = 0; d < 2; ++d)
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, CodDoc, FecVto, Importe, NumDoc, "
                                              "Estado) VALUES (?, ?, '4200', '2026-04-01', 1000, ?, ?)"),
                               {i * 2 + d, i, QString::number(d), 1 + d});
        // 666 of the 2 000 remittances qualify. The history row reuses the remittance's number as
        // its key, so the link row is the pair (i, i).
        if (i % 3 == 0) {
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion) "
                                              "VALUES (?, '2026-03-10')"),
                               {i});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, ?)"),
                               {i, i});
        }
    }
    // Company B02: 50 000 documents in 100 remittances of the four types,
    // half of them on a customer account.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('C01', 'CLIENTE')"));
    // Key 1 is the value that half of the documents below store in IdCuentaCliente; the two must
    // stay equal.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                                      "VALUES (1, '91630001001234567890', 'C01')"));
    // Keys 100001 to 100100 stay clear of the first company's 1 to 2000. The remainder deals the
    // types in turn: r = 1 takes ZVN, r = 4 takes ZVT, 25 remittances of each type.
    for (int r = 1; r <= kRemesasConsulta; ++r)
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo) "
                                          "VALUES (?, 'B02', ?, '2026-03-01', ?)"),
                           {100000 + r, QStringLiteral("CONSULTA %1").arg(r), QString::fromLatin1(tipos[r % 4])});
    // Documents go round the remittances, 500 to each: i = 1 lands in 100002, i = 99 in 100100, i
    // = 100 in 100001. An odd i always lands in an even-numbered remittance, so the documents with
    // an account share their remittances with none that lack one, and fall in the types ZVT and
    // OET alone.
    for (int i = 1; i <= kDocumentos; ++i)
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, FecVto, "
                                          "Importe, NumDoc, Estado) VALUES (?, ?, ?, '4200', '2026-04-01', ?, ?, 1)"),
                           {1000000 + i, 100000 + 1 + i % kRemesasConsulta, i % 2 ? QVariant(1) : QVariant(), 100 + i,
                            QString::number(i)});
    t.commit();
    // Global like the company code, and set once for the three document benchmarks, whose calls to
    // FiltrarDocumentos pass no criteria. The documents inserted above all carry the code 4200.
    gCriteriosConsulta = {CriterioConsulta{CriterioConsulta::Conector::Ninguno, 9, QStringLiteral("="),
                                           QStringLiteral("4200")}};
}

void BM_ArbolConsulta(benchmark::State& state)
{
    // The company is a global that the document benchmarks switch to B02, so each benchmark sets
    // its own before the loop and works whichever others are chosen to run.
    gstrIdOrdenante = QStringLiteral("A01");
    for (auto _ : state) {
        CRemesasDB db;
        qint64 n = 0;
        // Four queries make up the tree's cost floor, one per branch, even though this company's
        // remittances share one type.
        for (const QString* e : {&gstrOtrasEntMenor, &gstrOtrasEntMayor, &gstrZelvMenor, &gstrZelvMayor})
            for (Recordset rs = db.GetRemesas(*e); !rs.Eof(); rs.MoveNext()) {
                n += rs.value(QStringLiteral("IdRemesa")).toLongLong();
                benchmark::DoNotOptimize(rs.value(QStringLiteral("Descripcion")));
            }
        benchmark::DoNotOptimize(n);
    }
}

void BM_LoadArbolRemesas(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("A01");
    for (auto _ : state) {
        // A fresh vector per iteration, so its growth is timed and no nodes carry over from the
        // previous fill.
        std::vector<CRemesasCtrl::NodoArbol> nodos;
        CRemesasCtrl().LoadArbolRemesas(nodos);
        benchmark::DoNotOptimize(nodos.data());
    }
}

void BM_RejillaConsulta(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("A01");
    for (auto _ : state) {
        qint64 n = 0;
        // The temporary CRemesasDB is gone once the loop's first statement ends, so the Recordset
        // must remain readable without it.
        for (Recordset rs = CRemesasDB().GetRemesasSpr(gstrZelvMenor); !rs.Eof(); rs.MoveNext()) {
            n += rs.value(QStringLiteral("IdRemesa")).toLongLong() + rs.value(QStringLiteral("NumTalones")).toLongLong();
            benchmark::DoNotOptimize(rs.value(QStringLiteral("Descripcion")));
            benchmark::DoNotOptimize(rs.value(QStringLiteral("Importe")));
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_LoadSprRemesas(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("A01");
    for (auto _ : state) {
        auto filas = CRemesasCtrl().LoadSprRemesas(gstrZelvMenor, false);
        benchmark::DoNotOptimize(filas.data());
    }
}

void BM_FiltrarConsulta(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("B02");
    for (auto _ : state) {
        qint64 n = 0;
        // One column is read per row, so this floor is running the query and stepping through its
        // rows, not converting a whole row.
        for (Recordset rs = CTalonesDB().FiltrarDocumentos(); !rs.Eof(); rs.MoveNext())
            n += rs.value(QStringLiteral("CodTalon")).toLongLong();
        benchmark::DoNotOptimize(n);
    }
}

void BM_FiltrarDocumentos(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("B02");
    for (auto _ : state) {
        std::vector<CTalonesCtrl::FilaConsulta> filas;
        CTalonesCtrl().FiltrarDocumentos(filas);
        benchmark::DoNotOptimize(filas.data());
    }
}

void BM_LoadArbolRemesasEnArbol(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("A01");
    // Built once outside the loop, which leaves the control's construction untimed. From the
    // second iteration on, the fill meets whatever the previous one left in the tree.
    TreeView tvwDatos;
    for (auto _ : state)
        CRemesasCtrl().LoadArbolRemesas(&tvwDatos);
}

void BM_LoadSprRemesasEnRejilla(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("A01");
    fpSpread sprGrid;
    // Set before the loop, so that sizing the columns stays out of the measured time.
    sprGrid.setMaxCols(6);
    for (auto _ : state) {
        // The main window switches redrawing off around the fill.
        sprGrid.setReDraw(false);
        CRemesasCtrl().LoadSprRemesas(&sprGrid, gstrZelvMenor);
        sprGrid.setReDraw(true);
    }
}

void BM_FiltrarDocumentosEnRejilla(benchmark::State& state)
{
    gstrIdOrdenante = QStringLiteral("B02");
    fpSpread sprGrid;
    sprGrid.setMaxCols(12);
    for (auto _ : state) {
        // The query window empties the grid and switches redrawing off.
        sprGrid.setMaxRows(0);
        sprGrid.setReDraw(false);
        CTalonesCtrl().FiltrarDocumentos(&sprGrid);
        // Switching redrawing back on is inside the timed loop, as is emptying the rows of the
        // previous iteration; both count towards the fill.
        sprGrid.setReDraw(true);
    }
}

// Each query runs just before the fills that rest on it.
BENCHMARK(BM_ArbolConsulta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArbolRemesas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArbolRemesasEnArbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RejillaConsulta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSprRemesas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSprRemesasEnRejilla)->Unit(benchmark::kMillisecond);
// From here on the benchmarks read the second company, so their times compare with this query and
// not with the two above.
BENCHMARK(BM_FiltrarConsulta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiltrarDocumentos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiltrarDocumentosEnRejilla)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The tree and grid controls need a QApplication; a QCoreApplication would not do for widgets.
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, preparar);
    // Destroying the QTemporaryDir removes the folder and the database in it, so this waits until
    // the benchmarks have run.
    delete gCarpeta;
    return r;
}

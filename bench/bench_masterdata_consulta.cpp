// Speed of the document query window's "Buscar" over 50 000 documents of
// one company (100 remittances of the four types, half of them on a
// customer account): the panel's criteria built, the grid emptied, filled
// with its group headers, documents, subtotals and total, and locked;
// against the search's query run and read alone. The search's counter
// "veces" is the query's time over the search's, each search timed right
// after a query of its own so that both meet the same load (goal: at least
// 0.5, the search at most twice its query); "veces_cpu" is the same over the
// process's processor time, which other programs' load disturbs less.

#include "BaseBench.h"
#include "CTalonesDB.h"
#include "CriteriosConsulta.h"
#include "FrmConsultaDoc.h"
#include "TransaccionBD.h"
#include "fpSpread.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <ctime>

namespace {

constexpr int kDocumentos = 50000;
constexpr int kRemesas = 100;

QTemporaryDir* gCarpeta = nullptr;

void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    BaseBench::fijarRamas();
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrIdOrdenante = QStringLiteral("B02");

    TransaccionBD t;
    const char* tipos[] = {"ZVT", "ZVN", "OET", "OEN"};
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('C01', 'CLIENTE')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                                      "VALUES (1, '91630001001234567890', 'C01')"));
    for (int r = 1; r <= kRemesas; ++r)
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo) "
                                          "VALUES (?, 'B02', ?, '2026-03-01', ?)"),
                           {r, QStringLiteral("REMESA %1").arg(r), QString::fromLatin1(tipos[r % 4])});
    for (int i = 1; i <= kDocumentos; ++i)
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, FecVto, "
                                          "Importe, NumDoc, Estado) VALUES (?, ?, ?, '4200', '2026-04-01', ?, ?, 1)"),
                           {i, 1 + i % kRemesas, i % 2 ? QVariant(1) : QVariant(), 100 + i, QString::number(i)});
    t.commit();
}

using Reloj = std::chrono::steady_clock;

double segundosCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

/// The criteria of the window's one line, run and read.
void leerConsulta()
{
    gCriteriosConsulta = {CriterioConsulta{CriterioConsulta::Conector::Ninguno, 9, QStringLiteral("="),
                                           QStringLiteral("4200")}};
    qint64 n = 0;
    for (Recordset rs = CTalonesDB().FiltrarDocumentos(); !rs.Eof(); rs.MoveNext())
        n += rs.value(QStringLiteral("CodTalon")).toLongLong();
    benchmark::DoNotOptimize(n);
}

/// The query alone.
void BM_ConsultaSola(benchmark::State& state)
{
    for (auto _ : state)
        leerConsulta();
}

/// "Buscar" pressed on the window with "Cod. Documento" = 4200.
void BM_BuscarEnVentana(benchmark::State& state)
{
    FrmConsultaDoc v;
    auto* campos = v.findChild<QComboBox*>(QStringLiteral("CboCampos(0)"));
    const int i = campos->findText(QStringLiteral("Cod. Documento"));
    campos->setCurrentIndex(i);
    emit campos->activated(i);
    auto* criterio = v.findChild<QComboBox*>(QStringLiteral("cboCriterio(0)"));
    criterio->setCurrentIndex(0);
    v.findChild<QLineEdit*>(QStringLiteral("txtBuscar(0)"))->setText(QStringLiteral("4200"));
    QPushButton* buscar = v.findChild<QPushButton*>(QStringLiteral("CmdBuscar"));
    auto* grid = v.findChild<fpSpread*>(QStringLiteral("sprGrid"));
    double consulta = 0;
    double busqueda = 0;
    double consultaCpu = 0;
    double busquedaCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto antes = Reloj::now();
        const double antesCpu = segundosCpu();
        leerConsulta();
        consultaCpu += segundosCpu() - antesCpu;
        consulta += std::chrono::duration<double>(Reloj::now() - antes).count();
        state.ResumeTiming();
        const auto inicio = Reloj::now();
        const double inicioCpu = segundosCpu();
        buscar->click();
        busquedaCpu += segundosCpu() - inicioCpu;
        busqueda += std::chrono::duration<double>(Reloj::now() - inicio).count();
        benchmark::DoNotOptimize(grid->MaxRows());
    }
    state.counters["veces"] = consulta / busqueda;
    state.counters["veces_cpu"] = consultaCpu / busquedaCpu;
    // 50 000 documents, four headers, four subtotals and the total.
    if (grid->MaxRows() != kDocumentos + 9)
        state.SkipWithError("the grid does not hold the whole result");
}

BENCHMARK(BM_ConsultaSola)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscarEnVentana)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, preparar);
    delete gCarpeta;
    return r;
}

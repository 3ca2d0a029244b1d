// Cost of filling and sorting the grid control with a remittance's worth of
// documents: 10 000 rows of 10 typed columns (picture, texts, amount, date,
// hidden ids) written through the grid's API with redraw off, against
// building the same cells in a plain vector. Sorting is timed on the amount
// column. The fill ratio is printed at the end (goal: grid within 3x).

#include "FormatoPantalla.h"
#include "Importe.h"
#include "Regional.h"
#include "fpSpread.h"

#include <QApplication>
#include <QDate>
#include <QString>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFilas = 10000;
constexpr int kColumnas = 10;

// The rows as a loader has them after reading the database, formatted.
struct Fila {
    int estado;
    std::array<QString, kColumnas + 1> texto; // [1..10], [1] unused (picture)
};

const std::vector<Fila>& datos()
{
    static const std::vector<Fila> filas = [] {
        std::vector<Fila> v;
        v.reserve(kFilas);
        const QDate base(2026, 1, 1);
        for (int i = 0; i < kFilas; ++i) {
            Fila f;
            f.estado = (i % 3 == 0) ? 9 : 7;
            f.texto[2] = QStringLiteral("CLIENTE %1 S.L.").arg(i * 7919 % kFilas);
            f.texto[3] = QStringLiteral("0049·1500·05·%1").arg(1000000000 + i);
            f.texto[4] = FormatoPantalla::importe(Importe::deCentimos(qint64(i) * 7919 % 100000000));
            f.texto[5] = FormatoPantalla::fecha(base.addDays(i % 400));
            f.texto[6] = QString::number(100000 + i);
            f.texto[7] = QString::number(1000000 + i * 13);
            f.texto[8] = QStringLiteral("82%1").arg(i % 100, 2, 10, QLatin1Char('0'));
            f.texto[9] = QStringLiteral("0049150005%1").arg(1000000000 + i);
            f.texto[10] = QString::number(f.estado == 9 ? 3 : 1);
            v.push_back(std::move(f));
        }
        return v;
    }();
    return filas;
}

// The document grid's design: picture, texts, amount, date, hidden columns.
void disenar(fpSpread& grid)
{
    grid.setMaxCols(kColumnas);
    grid.setRow(-1);
    grid.setCol(1);
    grid.setCellType(CellType::Picture);
    grid.setCol(4);
    grid.setCellType(CellType::Float);
    grid.setTypeFloatDecimalPlaces(2);
    grid.setTypeFloatSepChar(QChar()); // each row sets it, as the loaders do
    grid.setTypeHAlign(HAlign::Right);
    grid.setCol(5);
    grid.setCellType(CellType::Date);
    for (int c : {6, 9, 10})
        grid.setColHidden(c, true);
}

void llenar(fpSpread& grid, const std::vector<Fila>& filas)
{
    grid.setReDraw(false);
    grid.setMaxRows(0);
    grid.setMaxRows(int(filas.size()));
    const Regional& regional = Regional::actual();
    const QChar separadorFecha = regional.separadorFecha.at(0);
    for (int r = 1; r <= int(filas.size()); ++r) {
        const Fila& f = filas[size_t(r - 1)];
        grid.setRow(r);
        grid.setCol(1);
        grid.setTypePictPicture(f.estado);
        // As the loaders do: the number and date settings of each cell first.
        grid.setCol(4);
        grid.setTypeFloatDecimalChar(regional.separadorDecimal);
        grid.setTypeFloatSepChar(QLatin1Char('.'));
        grid.setTypeFloatDecimalPlaces(2);
        grid.setCol(5);
        grid.setTypeDateFormat(regional.diaPrimero ? DateFormat::DDMMYY : DateFormat::MMDDYY);
        grid.setTypeDateSeparator(separadorFecha);
        for (int c = 2; c <= kColumnas; ++c)
            grid.SetText(c, r, f.texto[size_t(c)]);
    }
    grid.setRow(1);
    grid.setSelModeSelected(true);
    grid.setReDraw(true);
}

void BM_LlenarGrid(benchmark::State& state)
{
    const auto& filas = datos();
    fpSpread grid;
    disenar(grid);
    for (auto _ : state) {
        llenar(grid, filas);
        benchmark::DoNotOptimize(grid.MaxRows());
    }
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_LlenarGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rows appended one at a time with redraw on and the grid shown, as a window
// that forgets to switch redraw off would do.
void BM_LlenarGridFilaAFila(benchmark::State& state)
{
    const auto& filas = datos();
    fpSpread grid;
    disenar(grid);
    grid.resize(800, 600);
    grid.show();
    for (auto _ : state) {
        grid.setMaxRows(0);
        for (int r = 1; r <= int(filas.size()); ++r) {
            grid.setMaxRows(r);
            for (int c = 2; c <= kColumnas; ++c)
                grid.SetText(c, r, filas[size_t(r - 1)].texto[size_t(c)]);
        }
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_LlenarGridFilaAFila)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same cells copied into a vector of rows, the least a grid could do.
void BM_LlenarVector(benchmark::State& state)
{
    const auto& filas = datos();
    struct Celda {
        QString texto;
        int imagen = 0;
    };
    for (auto _ : state) {
        std::vector<std::vector<Celda>> tabla;
        tabla.reserve(filas.size());
        for (const Fila& f : filas) {
            std::vector<Celda> fila(kColumnas + 1);
            fila[1].imagen = f.estado;
            for (int c = 2; c <= kColumnas; ++c)
                fila[size_t(c)].texto = f.texto[size_t(c)];
            tabla.push_back(std::move(fila));
        }
        benchmark::DoNotOptimize(tabla.data());
    }
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_LlenarVector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrdenarPorImporte(benchmark::State& state)
{
    fpSpread grid;
    disenar(grid);
    llenar(grid, datos());
    bool ascendente = true;
    for (auto _ : state) {
        grid.SortByColumn(4, ascendente ? fpSpread::SortKeyOrder::Ascending : fpSpread::SortKeyOrder::Descending);
        ascendente = !ascendente;
    }
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_OrdenarPorImporte)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrdenarPorTexto(benchmark::State& state)
{
    fpSpread grid;
    disenar(grid);
    llenar(grid, datos());
    bool ascendente = true;
    for (auto _ : state) {
        grid.SortByColumn(2, ascendente ? fpSpread::SortKeyOrder::Ascending : fpSpread::SortKeyOrder::Descending);
        ascendente = !ascendente;
    }
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_OrdenarPorTexto)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output plus the fill rate of the grid as a fraction of the vector's.
class ReporteConRazon : public benchmark::ConsoleReporter {
public:
    explicit ReporteConRazon(bool color) : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (run.run_type != Run::RT_Iteration || it == run.counters.end())
                continue;
            std::string nombre = run.benchmark_name();
            const std::string sufijo = "/real_time";
            if (nombre.size() > sufijo.size() && nombre.compare(nombre.size() - sufijo.size(), sufijo.size(), sufijo) == 0)
                nombre.resize(nombre.size() - sufijo.size());
            m_tasas[nombre] = it->second.value;
        }
    }

    void imprimirRazon() const
    {
        const auto grid = m_tasas.find("BM_LlenarGrid");
        const auto vector = m_tasas.find("BM_LlenarVector");
        if (grid == m_tasas.end() || vector == m_tasas.end() || grid->second <= 0)
            return;
        std::fflush(stdout);
        std::printf("\nfill: vector rate / grid rate = %.2f (goal <= 3.00)\n", vector->second / grid->second);
    }

private:
    std::map<std::string, double> m_tasas;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Regional::fijar(Regional::espana());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ReporteConRazon reporte(::isatty(STDOUT_FILENO) != 0);
    benchmark::RunSpecifiedBenchmarks(&reporte);
    reporte.imprimirRazon();
    benchmark::Shutdown();
    return 0;
}

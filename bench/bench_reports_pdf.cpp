// Cost of the report engine: a 10 000-line report (a group every 50 lines
// with its sum, page header and "N de M" footer) laid out and written to
// PDF, against drawing the same lines with QPainter on a QPdfWriter alone,
// page by page. The ratio is printed at the end (goal: report within 3x);
// the resident memory after each run shows whether it stays flat.

#include "Importe.h"
#include "Informe.h"
#include "Recursos.h"
#include "Regional.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Times two ways of putting the same rows into an A4 PDF and compares their speed. filas() builds
// one shared table; BM_InformeAPdf feeds it to a Listado, and BM_QPainterAPdf draws it by hand
// with the same column widths and row height. Both report rows handled as items, which
// ReporteConRazon picks up by benchmark name and turns into the final ratio. main() sets up the
// platform, resources and regional settings before running them.
constexpr int kLineas = 10000;
constexpr int kPorGrupo = 50;

// Same order as the values in each row of filas(). Listado binds its fields by these names, while
// BM_QPainterAPdf reads the rows by position, so a change of order must be made in all three
// places.
const QStringList kColumnas{QStringLiteral("strGrupo"), QStringLiteral("strNombre"), QStringLiteral("strCuenta"),
                            QStringLiteral("strNumDoc"), QStringLiteral("dblImporte")};

// Built on the first call and then shared, so both benchmarks work on identical values. Rows of a
// group are adjacent: i / 50 gives REMESA 0000 for rows 0 to 49 and REMESA 0199 for the last 50.
// As 7919 and 10 000 share no factor, each client name occurs once, out of order. Amounts are
// whole cents: row 1 holds 7919, that is 79.19.
const QList<QVector<QVariant>>& filas()
{
    static const QList<QVector<QVariant>> f = [] {
        QList<QVector<QVariant>> v;
        v.reserve(kLineas);
        for (int i = 0; i < kLineas; ++i)
            v.push_back({QStringLiteral("REMESA %1").arg(i / kPorGrupo, 4, 10, QLatin1Char('0')),
                         QStringLiteral("CLIENTE %1 S.L.").arg(i * 7919 % kLineas),
                         QStringLiteral("0049150005%1").arg(1000000000 + i),
                         QStringLiteral("%1").arg(1000000 + i), QVariant(qint64(i) * 7919 % 100000000)});
        return v;
    }();
    return f;
}

// Positions and sizes are in twips, 1440 to the inch, measured from the left margin.
// BM_QPainterAPdf repeats the detail columns with 1440 added to each x, so a column moved here
// must be moved there too.
class Listado : public Informe {
public:
    Listado() : Informe(QStringLiteral("Listado"))
    {
        cabeceraPagina.alto = 900;
        cabeceraPagina.etiqueta(QStringLiteral("lblTitulo"), {0, 0, 9000, 400}, QStringLiteral("LISTADO"), 10, true);
        Grupo& g = agregarGrupo(QStringLiteral("strGrupo"));
        g.cabecera.alto = 300;
        g.cabecera.campo(QStringLiteral("fldGrupo"), {0, 0, 4000, 283}, QStringLiteral("strGrupo"));
        g.pie.alto = 300;
        // Held by reference so that the settings below reach the control campo() returned and not
        // a copy. For the first group the sum is 7919 * (0 + ... + 49) = 9 700 775 cents, or 97
        // 007.75.
        Control& s = g.pie.campo(QStringLiteral("fldSuma"), {7000, 0, 2000, 283}, QStringLiteral("dblImporte"), 8,
                                 Qt::AlignRight);
        s.resumen = Control::Resumen::SumaGrupo;
        s.centimos = true;
        s.formato = QStringLiteral("#,##0.00");
        detalle.alto = 285;
        detalle.campo(QStringLiteral("fldNombre"), {0, 0, 2800, 283}, QStringLiteral("strNombre"));
        detalle.campo(QStringLiteral("fldCuenta"), {2900, 0, 2400, 283}, QStringLiteral("strCuenta"));
        detalle.campo(QStringLiteral("fldNumDoc"), {5400, 0, 1000, 283}, QStringLiteral("strNumDoc"));
        Control& i = detalle.campo(QStringLiteral("fldImporte"), {7000, 0, 2000, 283}, QStringLiteral("dblImporte"), 8,
                                   Qt::AlignRight);
        i.centimos = true;
        i.formato = QStringLiteral("#,##0.00");
        piePagina.alto = 400;
        Control n;
        n.clase = Control::Clase::NumeroPagina;
        n.nombre = QStringLiteral("fldPagX");
        n.rect = {7000, 0, 500, 283};
        piePagina.agregar(n);
        n.clase = Control::Clase::TotalPaginas;
        n.nombre = QStringLiteral("fldPagY");
        n.rect = {7600, 0, 500, 283};
        piePagina.agregar(n);
    }
};

// The second field of statm is the number of resident pages, so it is multiplied by the page size:
// 25 600 pages of 4096 bytes give 100 MB. The result is 0 where the file can't be opened or has
// fewer than two fields.
double residenteMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = f.readAll().split(' ');
    return campos.size() > 1 ? campos[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void BM_InformeAPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("informe.pdf"));
    // Each iteration builds a new report and writes over the same file, so the time covers design,
    // layout and output. The folder is made outside the loop and isn't timed.
    for (auto _ : state) {
        Listado rpt;
        rpt.fijarDatos(kColumnas, filas());
        rpt.Run();
        rpt.guardarPdf(ruta);
        benchmark::DoNotOptimize(rpt.paginas());
    }
    state.counters["rss_mb"] = residenteMb();
    // Makes the library derive items_per_second, the counter ReporteConRazon looks for. Without it
    // no ratio is printed.
    state.SetItemsProcessed(state.iterations() * kLineas);
}
BENCHMARK(BM_InformeAPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines drawn directly: the floor any engine stands on.
void BM_QPainterAPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("directo.pdf"));
    const QString familia = Informe::familiaFuente();
    for (auto _ : state) {
        QPdfWriter pdf(ruta);
        // Set before the painter starts, so it holds from the first page. With no page margins the
        // origin is the paper's corner, and the 1440 added to the coordinates below makes the
        // margin.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p(&pdf);
        // Scales twips to device dots, so the drawing can use the report's own numbers.
        const double k = pdf.logicalDpiX() / 1440.0;
        QFont f(familia);
        f.setPixelSize(141); // 8 pt at the engine's scale of the bundled face
        f.setStyleStrategy(QFont::PreferNoShaping);
        // Body height in twips: A4 height less two margins of 1440 and the 400 of the footer, 13
        // 558. Starting at 900 with rows of 285, 44 rows fit; the 45th would end at 13 725 and
        // opens a new page.
        const int alto = 16838 - 2 * 1440 - 400;
        int y = 900;
        int pagina = 1;
        p.save();
        p.scale(k, k);
        p.setFont(f);
        for (const QVector<QVariant>& fila : filas()) {
            if (y + 285 > alto) {
                p.drawText(QRect(8440, 1440 + alto, 500, 283), Qt::AlignLeft, QString::number(pagina++));
                // scale() multiplies the current transform, so the old one is taken off before the
                // page change. Scaling again without this would compound the factor on every page.
                p.restore();
                pdf.newPage();
                p.save();
                p.scale(k, k);
                p.setFont(f);
                y = 900;
            }
            p.drawText(QRect(1440, 1440 + y, 2800, 283), Qt::AlignLeft, fila[1].toString());
            p.drawText(QRect(4340, 1440 + y, 2400, 283), Qt::AlignLeft, fila[2].toString());
            p.drawText(QRect(6840, 1440 + y, 1000, 283), Qt::AlignLeft, fila[3].toString());
            p.drawText(QRect(8440, 1440 + y, 2000, 283), Qt::AlignRight,
                       Importe::deCentimos(fila[4].toLongLong()).formato());
            y += 285;
        }
        p.restore();
        // Ends the document inside the timed loop, before pdf is destroyed, so that writing the
        // file counts here as it does for the report.
        p.end();
    }
    state.counters["rss_mb"] = residenteMb();
    state.SetItemsProcessed(state.iterations() * kLineas);
}
BENCHMARK(BM_QPainterAPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual console table and keeps the row rate of each benchmark for the ratio. Colour is
// used when main() finds that the output is a terminal.
class ReporteConRazon : public benchmark::ConsoleReporter {
public:
    explicit ReporteConRazon(bool color) : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            // Skips aggregates such as means of repetitions, and runs without a rate.
            if (run.run_type != Run::RT_Iteration || it == run.counters.end())
                continue;
            std::string nombre = run.benchmark_name();
            // UseRealTime() adds "/real_time" to the name, so it is cut at the first slash to
            // match the keys in imprimirRazon(). With repetitions the last one replaces the
            // earlier ones.
            nombre = nombre.substr(0, nombre.find('/'));
            m_tasas[nombre] = it->second.value;
        }
    }

    void imprimirRazon() const
    {
        const auto informe = m_tasas.find("BM_InformeAPdf");
        const auto directo = m_tasas.find("BM_QPainterAPdf");
        // One of the two may be missing, for instance when a filter picked a single benchmark;
        // then nothing is printed. Rates of 30 000 and 10 000 rows a second would give 3.00.
        if (informe == m_tasas.end() || directo == m_tasas.end() || informe->second <= 0)
            return;
        std::fflush(stdout);
        std::printf("\nreport: QPainter rate / report rate = %.2f (goal <= 3.00)\n", directo->second / informe->second);
    }

private:
    std::map<std::string, double> m_tasas;
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which reads it when built. A platform chosen by the
    // caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Recursos::iniciar();
    Regional::fijar(Regional::espana());
    // Runs after QApplication has taken Qt's own options out of argv and removes the library's, so
    // whatever is left is unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ReporteConRazon reporte(::isatty(STDOUT_FILENO) != 0);
    benchmark::RunSpecifiedBenchmarks(&reporte);
    reporte.imprimirRazon();
    benchmark::Shutdown();
    return 0;
}

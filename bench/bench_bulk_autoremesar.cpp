// Distributing a bag of 10 000 documents into remittances: the window's
// "Remesar" (grouping, remittances, moves, progress bar) against the same
// inserts and updates run by the engine alone in one transaction.

#include "BaseBench.h"
#include "RemesadoAutomatico.h"
#include "Reloj.h"
#include "TransaccionBD.h"
#include "fpSpread.h"
#include "frmAutoRemesar.h"

#include <QProgressBar>
#include <QPushButton>

namespace {

// Limit bound to the recursive query in preparar, which numbers the documents from 1 to 10 000.
constexpr int kDocumentos = 10'000;
// IdRemesa of the bag. The SQL in preparar and reponer writes it as a literal 1 and BM_MotorSolo
// counts up from 1, so a change here has to reach them too.
const qint64 kBolsa = 1;

QTemporaryDir* gCarpeta = nullptr;

// Document 6 goes to account 1, due in 6 days, for 1006; document 7 goes to account 2, due in 7
// days, for 4 000 007. As i % 30 keeps the parity of i, each due date occurs with one account
// only.
void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    gstrIdOrdenante = QStringLiteral("B01");
    gstrIdRemesaSR = QString::number(kBolsa);
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    // Falls between the two ranges of amounts loaded below: the small ones end at 11 000, the
    // large ones begin at 4 000 007.
    glngImporteTruncable = 30000;
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B01', 'EMPRESA')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo) "
                                      "VALUES (1, 'B01', 'DOCUMENTOS', '2026-03-01', 'SR')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('UNO', 'CLIENTE UNO')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES "
                                      "(1, '91630001001234567890', 'UNO'), (2, '00490002001234567890', 'UNO')"));
    // Both banks, below and above the threshold, due over the coming month.
    gdbDatos->ejecutar(
        QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ?) "
                       "INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, IndCobroTimbre, "
                       "Importe, RefTal, NumDoc, ChkDoc, Estado) "
                       "SELECT i, 1, 1 + i % 2, '4200', '1', date('now', '+' || (i % 30) || ' days'), '', "
                       "CASE WHEN i % 7 = 0 THEN 4000000 + i ELSE 1000 + i END, '', printf('%07d', i), '2', 1 FROM s"),
        {kDocumentos});
}

/// The bag back as it was: every document in it, no other remittance.
void reponer()
{
    // Documents return first, so that no row of Talones still names a remittance when it is
    // deleted.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET IdRemesa = 1"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Remesas WHERE IdRemesa <> 1"));
}

// Loading, sorting and grouping happen once, outside the timed loop. The groups stay valid in
// every pass because reponer restores the rows they were made from.
void BM_MotorSolo(benchmark::State& state)
{
    RemesadoAutomatico::Bolsa b = RemesadoAutomatico::Cargar();
    RemesadoAutomatico::Ordenar(b.documentos);
    const QDate hoy = Reloj::hoy();
    const auto grupos = RemesadoAutomatico::Agrupar(b.documentos, hoy);
    for (auto _ : state) {
        TransaccionBD t;
        // The bag holds id 1, so the groups take 2, 3 and so on; reponer frees those ids for the
        // next pass.
        qint64 id = 1;
        for (const auto& g : grupos) {
            ++id;
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, "
                                              "IdTipo, Importe) VALUES (?, 'B01', 'R', ?, ?, ?, ?)"),
                               {id, g.fecha, g.fecha, g.tipo, g.centimos});
            for (qint64 talon : g.ids)
                gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET IdRemesa = ? WHERE IdTalon = ?"), {id, talon});
        }
        t.commit();
        state.PauseTiming();
        reponer();
        state.ResumeTiming();
    }
    state.counters["remesas"] = double(grupos.size());
}

// Only the click is meant to be measured, so the window is built and shown with the timer paused.
void BM_RemesarVentana(benchmark::State& state)
{
    int pasos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frmAutoRemesar v;
        v.show();
        // Counts every change of the bar over all passes; kAvgIterations then divides, so 200
        // changes in 2 passes are reported as 100.
        QObject::connect(v.prbRemesaA, &QProgressBar::valueChanged, [&](int) { ++pasos; });
        state.ResumeTiming();
        v.cmdRemesar->click();
        state.PauseTiming();
        // The bag is restored after a failure as well, so the next benchmark finds it full.
        if (v.result() != QDialog::Accepted)
            state.SkipWithError("the distribution failed");
        reponer();
        state.ResumeTiming();
    }
    state.counters["pasos_barra"] = benchmark::Counter(double(pasos), benchmark::Counter::kAvgIterations);
}

// Builds the window without showing it; reading MaxRows keeps the result in use.
void BM_CargarVentana(benchmark::State& state)
{
    for (auto _ : state) {
        frmAutoRemesar v;
        benchmark::DoNotOptimize(v.sprTalones->MaxRows());
    }
}

BENCHMARK(BM_MotorSolo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemesarVentana)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargarVentana)->Unit(benchmark::kMillisecond);

void terminar()
{
    delete gCarpeta;
}

} // namespace

// The window needs a QApplication; with that type ejecutar selects the offscreen platform unless
// the environment names one.
int main(int argc, char** argv)
{
    return BaseBench::ejecutar<QApplication>(argc, argv, &preparar, &terminar);
}

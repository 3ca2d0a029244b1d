// Speed of the customer-file import of 5 000 customers with an account each,
// into a database without them, against its floor: the same rows written by
// plain INSERT statements in one transaction (goal: within 4 times of it).
// The reading and checking of the file alone is measured too.

#include "BaseBench.h"

#include "CClientesCtrl.h"
#include "CodePage.h"
#include "DigitosControl.h"
#include "FicheroClientes.h"
#include "LineasFichero.h"
#include "TransaccionBD.h"

namespace {

constexpr int kClientes = 5000;

QTemporaryDir* gCarpeta = nullptr;
QString gFichero;

QString cuenta(int i)
{
    const QString eo = QStringLiteral("21000418");
    const QString numero = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
    return eo + Globals::strDigitosControl(eo, numero) + numero;
}

void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    QByteArray contenido;
    for (int i = 1; i <= kClientes; ++i) {
        const QString codigo = QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
        contenido += CodePage::aWindows1252(codigo + QStringLiteral("  ")
                                            + QStringLiteral("Cliente número %1").arg(i).leftJustified(40) + cuenta(i))
                     + "\r\n";
    }
    gFichero = gCarpeta->filePath(QStringLiteral("PROVEEDO.dat"));
    QFile f(gFichero);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
        std::abort();
}

void vaciar()
{
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Clientes"));
}

void BM_SoloLectura(benchmark::State& state)
{
    for (auto _ : state) {
        int validas = 0;
        const QStringList lineas = LineasFichero::partir(LineasFichero::leer(gFichero, "bench"));
        for (qsizetype i = 0; i < lineas.size(); ++i) {
            const FicheroClientes::Linea l = FicheroClientes::leer(lineas.at(i), i + 1);
            validas += FicheroClientes::comprobarCuenta(l.cuenta) == FicheroClientes::Cuenta::Valida;
        }
        if (validas != kClientes)
            state.SkipWithError("the file was not read");
    }
    state.SetItemsProcessed(state.iterations() * kClientes);
}

void BM_SueloInserts(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        vaciar();
        state.ResumeTiming();
        TransaccionBD t;
        for (int i = 1; i <= kClientes; ++i) {
            const QString codigo = QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"),
                               {codigo, QStringLiteral("Cliente número %1").arg(i)});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (?, ?, ?)"),
                               {i, cuenta(i), codigo});
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kClientes);
}

void BM_Importacion(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        vaciar();
        state.ResumeTiming();
        const auto r = CClientesCtrl().Importacion(gFichero, [](const QString&) {});
        if (r.importadas != kClientes)
            state.SkipWithError("not every customer was imported");
    }
    state.SetItemsProcessed(state.iterations() * kClientes);
}

BENCHMARK(BM_SoloLectura)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SueloInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Importacion)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QCoreApplication>(argc, argv, &preparar);
    delete gCarpeta;
    return r;
}

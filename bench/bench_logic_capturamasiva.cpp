// A continuous reader run into the bulk-capture grid: 1 000 deliveries with
// 60 KB fronts and backs into a bag that already holds 5 000 documents (all
// loaded in the grid), timed from the first delivery to the last stored row,
// against the same document and image rows inserted by the engine alone
// after reading the same files (goal: at least 0.3 times the engine's rate,
// and far beyond the 5 documents per second of the fastest readers).
// Writing the scans (the reader's work) is outside both timings.

#include "AltaMasiva.h"
#include "BaseBench.h"
#include "BolsaBench.h"
#include "Coleccion.h"
#include "Reloj.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kBolsa = 5000;
constexpr int kEntregas = 1000;
constexpr int kTamano = 60 * 1024;
const QString kCuenta = QStringLiteral("21000418450200051332");

QTemporaryDir* gCarpeta = nullptr;
QTemporaryDir* gImagenes = nullptr;
int gNumero = 2000000;
qint64 gId = 1000000;

QByteArray bytes(char semilla)
{
    QByteArray b(kTamano, '\0');
    for (int i = 0; i < kTamano; ++i)
        b[i] = char((i * 131 + semilla) & 0xff);
    return b;
}

/// The scans of the next `n` reads, as the reader leaves them.
QStringList escaneos(int n)
{
    static const QByteArray anv = bytes('a');
    static const QByteArray rev = bytes('r');
    QStringList numeros;
    const QDir dir(gImagenes->path());
    for (int i = 0; i < n; ++i) {
        const QString num = QString::number(++gNumero);
        for (const auto& [lado, datos] : {std::pair{"ANV", &anv}, std::pair{"REV", &rev}}) {
            QFile f(dir.filePath(QString::fromLatin1(lado) + QStringLiteral("2100") + num + QStringLiteral(".TIF")));
            if (!f.open(QIODevice::WriteOnly) || f.write(*datos) != kTamano)
                std::abort();
        }
        numeros << num;
    }
    return numeros;
}

Coleccion lectura(const QString& numero)
{
    Coleccion d;
    d.Add(QStringLiteral("2100"), QStringLiteral("Entidad"));
    d.Add(QStringLiteral("0418"), QStringLiteral("Oficina"));
    d.Add(QStringLiteral("0200051332"), QStringLiteral("Cuenta"));
    d.Add(QStringLiteral("125,00"), QStringLiteral("Importe"));
    d.Add(numero, QStringLiteral("NumDoc"));
    d.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
    d.Add(QStringLiteral("01/04/2026"), QStringLiteral("FechaVto"));
    return d;
}

void preparar()
{
    gCarpeta = new QTemporaryDir;
    gImagenes = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    Reloj::fijar(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
    BolsaBench::sembrar(*gCarpeta, kBolsa, kCuenta);
}

using Cronometro = std::chrono::steady_clock;

void BM_MotorSolo(benchmark::State& state)
{
    for (auto _ : state) {
        const QStringList numeros = escaneos(kEntregas);
        const QDir dir(gImagenes->path());
        const auto inicio = Cronometro::now();
        for (const QString& num : numeros) {
            QFile a(dir.filePath(QStringLiteral("ANV2100") + num + QStringLiteral(".TIF")));
            QFile r(dir.filePath(QStringLiteral("REV2100") + num + QStringLiteral(".TIF")));
            if (!a.open(QIODevice::ReadOnly) || !r.open(QIODevice::ReadOnly))
                std::abort();
            const QByteArray anv = a.readAll();
            const QByteArray rev = r.readAll();
            TransaccionBD t;
            ++gId;
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, "
                                              "FecVto, Importe, NumDoc, ChkDoc, Estado) VALUES (?, 2, 1, '4200', '0', "
                                              "'2026-04-01', 12500, ?, '1', 1)"),
                               {gId, num});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, "
                                              "ImgTalonREV, SizeImgREV, NombreImg) VALUES (?, ?, ?, ?, ?, ?)"),
                               {gId, anv, anv.size(), rev, rev.size(), QStringLiteral("2100") + num + QStringLiteral(".TIF")});
            t.commit();
            a.remove();
            r.remove();
        }
        state.SetIterationTime(std::chrono::duration<double>(Cronometro::now() - inicio).count());
    }
    state.counters["entregas_por_s"] =
        benchmark::Counter(double(kEntregas) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LecturaContinua(benchmark::State& state)
{
    fpSpread spr;
    AltaMasiva::PrepararGrid(&spr);
    AltaMasiva am(&spr);
    am.mstrDirImg = gImagenes->path();
    if (!am.CargarTiposDocumento())
        std::abort();
    am.CargarTalonesSR();
    for (auto _ : state) {
        const QStringList numeros = escaneos(kEntregas);
        const auto inicio = Cronometro::now();
        for (const QString& num : numeros)
            am.MuestraDatos(lectura(num));
        state.SetIterationTime(std::chrono::duration<double>(Cronometro::now() - inicio).count());
        if (spr.GetText(AltaMasiva::ColImagen, spr.MaxRows()) != QLatin1String("S"))
            state.SkipWithError("the last row was not stored with its images");
        // The next iteration delivers into a bag of the same size.
        spr.setMaxRows(kBolsa);
    }
    state.counters["entregas_por_s"] =
        benchmark::Counter(double(kEntregas) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MotorSolo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LecturaContinua)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, &preparar);
    delete gCarpeta;
    delete gImagenes;
    return r;
}

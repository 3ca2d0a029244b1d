// Speed of the auxiliary front picture's look-up in an image folder the
// reader has filled with 5 000 documents (a front and a back each), against
// its cost floor: the look-up cannot be cheaper than one listing of the
// folder (goal: within 2 times of it).

#include "ImagenesDocumento.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kDocumentos = 5000;

QTemporaryDir* gCarpeta = nullptr;

void preparar()
{
    gCarpeta = new QTemporaryDir;
    for (int i = 0; i < kDocumentos; ++i) {
        const QString nombre = QStringLiteral("0049%1.TIF").arg(i, 7, 10, QLatin1Char('0'));
        for (const char* lado : {"ANV", "REV"}) {
            QFile f(gCarpeta->filePath(QString::fromLatin1(lado) + nombre));
            if (!f.open(QIODevice::WriteOnly))
                std::abort();
        }
    }
}

void BM_ListadoSolo(benchmark::State& state)
{
    for (auto _ : state) {
        const QStringList entradas = QDir(gCarpeta->path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        if (entradas.size() != 2 * kDocumentos)
            state.SkipWithError("the folder was not listed");
        benchmark::DoNotOptimize(entradas);
    }
}

void BM_BuscarAuxiliar(benchmark::State& state)
{
    ImagenesTalon fila;
    fila.existe = true;
    fila.NombreImg = QStringLiteral("00490002500.TIF");
    fila.SizeImgANV = 1;
    fila.SizeImgREV = 1;
    const ImagenesDocumento documento(2501, fila);
    for (auto _ : state) {
        const ImagenesDocumento::Auxiliar a = documento.auxiliar(gCarpeta->path());
        if (a.blnMostrar)
            state.SkipWithError("a picture was found where there is none");
        benchmark::DoNotOptimize(a);
    }
}

BENCHMARK(BM_ListadoSolo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscarAuxiliar)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    preparar();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gCarpeta;
    return 0;
}

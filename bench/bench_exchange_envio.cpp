// Speed of the send file's export with images: 2 000 documents with fronts
// of 60 KB (about 250 MB of hexadecimal records), against copying the
// produced file as `cp` does (the floor of writing that many bytes). The
// counter "veces" is the export's throughput over the copy's (goal: at
// least 0.3), "sobre_lectura" its time over reading the same fronts alone
// through the engine (goal: at most 1.3), the reading timed just before each
// export so that both run under the same load of the machine; "rss_mb" is
// the growth of the peak memory over the whole run, which stays flat because
// no image set or file is held in memory; "registro_ms" the part of an
// export after its files are written (the send's recording and naming).

#include "BaseBench.h"
#include "CExportImport.h"
#include "TransaccionBD.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

namespace {

constexpr int kDocumentos = 2000;
constexpr int kBytesAnverso = 60 * 1024;

QTemporaryDir* gCarpeta = nullptr;
double gSegundosCopia = 0;
qint64 gBytesEnvio = 0;
long gRssInicial = 0;

long rssMaximoKb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    gstrIdOrdenante = QStringLiteral("A01");
    gstrDirExportacion = gCarpeta->filePath(QStringLiteral("export"));
    gstrDirHistorico = gCarpeta->filePath(QStringLiteral("historico"));
    QDir().mkpath(gstrDirExportacion);
    QDir().mkpath(gstrDirHistorico);
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('A01', 'EMPRESA')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, IBAN) "
                                      "VALUES ('20950001991234567890', 'A01', 'ES12')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo) "
                                      "VALUES (1, 'A01', 'GRANDE', '2026-03-16', 'ZVT')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Email) VALUES ('C01', 'CLIENTE', 'c@x.es')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) "
                                      "VALUES (1, '00491500051234567890', 'C01', 'ES45')"));
    QByteArray imagen(kBytesAnverso, '\0');
    TransaccionBD t;
    for (int i = 1; i <= kDocumentos; ++i) {
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, "
                                          "Importe, NumDoc, ChkDoc, Estado) VALUES (?, 1, 1, '0100', '5', '2026-03-10', "
                                          "?, ?, '1', 1)"),
                           {i, 1000 + i, QString::number(i)});
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(imagen.data()), kBytesAnverso / 4);
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, "
                                          "SizeImgREV, NombreImg) VALUES (?, ?, ?, ?, ?, 'x.TIF')"),
                           {i, imagen, kBytesAnverso, imagen, kBytesAnverso});
    }
    t.commit();
    gRssInicial = rssMaximoKb();
}

void vaciar()
{
    for (const QString& carpeta : {gstrDirExportacion, gstrDirHistorico}) {
        QDir d(carpeta);
        for (const QString& f : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(f);
    }
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Remesas_Historico"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Historicos"));
}

/// Seconds to read every front alone through the engine.
double leerAnversos()
{
    const auto inicio = std::chrono::steady_clock::now();
    qint64 total = 0;
    for (int i = 1; i <= kDocumentos; ++i)
        gdbDatos->leerBinarioEnTrozos(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), i,
                                      kBytesAnverso, [&](const QByteArray& t) { total += t.size(); });
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void BM_CopiaComoCp(benchmark::State& state)
{
    // The file the export produces, made once.
    vaciar();
    Coleccion empresa{{QStringLiteral("idordenante"), QStringLiteral("A01")},
                      {QStringLiteral("idCuenta"), QStringLiteral("20950001991234567890")}};
    bool elegido = false;
    CExportImport motor;
    motor.Exportacion_global(empresa, QStringLiteral("1~"), QStringLiteral("16/03/2026"), QString(), elegido,
                             kDocumentos, true);
    const std::filesystem::path origen = motor.strFicheroExport.toStdString();
    const std::filesystem::path destino = gCarpeta->filePath(QStringLiteral("copia.csb")).toStdString();
    gBytesEnvio = qint64(std::filesystem::file_size(origen));
    double total = 0;
    for (auto _ : state) {
        std::filesystem::remove(destino);
        const auto inicio = std::chrono::steady_clock::now();
        std::filesystem::copy_file(origen, destino);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    gSegundosCopia = total / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * gBytesEnvio);
    std::filesystem::remove(destino);
    vaciar();
}

void BM_Exportar(benchmark::State& state)
{
    Coleccion empresa{{QStringLiteral("idordenante"), QStringLiteral("A01")},
                      {QStringLiteral("idCuenta"), QStringLiteral("20950001991234567890")}};
    double total = 0;
    double lectura = 0;
    // From the files written to the end: the send's recording and naming.
    double registro = 0;
    std::chrono::steady_clock::time_point escrito;
    CExportImport::alPaso() = [&escrito](const char* paso) {
        if (std::strcmp(paso, "escrito") == 0)
            escrito = std::chrono::steady_clock::now();
    };
    for (auto _ : state) {
        state.PauseTiming();
        lectura += leerAnversos();
        state.ResumeTiming();
        bool elegido = false;
        const auto inicio = std::chrono::steady_clock::now();
        CExportImport motor;
        const auto r = motor.Exportacion_global(empresa, QStringLiteral("1~"), QStringLiteral("16/03/2026"), QString(),
                                                elegido, kDocumentos, true);
        const auto fin = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(fin - inicio).count();
        registro += std::chrono::duration<double>(fin - escrito).count();
        if (!r || r->Talones != kDocumentos)
            state.SkipWithError("the export did not write every document");
        state.PauseTiming();
        vaciar();
        state.ResumeTiming();
    }
    const double media = total / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * gBytesEnvio);
    if (gSegundosCopia > 0)
        state.counters["veces"] = gSegundosCopia / media;
    // Goal: at most 1.3 times reading the same fronts alone.
    state.counters["sobre_lectura"] = total / lectura;
    CExportImport::alPaso() = nullptr;
    state.counters["registro_ms"] = 1000.0 * registro / double(state.iterations());
    state.counters["rss_mb"] = double(rssMaximoKb() - gRssInicial) / 1024.0;
}

void BM_LeerAnversos(benchmark::State& state)
{
    for (auto _ : state)
        leerAnversos();
}

BENCHMARK(BM_LeerAnversos)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopiaComoCp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Exportar)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, preparar);
    delete gCarpeta;
    return r;
}

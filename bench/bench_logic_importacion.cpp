// Speed of the customer-file import of 5 000 customers with an account each,
// into a database without them, against its floor: the same rows written by
// plain INSERT statements in one transaction (goal: within 4 times of it).
// The reading and checking of the file alone is measured too. Then the peak
// memory of importing a large customer file and a large users-and-companies
// file (lines that store nothing, so that the reading is what is measured):
// it must stay flat in the size of the file.

#include "BaseBench.h"

#include "CClientesCtrl.h"
#include "CImportacionOrdenantes.h"
#include "ClassRegistry.h"
#include "CodePage.h"
#include "DigitosControl.h"
#include "FicheroClientes.h"
#include "LineasFichero.h"
#include "RegistroTemporal.h"
#include "TransaccionBD.h"

#include <QFile>

#include <malloc.h>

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
        LineasFichero::Lector lector(gFichero, "bench");
        QByteArray bytes;
        while (lector.siguiente(bytes)) {
            const FicheroClientes::Linea l = FicheroClientes::leer(CodePage::deWindows1252(bytes), lector.numero());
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

// The process's resident memory and its peak, in KB (Linux).
long memoriaKb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(qstrlen(campo)).trimmed().split(' ').value(0).toLong();
    return 0;
}

/// A file of `mb` megabytes of one line repeated, written once.
QString ficheroGrande(const QString& nombre, const QByteArray& linea, int mb)
{
    const QString ruta = gCarpeta->filePath(QStringLiteral("%1-%2MB").arg(nombre).arg(mb));
    if (QFileInfo(ruta).size() > 0)
        return ruta;
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    QByteArray bloque;
    while (bloque.size() < 1024 * 1024)
        bloque += linea;
    for (qint64 escrito = 0; escrito < qint64(mb) * 1024 * 1024; escrito += bloque.size())
        if (f.write(bloque) != bloque.size())
            std::abort();
    return ruta;
}

/// Runs `importar` once per iteration and reports the rise of the peak
/// resident memory over what the process held before it, against the size
/// of the file.
template <typename Fn>
void medirMemoria(benchmark::State& state, const QString& ruta, Fn importar)
{
    long pico = 0;
    for (auto _ : state) {
        // Writing 5 resets the peak (VmHWM) to the memory held now.
        QFile reinicio(QStringLiteral("/proc/self/clear_refs"));
        if (!reinicio.open(QIODevice::WriteOnly) || reinicio.write("5") != 1)
            state.SkipWithError("the peak memory cannot be reset");
        reinicio.close();
        // What earlier runs freed goes back to the system first.
        malloc_trim(0);
        const long antes = memoriaKb("VmRSS:");
        importar();
        pico = std::max(pico, memoriaKb("VmHWM:") - antes);
    }
    state.counters["fichero_MB"] = double(QFileInfo(ruta).size()) / (1024 * 1024);
    state.counters["pico_MB"] = double(pico) / 1024;
}

// Customer lines with a blank code: each one an incidence, no row.
void BM_MemoriaFicheroClientes(benchmark::State& state)
{
    const QByteArray linea = QByteArray(10, ' ') + QByteArray("Cliente sin codigo").leftJustified(40) + "12345678901234567890\r\n";
    const QString ruta = ficheroGrande(QStringLiteral("clientes-grande"), linea, int(state.range(0)));
    medirMemoria(state, ruta, [&] {
        const auto r = CClientesCtrl().Importacion(ruta, [](const QString&) {});
        if (r.clientes != 0 || r.lineas == 0)
            state.SkipWithError("the file was not read as expected");
    });
}

// Users-and-companies records whose account is not digits: skipped without
// a word, no row; the closing box says none was imported.
void BM_MemoriaFicheroUsuarios(benchmark::State& state)
{
    const QString registro = QStringLiteral("USR1").leftJustified(19) + QStringLiteral("Ana").leftJustified(30)
                             + QStringLiteral("B12345674").leftJustified(10) + QStringLiteral("Empresa").leftJustified(30)
                             + QStringLiteral("ABCD0418450200051   ") + QString(60, QLatin1Char(' '));
    const QString ruta = ficheroGrande(QStringLiteral("usuarios-grande"), CodePage::aWindows1252(registro) + "\r\n",
                                       int(state.range(0)));
    const RegistroTemporal registroTemporal(gCarpeta->filePath(QStringLiteral("registro.ini")));
    const QString ini = gCarpeta->filePath(QStringLiteral("ZVIngresos.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly) || f.write("[Datos ZVIngresos]\r\nCRC=\r\n") <= 0)
        std::abort();
    f.close();
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                   QStringLiteral("PathINI"), ini);
    gstrFicheroCuentasValidas = gCarpeta->filePath(QStringLiteral("cuentas.ini"));
    QFile cuentas(gstrFicheroCuentasValidas);
    if (!cuentas.open(QIODevice::WriteOnly) || cuentas.write("[CUENTAS]\r\n1=012\r\n") <= 0)
        std::abort();
    cuentas.close();
    medirMemoria(state, ruta, [&] {
        MsgBox::reset();
        CImportacionOrdenantes().Importacion(ruta);
        if (MsgBox::shown().size() != 1)
            state.SkipWithError("the file was not read as expected");
    });
}

BENCHMARK(BM_SoloLectura)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SueloInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Importacion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoriaFicheroClientes)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoriaFicheroUsuarios)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QCoreApplication>(argc, argv, &preparar);
    delete gCarpeta;
    return r;
}

// Storing one read document from the cheque-entry window (the checks, the
// document with its customer and account, its 60 KB front and back and one
// reference line, all in one transaction) against its floor: the same rows
// inserted by the engine alone, with the same two files read (goal: within
// 3 times of it).

#include "BaseBench.h"

#include "ChequeoTalon.h"
#include "DigitosControl.h"
#include "FrmMantenimientoTalones.h"
#include "GrabacionTalon.h"
#include "TransaccionBD.h"
#include "fpSpread.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kTamano = 60 * 1024;

// The folders and the window are made in preparar() and not as static objects: a widget needs a
// QApplication, and none exists yet while statics are built.
QTemporaryDir* gCarpeta = nullptr;
QTemporaryDir* gImagenes = nullptr;
FrmMantenimientoTalones* gVentana = nullptr;
// Shared by both benchmarks and never reset, so no document number or scan name comes up twice in
// a run.
int gNumero = 0;
// Entity 0049, office 1500, the control digits and the ten-digit number. preparar() cuts it at
// positions 4, 8 and 10, which relies on there being two control digits.
const QString kCuenta = QStringLiteral("00491500") + Globals::strDigitosControl(QStringLiteral("00491500"), QStringLiteral("1234567890"))
                        + QStringLiteral("1234567890");

// As 131 is odd, the pattern runs through all 256 byte values before repeating: 'a' (97) gives 97,
// 228, 103. Different seeds differ at each position, so a front never equals a back.
QByteArray bytes(char semilla)
{
    QByteArray b(kTamano, '\0');
    for (int i = 0; i < kTamano; ++i)
        b[i] = char((i * 131 + semilla) & 0xff);
    return b;
}

// A scan that cannot be written ends the program, as no timing would mean anything without it. The
// file closes when f goes out of scope.
void escribir(const QString& nombre, const QByteArray& datos)
{
    QFile f(QDir(gImagenes->path()).filePath(nombre));
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
        std::abort();
}

/// The next document's number and its scans in the folder.
QString siguiente()
{
    // Zero-filled to seven digits: the first call gives 0000001 and the scan ANV00490000001.TIF.
    // The 0049 is the entity at the start of kCuenta.
    const QString num = QStringLiteral("%1").arg(++gNumero, 7, 10, QLatin1Char('0'));
    escribir(QStringLiteral("ANV0049") + num + QStringLiteral(".TIF"), bytes('a'));
    escribir(QStringLiteral("REV0049") + num + QStringLiteral(".TIF"), bytes('r'));
    return num;
}

void preparar()
{
    gCarpeta = new QTemporaryDir;
    gImagenes = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    gstrIdOrdenante = QStringLiteral("B01");
    gintIdioma = 1;
    glngImporteTruncable = 30000;
    gstrImporteTruncable = QStringLiteral("30.000");
    gstrImporteValidacion = QStringLiteral("3000");
    gstrGenericoError = QStringLiteral("N");
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    // Remittance 13, account id 1 and customer UNO are repeated as literals in the window's
    // fields, in valores() and in BM_MotorSolo's inserts; change them together.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B01', 'EMPRESA')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo) "
                                      "VALUES (13, 'B01', 'REMESA', '2026-03-20', 'OEN')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('UNO', 'CLIENTE UNO')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (1, ?, 'UNO')"),
                       {kCuenta});

    gVentana = new FrmMantenimientoTalones;
    FrmMantenimientoTalones& w = *gVentana;
    w.setProperty("mstrTipoRemesa", QStringLiteral("OEN"));
    w.mstrTipoRemesa = QStringLiteral("OEN");
    w.lblRemesa->setText(QStringLiteral("13"));
    w.mblnCargando = true;
    w.txtEntidad->setText(kCuenta.mid(0, 4));
    w.txtOficina->setText(kCuenta.mid(4, 4));
    w.txtDC->setText(kCuenta.mid(8, 2));
    w.txtNumCuenta->setText(kCuenta.mid(10));
    w.txtNumImporte->setText(QStringLiteral("40.000,00"));
    w.cboCodDoc->setEditText(QStringLiteral("4200"));
    w.txtChkCodDoc->setText(Globals::strDigitoControlEntidad(QStringLiteral("4200")));
    w.dtpFecha->setDate(QDate(2026, 3, 20));
    w.txtClaveCli->setText(QStringLiteral("UNO"));
    w.txtNombreCli->setText(QStringLiteral("CLIENTE UNO"));
    w.mblnCargando = false;
}

// Reads the window afresh on each call, because the number and its check digit change per
// document. The amount has to agree in three places: 40.000,00 in the field and in the reference
// line, and 4000000 as the total in cents.
ChequeoTalon::Valores valores(const FrmMantenimientoTalones& w)
{
    ChequeoTalon::Valores v;
    v.tipoRemesa = w.mstrTipoRemesa;
    v.fechaProceso = QDate(2026, 3, 20);
    v.idRemesa = 13;
    v.codTalon = w.lblCodTalon->text();
    v.tiposDoc = QStringLiteral("42~82~");
    v.entidad = w.txtEntidad->text();
    v.oficina = w.txtOficina->text();
    v.dc = w.txtDC->text();
    v.numCuenta = w.txtNumCuenta->text();
    v.importe = w.txtNumImporte->text();
    v.codDoc = w.cboCodDoc->currentText();
    v.chkCodDoc = w.txtChkCodDoc->text();
    v.numDoc = w.txtNumDoc->text();
    v.chkDocumento = w.txtChkDocumento->text();
    v.fechaVto = w.dtpFecha->date();
    v.lineasReferencia = 1;
    v.importeFactura = QStringLiteral("40.000,00");
    v.totalReferencias = 4000000;
    v.claveCli = w.txtClaveCli->text();
    v.nombreCli = w.txtNombreCli->text();
    return v;
}

void BM_MotorSolo(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; a
    // plain local would start again at 1000000 and repeat keys already committed.
    static qint64 id = 1000000; // across repetitions
    for (auto _ : state) {
        state.PauseTiming();
        const QString num = siguiente();
        state.ResumeTiming();
        const QDir dir(gImagenes->path());
        QFile a(dir.filePath(QStringLiteral("ANV0049") + num + QStringLiteral(".TIF")));
        QFile r(dir.filePath(QStringLiteral("REV0049") + num + QStringLiteral(".TIF")));
        if (!a.open(QIODevice::ReadOnly) || !r.open(QIODevice::ReadOnly))
            state.SkipWithError("no scans");
        const QByteArray anv = a.readAll();
        const QByteArray rev = r.readAll();
        // Opened once the files are read, so the transaction covers just the three inserts and
        // they share a single commit.
        TransaccionBD t;
        ++id;
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, "
                                          "Importe, NumDoc, ChkDoc, Estado) VALUES (?, 13, 1, '4200', '0', '2026-03-20', "
                                          "4000000, ?, '1', 1)"),
                           {id, num});
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, "
                                          "SizeImgREV, NombreImg) VALUES (?, ?, ?, ?, ?, ?)"),
                           {id, anv, anv.size(), rev, rev.size(), QStringLiteral("0049") + num + QStringLiteral(".TIF")});
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                          "VALUES (?, 1, 'F-1', 'FACTURA', 4000000)"),
                           {id});
        t.commit();
        // QFile::remove closes the open file before deleting it. The clean-up is kept out of the
        // timing.
        state.PauseTiming();
        a.remove();
        r.remove();
        state.ResumeTiming();
    }
}

void BM_GrabarTalonLeido(benchmark::State& state)
{
    FrmMantenimientoTalones& w = *gVentana;
    for (auto _ : state) {
        state.PauseTiming();
        const QString num = siguiente();
        // One window serves all iterations, so these fields are overwritten for each document. The
        // check digit covers code and number together (42000000001 for number 0000001) and has to
        // be renewed with the number.
        w.lblCodTalon->setText(QStringLiteral("0"));
        w.txtNumDoc->setText(num);
        w.txtChkDocumento->setText(Globals::strDigitoControlDocumento(QStringLiteral("4200") + num));
        state.ResumeTiming();
        const ChequeoTalon::Resultado r = ChequeoTalon::chequear(valores(w), {});
        if (!r.valido)
            state.SkipWithError(r.mensaje.toStdString().c_str());
        // Entity and number are the variable parts of the scan names written by siguiente(). The
        // single reference carries the whole amount, matching the line count and total given in
        // valores().
        GrabacionTalon::Entrada e;
        e.conImagenes = true;
        e.carpeta = gImagenes->path();
        e.entidad = w.txtEntidad->text();
        e.numDoc = num;
        e.referencias = {{QStringLiteral("F-1"), QStringLiteral("FACTURA"), QStringLiteral("40.000,00")}};
        benchmark::DoNotOptimize(GrabacionTalon::grabar(&w, e));
    }
}

BENCHMARK(BM_MotorSolo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabarTalonLeido)->Unit(benchmark::kMillisecond);

// Widgets must be destroyed while the QApplication still exists, so the window goes through this
// callback and not beside the folders in main().
void terminar()
{
    delete gVentana;
}

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, &preparar, &terminar);
    delete gCarpeta;
    delete gImagenes;
    return r;
}

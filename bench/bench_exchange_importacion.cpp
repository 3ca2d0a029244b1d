// Speed of importing a send file of 2 000 documents with their front images
// (records 35 and 36, passed over by the import), each with a customer, an
// account and a reference line, against the same rows saved by the database
// engine alone (the floor: one remittance, the customers' rows and 2 000
// documents with their lines, inserted in one transaction). The counter
// "veces" is the floor's time over the import's (goal: at least 0.5).

#include "BaseBench.h"
#include "CExportImport.h"
#include "DigitosControl.h"
#include "TransaccionBD.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Sets the size of both sides of the comparison: the documents exported into the file and the rows
// of the floor. BM_Importar also checks its result against it.
constexpr int kDocumentos = 2000;
constexpr int kBytesAnverso = 20 * 1024;

QTemporaryDir* gCarpeta = nullptr;
// Path of the send file, made once in preparar() and read again by each import iteration.
QString gFichero;
// Mean seconds of one BM_FilasSolas iteration, left for BM_Importar to divide by. It stays 0 when
// the floor has not run, for instance under a filter.
double gSegundosFilas = 0;

// Takes the place of the import window with no widgets behind it: messages gather in a string and
// counters are dropped, so no painting enters the timing.
class Ventana : public ControlesImportacion {
public:
    void agregarIncidencias(const QString& t) override { texto += t; }
    void fijarIncidencias(const QString& t) override { texto = t; }
    QString incidencias() const override { return texto; }
    QString txtRemesa() const override { return QString(); }
    void mostrarContadores(const ContadoresImportacion&) override {}
    QString texto;
};

// A distinct account for each i: 1 gives the number 1230000001, preceded by 91630001 and the
// control digits computed for that pair. The base already has ten digits, so the zero fill never
// acts.
QString cuentaValida(int i)
{
    const QString numero = QStringLiteral("%1").arg(1230000000 + i, 10, 10, QLatin1Char('0'));
    return QStringLiteral("91630001") + Globals::strDigitosControl(QStringLiteral("91630001"), numero) + numero;
}

// Builds the input by a round trip: it stores a remittance with its documents, exports it to a
// real send file, then deletes those rows so that the import finds none of them.
void preparar()
{
    gCarpeta = new QTemporaryDir;
    BaseBench::abrirBaseVacia(*gCarpeta);
    gstrIdOrdenante = QStringLiteral("A01");
    glngIdUsuario = 1;
    gintIdioma = 1;
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    glngImporteTruncable = 30000;
    gstrImporteTruncable = QStringLiteral("30.000");
    gstrImporteValidacion = QStringLiteral("3000");
    gstrDirExportacion = gCarpeta->filePath(QStringLiteral("export"));
    gstrDirHistorico = gCarpeta->filePath(QStringLiteral("historico"));
    QDir().mkpath(gstrDirExportacion);
    QDir().mkpath(gstrDirHistorico);
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('A01', 'EMPRESA')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, IBAN) "
                                      "VALUES ('20950001991234567890', 'A01', 'ES12')"));
    {
        // The enclosing block ends this transaction before the export below reads the rows.
        TransaccionBD t;
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FEmision, IdTipo) "
                                          "VALUES (1, 'A01', 'ORIGEN', '2026-03-16', 'ZVT')"));
        const QByteArray imagen(kBytesAnverso, 'x');
        for (int i = 1; i <= kDocumentos; ++i) {
            const QString cliente = QStringLiteral("C%1").arg(i);
            const QString numero = QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, 'CLIENTE')"), {cliente});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (?, ?, ?)"),
                               {i, cuentaValida(i), cliente});
            // Both check digits are computed from the code and number instead of being fixed. For
            // i = 1 the number is 0000001, the amount 1001 and the document digit is taken over
            // 90120000001.
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, "
                                              "IndCobroTimbre, Importe, NumDoc, ChkDoc, Estado) "
                                              "VALUES (?, 1, ?, '9012', ?, '2026-03-10', 'N', ?, ?, ?, 1)"),
                               {i, i, Globals::strDigitoControlEntidad(QStringLiteral("9012")), 1000 + i, numero,
                                Globals::strDigitoControlDocumento(QStringLiteral("9012") + numero)});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                              "VALUES (?, 1, 'F', 'Concepto', 100)"),
                               {i});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV) VALUES (?, ?, ?)"),
                               {i, imagen, kBytesAnverso});
        }
        t.commit();
    }
    Coleccion empresa{{QStringLiteral("idordenante"), QStringLiteral("A01")},
                      {QStringLiteral("idCuenta"), QStringLiteral("20950001991234567890")}};
    bool elegido = false;
    CExportImport motor;
    motor.Exportacion_global(empresa, QStringLiteral("1~"), QStringLiteral("16/03/2026"), QString(), elegido,
                             kDocumentos, true);
    // The engine object is local, so the path is copied out before it goes.
    gFichero = motor.strFicheroExport;
    // Rows that refer to others go first: images and lines before documents, accounts before
    // customers, and Remesas last. The company and its account stay, since the import runs for
    // them.
    for (const char* tabla : {"Imagenes_Talones", "Multireferencia", "Talones", "Cuentas_Cliente", "Clientes",
                              "Remesas_Historico", "Historicos"})
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Remesas"));
}

// The account's control digits are worked out inside the timing here, as part of the floor's cost.
void BM_FilasSolas(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        TransaccionBD t;
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, "
                                          "Importe) VALUES (1, 'A01', 'IMPORTADA', '2026-03-16', '2026-03-16', 'ZVT', 0)"));
        for (int i = 1; i <= kDocumentos; ++i) {
            const QString cliente = QStringLiteral("C%1").arg(i);
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, 'CLIENTE')"), {cliente});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (?, ?, ?)"),
                               {i, cuentaValida(i), cliente});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, "
                                              "IndCobroTimbre, Importe, NumDoc, ChkDoc, Estado) "
                                              "VALUES (?, 1, ?, '9012', '3', '2026-03-10', 'N', ?, ?, '1', 1)"),
                               {i, i, 1000 + i, QString::number(i)});
            // The total grows document by document from 0, one update each, and reaches 4001000
            // after the 2 000 amounts 1001 to 3000.
            gdbDatos->ejecutar(QStringLiteral("UPDATE Remesas SET Importe = Importe + ? WHERE IdRemesa = 1"), {1000 + i});
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                              "VALUES (?, 1, 'F', 'Concepto', 100)"),
                               {i});
        }
        // Undoing the rows lets the next iteration insert the same ids 1 to 2000 and remittance 1
        // again; a commit would make them collide. The rollback is timed here and in BM_Importar
        // alike.
        t.rollback();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    gSegundosFilas = total / double(state.iterations());
}

void BM_Importar(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        Ventana ventana;
        // The engine keeps to this iteration: a new one starts its counts afresh, and ventana is
        // declared first so that it outlives the engine pointing to it.
        CExportImport motor(&ventana);
        motor.arrClientes = QStringList{QString()};
        motor.arrOrdenantes = QStringList{QString()};
        motor.strTiposDocumento = QStringLiteral("90~");
        motor.Abrir_Fichero(gFichero);
        TransaccionBD t;
        motor.LeerImportacion(gFichero, QStringLiteral("IMPORTADA"), QStringLiteral("ZVT"));
        // Guards the figure: an import that passed over documents would look faster than it is.
        if (motor.lngTalonesImp != kDocumentos)
            state.SkipWithError("not every document was imported");
        // Without this the next iteration would meet customers, accounts and documents already
        // stored, and would no longer do the same work.
        t.rollback();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    const double media = total / double(state.iterations());
    // Floor over import, so higher is better: 0.2 s of rows against 0.4 s of import gives 0.5,
    // just at the goal.
    if (gSegundosFilas > 0)
        state.counters["veces"] = gSegundosFilas / media;
}

// The floor is registered first because BM_Importar needs its mean; swapped, the counter would be
// missing.
BENCHMARK(BM_FilasSolas)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Importar)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    const int r = BaseBench::ejecutar<QApplication>(argc, argv, preparar);
    // Deleting the QTemporaryDir removes the directory from disk, so it waits until the benchmarks
    // are over.
    delete gCarpeta;
    return r;
}

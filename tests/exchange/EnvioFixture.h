/*
 * Runs the export against a real test database and captures what it would show on its window, so
 * that tests can compare files, rows and messages. A test stores its rows with the static helpers,
 * calls `exportar` or `intentarExportar`, then reads the totals, the file names and the texts
 * gathered in `controles`. Every helper that touches rows goes through the global `gdbDatos`, so
 * none may run before `SetUp`. `controles` lives as long as the fixture: the texts, progress
 * values and event count of several exports in one test add up.
 */
#pragma once

#include "BaseDatos.h"
#include "CExportImport.h"
#include "ControlesExportacion.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "VariablesGlobales.h"
#include "VentanaTest.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>
#include <utility>

/// Records what the export shows on its window.
class ControlesPrueba : public ControlesExportacion {
public:
    void mostrarRutas(const QString& e, const QString& h) override
    {
        rutaExport = e;
        rutaHist = h;
    }
    QDate fechaProceso() const override { return fecha; }
    void agregarIncidencias(const QString& t) override { incidencias += t; }
    void fijarProgreso(int v) override { progreso << v; }
    void procesarEventos() override
    {
        // Counted before the hook runs, so the hook sees 1 on the first call. The hook is tested
        // first because calling an empty std::function throws.
        ++eventos;
        if (alProcesar)
            alProcesar(eventos);
    }

    QString rutaExport;
    QString rutaHist;
    QDate fecha{2026, 3, 16};
    QString incidencias;
    QList<int> progreso;
    int eventos = 0;
    std::function<void(int)> alProcesar;
};

/// A database of one company with its account, and the send's folders of
/// the test installation; rows are stored by the helpers below.
class EnvioTest : public VentanaTest {
protected:
    static inline const QString kCuenta = QStringLiteral("20950001991234567890");

    void SetUp() override
    {
        // The base goes first: the folder paths and the insert below already use its `carpeta`,
        // `gdbDatos` and `kIdOrdenante`.
        VentanaTest::SetUp();
        carpetaExport = carpeta.file(QStringLiteral("export"));
        carpetaHist = carpeta.file(QStringLiteral("historico"));
        sql("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, IBAN) VALUES (?, ?, ?)",
            {kCuenta, kIdOrdenante, QStringLiteral("ES12")});
    }

    static void sql(const char* s, const QVariantList& v = {}) { gdbDatos->ejecutar(QString::fromUtf8(s), v); }
    /// A lock another workstation holds is met soon: the connection opened
    /// again with a short wait, for this test alone.
    void esperaCorta() const
    {
        // Set before the reopening, since the new wait counts for the connection opened next. An
        // ASSERT that fails here leaves only this method, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        BaseDatos::fijarTiempoEspera(50);
        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    }
    static QVariant nulo() { return QVariant(); }

    static void remesa(qint64 id, const QString& desc, const QString& tipo, const QVariant& femision = QVariant(),
                       const QString& ref12 = QString(), const QString& ref16 = QString(),
                       const QString& empresa = kIdOrdenante)
    {
        sql("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, Referencia12, "
            "Referencia16, Importe) VALUES (?, ?, ?, '2026-03-01', ?, ?, ?, ?, 0)",
            {id, empresa, desc, femision, tipo, ref12, ref16});
    }
    static void cliente(const QString& id, const QString& nombre = QString(), const QString& ref = QString(),
                        const QString& tel = QString(), const QString& movil = QString(),
                        const QString& email = QString())
    {
        // An empty text is passed as an invalid QVariant, so a field left out is kept apart from
        // an empty string.
        const auto n = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        sql("INSERT INTO Clientes (IdCliente, Nombre, Referencia, Telefono, Movil, Email) VALUES (?, ?, ?, ?, ?, ?)",
            {id, n(nombre), n(ref), n(tel), n(movil), n(email)});
    }
    static void cuenta(qint64 id, const QString& cuenta, const QString& idCliente, const QString& iban = QString())
    {
        sql("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) VALUES (?, ?, ?, ?)",
            {id, cuenta, idCliente, iban.isEmpty() ? QVariant() : QVariant(iban)});
    }
    struct Talon {
        qint64 id = 0;
        qint64 remesa = 0;
        // A QVariant rather than a number, so that a test can leave the cheque without a client
        // account.
        QVariant cuenta{};
        QString numDoc{};
        QString chkDoc = QStringLiteral("1");
        QString codDoc = QStringLiteral("0200");
        QString ccDoc = QStringLiteral("1");
        qint64 centimos = 100;
        QVariant fecVto{};
        QString timbre{};
        int estado = 1;
    };
    static void talon(const Talon& t)
    {
        // The values follow the column list, not the order of the struct's fields; 'REFTAL' is
        // written in the statement and takes no placeholder, so `numDoc` comes right after
        // `centimos`.
        sql("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, IndCobroTimbre, Importe, "
            "RefTal, NumDoc, ChkDoc, Estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'REFTAL', ?, ?, ?)",
            {t.id, t.remesa, t.cuenta, t.codDoc, t.ccDoc, t.fecVto, t.timbre.isEmpty() ? QVariant() : QVariant(t.timbre),
             t.centimos, t.numDoc, t.chkDoc, t.estado});
    }
    static void referencia(qint64 talon, int pos, const QString& fact, const QString& concepto, qint64 centimos)
    {
        sql("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) VALUES (?, ?, ?, ?, ?)",
            {talon, pos, fact, concepto, centimos});
    }
    /// The pattern of the expected files: byte i is (7 i + 3) mod 256.
    static QByteArray imagen(int n)
    {
        // Bytes 0, 1 and 2 are 3, 10 and 17; byte 37 wraps round, 262 mod 256 = 6. As 7 and 256
        // share no factor, 256 bytes hold each value once, zero and line feed among them, which
        // shows up any handling of the image as text.
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char((i * 7 + 3) % 256);
        return b;
    }
    static void imagenTalon(qint64 talon, const QByteArray& anverso, const QVariant& tamano)
    {
        // The size is given apart from the bytes, so a test can store one that disagrees with
        // them. The reverse side is a fixed single zero byte.
        sql("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, SizeImgREV, NombreImg) "
            "VALUES (?, ?, ?, x'00', 1, 'img.TIF')",
            {talon, anverso, tamano});
    }

    /// One export as the window runs it: its totals, or the message of the
    /// failure it ended with.
    struct Intento {
        // Empty in two cases that `aviso` tells apart: a Failure leaves its description there,
        // while an export that returned no totals leaves it empty.
        std::optional<CExportImport::TotalesExportacion> totales;
        QString aviso;
    };
    template <typename... Argumentos>
    Intento intentarExportar(Argumentos&&... argumentos)
    {
        Intento intento;
        // Only a Failure becomes a message; another exception still reaches the test. After a
        // Failure `ficheroExport` and `ficheroHist` keep the values of the run before, because
        // `exportar` copies them only once the engine has returned.
        try {
            intento.totales = exportar(std::forward<Argumentos>(argumentos)...);
        } catch (const Failure& f) {
            intento.aviso = f.description();
        }
        return intento;
    }

    /// Runs one export of the company's account with a fresh engine.
    std::optional<CExportImport::TotalesExportacion> exportar(const QString& remesas, bool imagenes = false,
                                                              const QString& ruta = QString(), bool elegida = false,
                                                              qint32 esperados = 10)
    {
        Coleccion empresa;
        empresa.Add(gstrIdOrdenante, QStringLiteral("idordenante"));
        empresa.Add(cuentaEmpresa, QStringLiteral("idCuenta"));
        CExportImport motor(&controles);
        // Set anew on each run, so that nothing left in the member by an earlier export carries
        // over.
        cambiarNombre = elegida;
        auto r = motor.Exportacion_global(empresa, remesas, fecha, ruta, cambiarNombre, esperados, imagenes);
        // Copied out now because the engine ends with this call.
        ficheroExport = motor.strFicheroExport;
        ficheroHist = motor.strFicheroHistorico;
        return r;
    }

    static QByteArray leer(const QString& ruta)
    {
        QFile f(ruta);
        // A file that cannot be opened gives this text instead of no bytes, so it is not taken for
        // an empty file and shows in the failure of `mismosBytes`.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
    }
    static QByteArray golden(const QString& nombre)
    {
        return leer(sourcePath(QStringLiteral("tests/exchange/golden/") + nombre + QStringLiteral(".csb")));
    }
    /// Equal bytes; otherwise the first line that differs, both ways.
    static ::testing::AssertionResult mismosBytes(const QByteArray& actual, const QByteArray& esperado)
    {
        if (actual == esperado)
            return ::testing::AssertionSuccess();
        const QList<QByteArray> a = actual.split('\n');
        const QList<QByteArray> e = esperado.split('\n');
        for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
            // Past the end of the shorter list `value` gives an empty array, so the loop can run
            // to the longer one.
            const QByteArray la = a.value(i);
            const QByteArray le = e.value(i);
            if (la != le)
                return ::testing::AssertionFailure() << "line " << i + 1 << " of " << e.size() << "\n got:      ["
                                                     << la.toStdString() << "]\n expected: [" << le.toStdString() << "]";
        }
        // Reached when only empty lines at the end differ: "A" and "A\n" agree line by line, and
        // only their sizes, 1 and 2, tell them apart.
        return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << esperado.size();
    }
    /// The entries of a folder, hidden ones included.
    static QStringList entradas(const QString& carpeta)
    {
        return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static qint64 contar(const char* s)
    {
        return gdbDatos->consulta(QString::fromUtf8(s)).value(0).toLongLong();
    }
    /// No file in either folder, nothing sent and nothing in progress.
    void vaciarEnvios() const
    {
        // `entradas` lists hidden files too, so temporaries left by a stopped export also go. The
        // remittances and cheques stay, ready to be exported again in the same test.
        for (const QString& c : {carpetaExport, carpetaHist})
            for (const QString& n : entradas(c))
                QFile::remove(QDir(c).filePath(n));
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        // The journal table may not exist yet, and a DELETE on a missing table is an SQL error.
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            sql("DELETE FROM EnviosEnCurso");
    }

    ControlesPrueba controles;
    // The date handed to the engine as text; `controles.fecha` holds the same day separately, so a
    // test that moves one must move the other.
    QString fecha = QStringLiteral("16/03/2026");
    // The same digits as `kCuenta`, here with dashes.
    QString cuentaEmpresa = QStringLiteral("2095-0001-99-1234567890");
    bool cambiarNombre = false;
    QString ficheroExport;
    QString ficheroHist;
    QString carpetaExport;
    QString carpetaHist;
};

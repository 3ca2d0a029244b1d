// A send file written by the export and read back by the import gives back
// what the format carries. The differences the import makes on purpose are
// listed where they are checked.

#include "DigitosControl.h"
#include "ImportacionFixture.h"

namespace {

// Fills the database with one remittance of two documents, exports it, empties the tables, imports
// the exported bytes into a new remittance and compares the rows with those from before.
// cuentaValida() builds accounts with right control digits so that the checks have nothing to
// report. documentos() and filas() read rows as plain values, so the same query serves before and
// after. The order matters: the bytes and all the expected rows must be in memory before the
// tables are emptied.
class ImportacionIdaVuelta : public ImportacionTest {
protected:
    static QString cuentaValida(const QString& entidadOficina, const QString& numero)
    {
        // Eight digits of bank and branch, the control digits worked out from both parts, and ten
        // digits of number: an account of 20 digits.
        return entidadOficina + Globals::strDigitosControl(entidadOficina, numero) + numero;
    }

    struct Documento {
        QString cuenta, numDoc, chkDoc, codDoc, ccDoc, fecVto, timbre, refTal;
        qint64 importe;
        int estado;
        // The default comparison covers all the members, so a column added to the struct and the
        // query is checked without more code.
        bool operator==(const Documento&) const = default;
    };
    static QList<Documento> documentos()
    {
        QList<Documento> r;
        // Ids of documents and remittances are left out, as the import gives new ones. Sorting by
        // number puts 0001234 first and 7654321 second, which the expected list relies on by
        // index; the fixture's own remittance 1 is excluded.
        Recordset rs = gdbDatos->consulta(QStringLiteral(
            "SELECT CC.Cuenta, T.NumDoc, T.ChkDoc, T.CodDoc, T.CCDoc, T.FecVto, T.IndCobroTimbre, T.RefTal, T.Importe, "
            "T.Estado FROM Talones T JOIN Cuentas_Cliente CC ON CC.IdCuentaCliente = T.IdCuentaCliente "
            "WHERE T.IdRemesa <> 1 ORDER BY T.NumDoc"));
        for (; !rs.Eof(); rs.MoveNext())
            r << Documento{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(),
                           rs.value(3).toString(), rs.value(4).toString(), rs.value(5).toString(),
                           rs.value(6).toString(), rs.value(7).toString(), rs.value(8).toLongLong(),
                           rs.value(9).toInt()};
        return r;
    }
    static QStringList filas(const char* sql)
    {
        QStringList r;
        Recordset rs = gdbDatos->consulta(QString::fromUtf8(sql));
        for (; !rs.Eof(); rs.MoveNext()) {
            // Values are compared as text, so a null and an empty string count as the same here.
            QStringList c;
            for (int i = 0; i < rs.FieldCount(); ++i)
                c << rs.value(i).toString();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
};

TEST_F(ImportacionIdaVuelta, WhatTheExportWritesTheImportGivesBack)
{
    const QString empresa = QStringLiteral("B12345674");
    const QString cuentaEmp = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    // The company goes in first, since its account and its user's permission name it.
    sql("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES (?, 'EMPRESA VALIDA')", {empresa});
    sql("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, IBAN) VALUES (?, ?, ?)",
        {cuentaEmp, empresa, Globals::strDigitosIBAN(cuentaEmp)});
    sql("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES (?, ?)", {empresa, kIdUsuario});
    gstrIdOrdenante = empresa;
    cuentaEmpresa = cuentaEmp;

    // Both customer accounts belong to bank 9163, because a ZVT remittance refuses accounts of
    // another bank.
    const QString c1 = cuentaValida(QStringLiteral("91630001"), QStringLiteral("1230000001"));
    const QString c2 = cuentaValida(QStringLiteral("91630002"), QStringLiteral("1230000002"));
    // The accented name makes the trip depend on the code page being written and read alike. The
    // second customer has no name, phones or address, so blank fields are tried as well.
    cliente(QStringLiteral("12345678Z"), QStringLiteral("Ana Pérez"), QStringLiteral("REFCLI1"),
            QStringLiteral("912345678"), QStringLiteral("600111222"), QStringLiteral("ana@example.com"));
    cuenta(1, c1, QStringLiteral("12345678Z"), Globals::strDigitosIBAN(c1));
    cliente(QStringLiteral("cliente2"), QString(), QStringLiteral("REF2"));
    cuenta(2, c2, QStringLiteral("cliente2"), Globals::strDigitosIBAN(c2));
    remesa(10, QStringLiteral("ORIGINAL"), QStringLiteral("ZVT"), QStringLiteral("2026-03-16"), QStringLiteral("R12"),
           QStringLiteral("R16"), empresa);
    // Gives the check digit of the code and that of code plus number, in that order, as the
    // structured bindings below take them.
    const auto doc = [](const QString& codigo, const QString& numero) {
        return std::pair{Globals::strDigitoControlEntidad(codigo), Globals::strDigitoControlDocumento(codigo + numero)};
    };
    const auto [cc1, dc1] = doc(QStringLiteral("9012"), QStringLiteral("0001234"));
    talon({.id = 1001, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("0001234"), .chkDoc = dc1,
           .codDoc = QStringLiteral("9012"), .ccDoc = cc1, .centimos = 123456, .fecVto = QStringLiteral("2026-03-10"),
           .timbre = QStringLiteral("N")});
    // Two lines, one of them negative, so that both the order of the positions and the sign of an
    // amount must survive.
    referencia(1001, 1, QStringLiteral("F-1"), QStringLiteral("Uno"), 10000);
    referencia(1001, 2, QStringLiteral("F-2"), QStringLiteral("Dos"), -2050);
    imagenTalon(1001, imagen(200), 200);
    const auto [cc2, dc2] = doc(QStringLiteral("8230"), QStringLiteral("7654321"));
    // One cent under the 30000.00 limit of ZVT. With the first document the remittance adds up to
    // 123456 + 2999999 = 3123455, the sum expected at the end.
    talon({.id = 1002, .remesa = 10, .cuenta = 2, .numDoc = QStringLiteral("7654321"), .chkDoc = dc2,
           .codDoc = QStringLiteral("8230"), .ccDoc = cc2, .centimos = 2999999, .fecVto = QStringLiteral("2026-03-16"),
           .timbre = QStringLiteral("S")});

    // Everything below needs the exported file, so a failed export ends the test here.
    ASSERT_TRUE(exportar(QStringLiteral("10~"), true).has_value());
    const QByteArray envio = leer(ficheroExport);
    const QList<Documento> antes = documentos();
    const QStringList clientesAntes = filas("SELECT IdCliente, Nombre, Telefono, Movil, Email FROM Clientes ORDER BY 1");
    const QStringList cuentasAntes = filas("SELECT Cuenta, IdCliente, IBAN FROM Cuentas_Cliente ORDER BY 1");
    const QStringList referenciasAntes = filas("SELECT T.NumDoc, M.Posicion, M.NumFact, M.Concepto, M.Importe "
                                               "FROM Multireferencia M JOIN Talones T ON T.IdTalon = M.IdTalon ORDER BY 1, 2");
    // Rows that point to others go first: reference lines and images before documents, accounts
    // before customers.
    for (const char* tabla : {"Multireferencia", "Imagenes_Talones", "Talones", "Remesas_Historico", "Historicos",
                              "Cuentas_Cliente", "Clientes"})
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
    // Only this remittance goes; the fixture's remittance 1 and the company stay.
    sql("DELETE FROM Remesas WHERE IdRemesa = 10");

    importarBytes(envio, QStringLiteral("ZVT"), QStringLiteral("DEVUELTA"));
    // The whole box is compared, so even a finding on a single record fails the test.
    EXPECT_EQ(ventana.texto, QString()) << ventana.texto.toStdString();

    // The documents come back whole; the document's own reference column
    // now holds the customer's reference that record 20 carries.
    QList<Documento> esperados = antes;
    esperados[0].refTal = QStringLiteral("REFCLI1");
    esperados[1].refTal = QStringLiteral("REF2");
    EXPECT_EQ(documentos(), esperados);
    // Customers and accounts; the customer's own reference is not carried
    // back into Clientes (it came back as the documents' reference).
    EXPECT_EQ(filas("SELECT IdCliente, Nombre, Telefono, Movil, Email FROM Clientes ORDER BY 1"), clientesAntes);
    EXPECT_EQ(filas("SELECT Cuenta, IdCliente, IBAN FROM Cuentas_Cliente ORDER BY 1"), cuentasAntes);
    // Reference lines: the records 30 replace the line made from the
    // reference; a document without records 30 keeps that line.
    QStringList referenciasEsperadas = referenciasAntes;
    // Added at the end because the query sorts by number and 7654321 comes after the lines of
    // 0001234.
    referenciasEsperadas << QStringLiteral("7654321|1|REF2||0");
    EXPECT_EQ(filas("SELECT T.NumDoc, M.Posicion, M.NumFact, M.Concepto, M.Importe "
                    "FROM Multireferencia M JOIN Talones T ON T.IdTalon = M.IdTalon ORDER BY 1, 2"),
              referenciasEsperadas);
    // The remittance: the chosen name and type, today's dates, the header's
    // references, the documents' sum. Images do not travel back.
    EXPECT_EQ(filas("SELECT Descripcion, IdTipo, FAlta, FEmision, Referencia12, Referencia16, Importe, IdOrdenante "
                    "FROM Remesas WHERE IdTipo <> 'SR'"),
              QStringList({QStringLiteral("DEVUELTA|ZVT|2026-03-16|2026-03-16|R12|R16|3123455|B12345674")}));
    // The first document had an image before the export, so zero shows that the import leaves
    // images out and not that there were none.
    EXPECT_EQ(uno("SELECT count(*) FROM Imagenes_Talones"), 0);
    EXPECT_EQ(motor->lngTalonesImp, 2);
    EXPECT_EQ(motor->lngTalonesErroneas, 0);
    EXPECT_EQ(motor->lngClientesImp, 2);
    EXPECT_EQ(motor->lngOrdenanteImp, 1);
}

} // namespace

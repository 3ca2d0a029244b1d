// The remittance, company, customer and reference-line records of an
// import, the incidence texts, the import log and the error file.

#include "DigitosControl.h"
#include "ImportacionFixture.h"

namespace {

// Builds an import file from fixed-column records, runs it through the fixture's importar and
// reads back what it left in the database and among the window's lines. A header from cabecera
// goes first, then documents from detalle, each followed by its own customer record or reference
// lines. Columns passed to registro count from 1: the amount at 64 is the text that
// IncidenceTextsAndTheirLogRuns overwrites at index 63. Accounts come from cuentaValida, so a
// record is wrong only where a test makes it so.
class ImportacionRegistros : public ImportacionTest {
protected:
    // Joins the 8 digits of entity and office, the 2 check digits computed from both arguments and
    // the 10 digits of the number into the 20 that cabecera and detalle cut up again.
    static QString cuentaValida(const QString& entidadOficina, const QString& numero)
    {
        return entidadOficina + Globals::strDigitosControl(entidadOficina, numero) + numero;
    }
    /// A header of the company `id` with the account `cuenta` (20 digits).
    static QString cabecera(const QString& id, const QString& cuenta, const QString& iban = QString())
    {
        // The record holds the check digits after the account number, while the 20-digit string
        // has them in the middle: digits 0-3 go to column 46, 4-7 to 50, 10-19 to 54 and only then
        // 8-9 to 64.
        return registro("10", {{5, id}, {27, QStringLiteral("ZVT")}, {30, QStringLiteral("160326")},
                               {36, QStringLiteral("160326")}, {42, iban}, {46, cuenta.mid(0, 4)},
                               {50, cuenta.mid(4, 4)}, {54, cuenta.mid(10, 10)}, {64, cuenta.mid(8, 2)},
                               {66, QStringLiteral("REF-12")}});
    }
    // The amount is fixed at 10000, and the remittance total checked after two imports rests on
    // it. Calls that leave `numero` out make documents with the same number, so a test that needs
    // several distinct ones passes it.
    static QString detalle(const QString& cliente, const QString& cuenta, const QString& referencia = QString(),
                           const QString& numero = QStringLiteral("0001234"))
    {
        const QString codigo = QStringLiteral("9012");
        // Two check digits are computed here: one over code and number together, 90120001234 by
        // default, the other over the code alone. A test may thus change `numero` and still get a
        // record whose digits agree.
        return registro("20", {{15, cliente}, {27, numero}, {34, Globals::strDigitoControlDocumento(codigo + numero)},
                               {39, cuenta.mid(0, 4)}, {43, cuenta.mid(4, 4)}, {47, cuenta.mid(10, 10)},
                               {57, cuenta.mid(8, 2)}, {59, codigo}, {63, Globals::strDigitoControlEntidad(codigo)},
                               {64, QStringLiteral("0000000010000")}, {77, QStringLiteral("160326")},
                               {83, QStringLiteral("N")}, {84, referencia}});
    }
    // The sign stands in a column of its own before 13 unsigned digits: "-" with 0000000012345 is
    // stored as -12345.
    static QString referenciaLinea(const QString& factura, const QString& signo, const QString& centimos)
    {
        return registro("30", {{27, factura}, {39, QStringLiteral("Concepto")}, {89, signo}, {90, centimos}});
    }
    /// The check lines; those of the company too when `ordenante`.
    QStringList errores(bool ordenante = false) const
    {
        QStringList r;
        // The start of a line tells its kind: "Error en el " covers companies and documents,
        // "Error en la " the reference lines. Company lines are dropped by default, so tests on
        // documents can compare the whole list whatever the header gave rise to.
        for (const QString& l : lineas())
            if ((l.startsWith(QLatin1String("Error en el ")) || l.startsWith(QLatin1String("Error en la ")))
                && (ordenante || !l.startsWith(QLatin1String("Error en el ordenante"))))
                r << l;
        return r;
    }

    // Passes the customer account check: in CustomerChecks the first document carries it and is
    // told only for its customer, not for its account.
    const QString cliente1 = cuentaValida(QStringLiteral("91630001"), QStringLiteral("1230000001"));
};

// Runs the same file twice with the clock moved on a day, then reads from the one row what the
// second run kept, replaced and added to.
TEST_F(ImportacionRegistros, ASecondImportIntoTheSameNameUpdatesItsRemittance)
{
    const QString c = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    importar({cabecera(kIdOrdenante, c), detalle(QStringLiteral("CLI"), cliente1)});
    // Neither run takes place on this date, so a creation date written again by the second import
    // would show.
    sql("UPDATE Remesas SET FAlta = '2026-01-01' WHERE Descripcion = 'IMPORTADA'");
    // Both headers carry 160326, so an issue date of 17 March can only come from the clock.
    setNow(QDateTime(QDate(2026, 3, 17), QTime(9, 0)));
    // Adds another 10000 to the first 10000, hence the 20000 below, although the document repeats
    // the one already stored.
    importar({cabecera(kIdOrdenante, c), detalle(QStringLiteral("CLI"), cliente1)});
    EXPECT_EQ(uno("SELECT count(*) FROM Remesas WHERE Descripcion = 'IMPORTADA'"), 1);
    // Its amount grows by the documents; its creation date stays.
    EXPECT_EQ(texto("SELECT FAlta || '|' || FEmision || '|' || Importe || '|' || Referencia12 FROM Remesas "
                    "WHERE Descripcion = 'IMPORTADA'"),
              QStringLiteral("2026-01-01|2026-03-17|20000|REF-12"));
}

// Remittances are matched by name and company together. Number 20 bears the name the import uses
// but belongs to OTRA, so the import has to open one of its own and put its document there.
TEST_F(ImportacionRegistros, ARemittanceOfTheSameNameOfAnotherCompanyIsLeftAlone)
{
    sql("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('OTRA', 'Otra')");
    remesa(20, QStringLiteral("IMPORTADA"), QStringLiteral("ZVT"), QStringLiteral("2026-01-01"), QStringLiteral("SUYA"),
           QString(), QStringLiteral("OTRA"));
    const QString c = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    importar({cabecera(kIdOrdenante, c), detalle(QStringLiteral("CLI"), cliente1)});
    EXPECT_EQ(texto("SELECT FEmision || '|' || Referencia12 || '|' || Importe FROM Remesas WHERE IdRemesa = 20"),
              QStringLiteral("2026-01-01|SUYA|0"));
    EXPECT_EQ(uno("SELECT count(*) FROM Remesas WHERE Descripcion = 'IMPORTADA' AND IdOrdenante = ?", {kIdOrdenante}), 1);
    EXPECT_EQ(uno("SELECT count(*) FROM Talones WHERE IdRemesa = 20"), 0);
}

// Each case imports a header with one flaw, then checks the first company line, that the document
// still came in and whether the account was stored. Four flaws keep the account out; a wrong IBAN
// prefix is told, corrected and stored.
TEST_F(ImportacionRegistros, CompanyChecks)
{
    const QString buena = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    QString mala = buena;
    // Moves the first check digit on by one, 9 going round to 0, so the account keeps its 20
    // digits and differs from the good one only there.
    mala[8] = mala[8] == QLatin1Char('9') ? QLatin1Char('0') : QChar(mala[8].unicode() + 1);
    // The check digits are right here, so the refusal can only come from the rule on own-bank
    // prefixes.
    const QString propiaFuera = cuentaValida(QStringLiteral("91630001"), QStringLiteral("9990000001"));
    struct Caso {
        const char* nombre;
        QString id;
        QString cuenta;
        QString iban;
        QString error;
    };
    const QList<Caso> casos = {
        {"a wrong check digit", QStringLiteral("B12345674"), mala, QString(), QStringLiteral("Cuenta Incorrecta")},
        {"an own-bank account outside the prefixes", QStringLiteral("B12345674"), propiaFuera, QString(),
         QStringLiteral("Cuenta Incorrecta")},
        {"no id", QString(), buena, QString(), QStringLiteral("Falta el Idordenante ")},
        {"an id that is no tax id", QStringLiteral("B01"), buena, QString(),
         QStringLiteral("La Clave del ordenante debe ser un NIF/CIF")},
        {"a wrong IBAN prefix is put right", QStringLiteral("b1234-5674"), buena, QStringLiteral("ES00"),
         QStringLiteral("El código IBAN de la cuenta de la empresa es incorrecto")},
    };
    // The run's company is the file's, so its data may change.
    sql("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B12345674', 'VALIDA')");
    // Must equal the header's id once that is normalised: "b1234-5674" becomes B12345674. With
    // another company in the session the header would meet the refusal of the next test instead.
    gstrIdOrdenante = QStringLiteral("B12345674");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case has to start without the rows of the one before. Three cases share the account
        // `buena`, and the document count of 1 would grow from case to case.
        TransaccionBD caso;
        ventana.texto.clear();
        importar({cabecera(c.id, c.cuenta, c.iban), detalle(QStringLiteral("CLI"), cliente1)});
        // Fatal, because first() below needs a list that is not empty.
        ASSERT_FALSE(errores(true).isEmpty()) << ventana.texto.toStdString();
        // A company that passes is numbered before it is counted.
        const bool guardada = c.error.startsWith(QStringLiteral("El código IBAN"));
        EXPECT_EQ(errores(true).first(),
                  QStringLiteral("Error en el ordenante nº %1 - ").arg(guardada ? 0 : 1) + c.error);
        // The documents are imported whatever the company's fate.
        EXPECT_EQ(uno("SELECT count(*) FROM Talones"), 1);
        EXPECT_EQ(uno("SELECT count(*) FROM cuentas_ordenantes WHERE IdCuenta = ?", {c.cuenta}), guardada ? 1 : 0);
        if (guardada) {
            // Without dashes, upper-cased, with the computed IBAN prefix.
            EXPECT_EQ(texto("SELECT IdOrdenante || '|' || IBAN FROM cuentas_ordenantes WHERE IdCuenta = ?", {c.cuenta}),
                      QStringLiteral("B12345674|") + Globals::strDigitosIBAN(buena));
        }
        caso.rollback();
    }
}

// The session keeps the fixture's company while the header names B12345674. The first import warns
// and writes neither company nor account, yet takes the document. The second has the same records,
// so only the user's rights can explain that the account is now stored.
TEST_F(ImportacionRegistros, AnotherCompanysHeaderChangesNothingUnlessTheUserMayAdminister)
{
    const QString c = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    importar({cabecera(QStringLiteral("B12345674"), c), detalle(QStringLiteral("CLI"), cliente1)});
    EXPECT_EQ(errores(true).first(), QStringLiteral("Error en el ordenante nº 1 - La empresa del fichero no es la de la "
                                                "sesión: no se modifican sus datos ni sus cuentas"));
    EXPECT_EQ(uno("SELECT count(*) FROM Ordenantes WHERE Idordenante = 'B12345674'"), 0);
    EXPECT_EQ(uno("SELECT count(*) FROM cuentas_ordenantes WHERE IdCuenta = ?", {c}), 0);
    EXPECT_EQ(uno("SELECT count(*) FROM Talones"), 1);

    // Changed in the table between two imports of one session; the second import works with the
    // new rights without another logon.
    sql("UPDATE Usuarios SET Permisos = '1111' WHERE IdUsuario = ?", {kIdUsuario});
    ventana.texto.clear();
    importar({cabecera(QStringLiteral("B12345674"), c), detalle(QStringLiteral("CLI"), cliente1)});
    // Filtered to the company, since the document imported a second time may bring lines of its
    // own.
    EXPECT_EQ(errores(true).filter(QStringLiteral("ordenante")), QStringList());
    EXPECT_EQ(uno("SELECT count(*) FROM cuentas_ordenantes WHERE IdCuenta = ?", {c}), 1);
}

// One document has no customer key, the other a valid key but a wrong account, telephone and
// e-mail. Bad customer data costs the link or the single field, while both documents are imported.
TEST_F(ImportacionRegistros, CustomerChecks)
{
    const QString c = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    QString mala = cliente1;
    mala[8] = mala[8] == QLatin1Char('9') ? QLatin1Char('0') : QChar(mala[8].unicode() + 1);
    // The key 1234-5678-z is a valid NIF once normalised: 12345678 divided by 23 leaves 14, which
    // stands for the letter Z. The record 25 belongs to the document before it, so its telephone
    // and e-mail are told under number 2.
    importar({cabecera(kIdOrdenante, c), detalle(QString(), cliente1), detalle(QStringLiteral("1234-5678-z"), mala),
              registro("25", {{27, QStringLiteral("Nombre")}, {62, QStringLiteral("91A")}, {80, QStringLiteral("sinarroba")}})});
    // The whole list is compared, so the order counts too: for document 2 the account comes first,
    // then e-mail, telephone and last the customer data as a whole.
    EXPECT_EQ(errores(),
              QStringList({QStringLiteral("Error en el documento nº 1 -  Clave de Cliente incorrecta "),
                           QStringLiteral("Error en el documento nº 1 - Datos de Cliente erroneos, no se asociará el "
                                          "documento a ningún cliente"),
                           QStringLiteral("Error en el documento nº 2 - Cuenta de Cliente erronea, no se asociará el "
                                          "documento a ninguna cuenta"),
                           QStringLiteral("Error en el documento nº 2 -  Email del Cliente incorrecto, no se actualizará "
                                          "este campo "),
                           QStringLiteral("Error en el documento nº 2 -  Telefono del Cliente incorrecto, no se "
                                          "actualizará este campo "),
                           QStringLiteral("Error en el documento nº 2 - Datos de Cliente erroneos, no se asociará el "
                                          "documento a ningún cliente")}))
        << ventana.texto.toStdString();
    // The dashes go, the valid NIF is upper-cased; saved without account.
    EXPECT_EQ(texto("SELECT IdCliente || '|' || Nombre || '|' || ifnull(Telefono, '-') || '|' || ifnull(Email, '-') "
                    "FROM Clientes"),
              QStringLiteral("12345678Z|Nombre|-|-"));
    EXPECT_EQ(uno("SELECT count(*) FROM Cuentas_Cliente"), 0);
    // Document 2 counts as a customer error although its customer was saved, hence 2 and not 1.
    EXPECT_EQ(motor->lngClientesErroneos, 2);
    EXPECT_EQ(motor->lngTalonesImp, 2);
}

// Of the three records 30 the first is right, the second has an unknown sign and is kept as
// positive, and the third has no invoice number and is dropped. The numbers in the messages count
// these records within their document, the dropped one included.
TEST_F(ImportacionRegistros, ReferenceLines)
{
    const QString c = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    importar({cabecera(kIdOrdenante, c), detalle(QStringLiteral("CLI"), cliente1, QStringLiteral("FAC7")),
              referenciaLinea(QStringLiteral("A1"), QStringLiteral("-"), QStringLiteral("0000000012345")),
              referenciaLinea(QStringLiteral("A2"), QStringLiteral("x"), QStringLiteral("0000000000500")),
              referenciaLinea(QString(), QStringLiteral("+"), QStringLiteral("0000000000001"))});
    EXPECT_EQ(errores(),
              QStringList({QStringLiteral("Error en la referencia nº 2 del Talon nº 1 - El signo del importe no es valido, "
                                          "se tomará el importe como positivo"),
                           QStringLiteral("Error en la referencia nº 3 del Talon nº 1 - El Numero de factura de la "
                                          "referencia es incorrecto")}));
    // The records 30 replace the line made from the reference FAC7.
    QStringList filas;
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Posicion, NumFact, Importe FROM Multireferencia ORDER BY Posicion"));
    for (; !rs.Eof(); rs.MoveNext())
        filas << rs.value(0).toString() + QLatin1Char('|') + rs.value(1).toString() + QLatin1Char('|') + rs.value(2).toString();
    EXPECT_EQ(filas, QStringList({"1|A1|-12345", "2|A2|500"}));
}

TEST_F(ImportacionRegistros, IncidenceTextsAndTheirLogRuns)
{
    CExportImport m(&ventana);
    m.Rellena_strErrores(0);
    // The codes 0 and 34 add no text and leave strErrores empty.
    m.Rellena_strErrores(34);
    EXPECT_EQ(m.strErrores, QString());
    // Texts are appended in the order of the calls, not of the codes, each led by "~".
    m.Rellena_strErrores(20);
    m.Rellena_strErrores(7);
    EXPECT_EQ(m.strErrores, QStringLiteral("~El importe del talon debe ser mayor que 30.000 para el tipo de remesa elegido"
                                           "~Falta el Importe del Documento"));

    // Two imports with incidences on one day: runs 1 and 2, each from 0.
    const QString c = cuentaValida(QStringLiteral("20950001"), QStringLiteral("1234567890"));
    QString sinImporte = detalle(QStringLiteral("CLI"), cliente1);
    // Index 63 is column 64, where detalle puts the 13 digits of the amount. With zeros there the
    // document gets an incidence but is stored all the same, as the ids in the log show.
    sinImporte.replace(63, 13, QString(13, QLatin1Char('0')));
    QString otroSinImporte = detalle(QStringLiteral("CLI"), cliente1, QString(), QStringLiteral("0002222"));
    otroSinImporte.replace(63, 13, QString(13, QLatin1Char('0')));
    // Each document is inactive, so no later one is its duplicate.
    for (int vez = 0; vez < 2; ++vez) {
        // The good document in the middle shows what Posicion counts: of the ids t, t + 1 and t +
        // 2 only the first and the third are logged, at positions 0 and 1.
        importar({cabecera(kIdOrdenante, c), sinImporte, detalle(QStringLiteral("CLI"), cliente1, QString(),
                                                                  QStringLiteral("0003333")),
                  otroSinImporte});
        sql("UPDATE Talones SET Estado = 2");
    }
    QStringList filas;
    Recordset rs = gdbDatos->consulta(QStringLiteral(
        "SELECT FechaImportacion, Orden, Posicion, IdTalon FROM LogImportaciones ORDER BY Orden, Posicion"));
    for (; !rs.Eof(); rs.MoveNext())
        filas << QStringList{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toString()}
                     .join(QLatin1Char('|'));
    // The expected rows need ids handed out in file order and without gaps. At three documents a
    // run, the second run starts at t + 3 and its last document is t + 5.
    const qint64 t = uno("SELECT min(IdTalon) FROM Talones");
    const auto fila = [&](int orden, int pos, qint64 talon) {
        return QStringLiteral("2026-03-16|%1|%2|%3").arg(orden).arg(pos).arg(talon);
    };
    EXPECT_EQ(filas, QStringList({fila(1, 0, t), fila(1, 1, t + 2), fila(2, 0, t + 3), fila(2, 1, t + 5)}));

    // A run without incidences draws no run number.
    CExportImport& sin = importar({cabecera(kIdOrdenante, c), detalle(QStringLiteral("CLI"), cliente1, QString(),
                                                                       QStringLiteral("0004444"))});
    EXPECT_EQ(sin.lngOrden, 0);
}

// Only the ending after the last dot of the file's own name is replaced: the dot in /datos.2009 is
// left alone, remesa.tar.csb keeps its .tar, and a name without ending just gets .err.
TEST_F(ImportacionRegistros, TheErrorFileSitsBesideTheImportedFileWithItsExtensionReplaced)
{
    const std::pair<const char*, const char*> casos[] = {
        {"/envios/remesa.csb", "/envios/remesa.err"},
        {"/datos.2009/remesa.csb", "/datos.2009/remesa.err"},
        {"/envios/remesa", "/envios/remesa.err"},
        {"/envios/remesa.tar.csb", "/envios/remesa.tar.err"},
    };
    for (const auto& [fichero, log] : casos)
        EXPECT_EQ(CExportImport::nombreFicheroLog(QString::fromLatin1(fichero)), QString::fromLatin1(log));

    CExportImport m(&ventana);
    ventana.texto = QStringLiteral("** COMENZANDO **\r\nÑ");
    const QString ruta = carpeta.file(QStringLiteral("entrada.err"));
    // The window's text is written as it stands plus a closing line break. Ñ must come out as the
    // single byte d1, where UTF-8 would give the two bytes c3 91.
    m.RellenaFicheroLog(ruta);
    EXPECT_EQ(leer(ruta), QByteArray("** COMENZANDO **\r\n\xd1\r\n"));
}

} // namespace

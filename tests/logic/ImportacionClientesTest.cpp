// The customer-file import: what each line length gives, the account
// checks, line ends, the generic customer's accounts, the closing line and
// the all-or-nothing run.
#include "LogicaFixture.h"

#include "CClientesCtrl.h"
#include "CodePage.h"
#include "DigitosControl.h"

namespace {

/// A valid 20-digit account for entity+office and the 10-digit number.
QString cuenta(const QString& entidadOficina, const QString& numero)
{
    // The result is 20 digits: 8 of entity and office, 2 check digits, 10 of number. Tests cut it
    // at those places, so left(8) is entity plus office and mid(10) is the number.
    return entidadOficina + Globals::strDigitosControl(entidadOficina, numero) + numero;
}

// Built during static initialisation, before main, so the check-digit function it calls must not
// need globals that another source file sets up at run time.
const QString kCuenta = cuenta(QStringLiteral("21000418"), QStringLiteral("0200051332"));
// A second valid account with another entity, so a test with two accounts can tell which row came
// from which line.
const QString kOtraCuenta = cuenta(QStringLiteral("91630001"), QStringLiteral("0123456789"));

/// A line: code in 1-8, name from 11 (40 wide when an account follows), then the account.
QByteArray linea(const QString& codigo, const QString& nombre, const QString& cuentaTexto = QString())
{
    // Eight characters of code plus two blanks put the name at position 11. leftJustified does not
    // cut here, so a code over 8 characters would shift all that follows.
    QString l = codigo.leftJustified(8, QLatin1Char(' ')) + QStringLiteral("  ");
    // isNull, not isEmpty, makes the choice: with the account left out the line ends with the
    // name, unpadded, while an account text that is given, even an empty one, pads the name to 40
    // so that the account starts at position 51.
    l += cuentaTexto.isNull() ? nombre : nombre.leftJustified(40, QLatin1Char(' ')) + cuentaTexto;
    // Windows-1252 keeps one byte per character, so a position counted in characters here is the
    // same position in the file's bytes.
    return CodePage::aWindows1252(l);
}

// The line break in front belongs to the message, so it is expected even when no incidence was
// told before it.
const QString kExito = QStringLiteral("\r\nImportación realizada con éxito.");
const QString kNinguno = QStringLiteral("\r\nNo se Importó ningún cliente.");

/// The closing line of a run with incidences.
QString conIncidencias(int importadas, int lineas, int clientes)
{
    // Each arg() fills the lowest marker left, so the order of the calls is the order of the
    // numbers: conIncidencias(1, 2, 2) reads "1 de 2 líneas importadas" and 2 customers.
    return QStringLiteral("\r\nImportación realizada con incidencias: %1 de %2 líneas importadas, "
                          "clientes guardados o modificados: %3.")
        .arg(importadas)
        .arg(lineas)
        .arg(clientes);
}

} // namespace

// Each test writes a real file, runs the import on it and then checks three things against each
// other: the text told through the callback, the counts returned and the rows in the database. The
// text is gathered in one member, so a test reads it after its run and before the next one.
class ImportacionClientes : public LogicaFixture {
protected:
    // The file name is the same at each call, so a loop over cases replaces the file of the case
    // before.
    CClientesCtrl::ResultadoImportacion importar(const QByteArray& contenido)
    {
        return importarRuta(carpeta.write(QStringLiteral("PROVEEDO.dat"), contenido));
    }
    // Takes a path as it is, so a test can also pass one that does not exist or that is a folder.
    CClientesCtrl::ResultadoImportacion importarRuta(const QString& fichero)
    {
        // Without this the text of an earlier run in the same test would stay in front of the new
        // one.
        texto.clear();
        // The pieces are joined with nothing between them, so the expected texts must carry their
        // own line breaks.
        return CClientesCtrl().Importacion(fichero, [this](const QString& t) { texto += t; });
    }
    static QString nombre(const QString& codigo)
    {
        // Two markers keep two results apart: "<null>" is a customer whose name is NULL,
        // "<ninguno>" is a code with no row, for which the query gives an invalid value.
        const QVariant v = valor(QStringLiteral("SELECT coalesce(Nombre, '<null>') FROM Clientes WHERE IdCliente = ?"), {codigo});
        return v.isValid() ? v.toString() : QStringLiteral("<ninguno>");
    }
    static QStringList cuentas(const QString& codigo)
    {
        // The order by row id makes the list comparable as a whole; rows 7 and 8 must come back in
        // that order in the generic customer's test.
        return leer(gdbDatos->consulta(
            QStringLiteral("SELECT Cuenta FROM Cuentas_Cliente WHERE IdCliente = ? ORDER BY IdCuentaCliente"), {codigo}));
    }
    // Text told by the last run. Tests that call Importacion themselves, to catch its failure,
    // must clear it first.
    QString texto;
};

// One line of each length and kind: its incidence line, what is stored and
// whether it counts as imported (the closing line tells).
TEST_F(ImportacionClientes, EachLineLengthAndAccountCheckGivesItsIncidenceAndStore)
{
    // Each case is a file of one line, so the number in the message is fixed at 1.
    const QString e = QStringLiteral("Error en línea 1: ");
    // A warning differs from an error in the count too: a line with a warning is imported, a line
    // with an error is not, though its customer may be stored.
    const QString a = QStringLiteral("Aviso en línea 1: ");
    struct Caso {
        const char* nombreCaso;
        QByteArray linea;
        QString incidencia;
        QString nombreGuardado; ///< "<ninguno>": no customer
        QStringList cuentasGuardadas;
        bool importada;
    };
    // The name has 19 characters and 21 blanks follow. The cases expect it stored as 19
    // characters, which shows that the import drops the padding.
    const QString nombre40 = QStringLiteral("Ñandú Ópticas, S.L.").leftJustified(40, QLatin1Char(' '));
    // The lengths are the edges of the record: up to 7 the code fails, 8 to 10 the name, 11 to 50
    // give a customer without account, 51 to 69 a broken account, and from 70 the account is whole
    // and the rest is ignored. The 19 digits with a blank after them get the general message, not
    // the one for non-numeric characters. All zeros needs its own refusal, because 00 are the
    // right check digits for zeros.
    const Caso casos[] = {
        {"7 characters", "C000001", e + QStringLiteral("El código del cliente es incorrecto.\r\n"), QStringLiteral("<ninguno>"), {}, false},
        {"empty line", "", e + QStringLiteral("El código del cliente es incorrecto.\r\n"), QStringLiteral("<ninguno>"), {}, false},
        {"8 characters", "C0000001", e + QStringLiteral("El nombre del cliente es incorrecto.\r\n"), QStringLiteral("<ninguno>"), {}, false},
        {"10 characters", "C0000001  ", e + QStringLiteral("El nombre del cliente es incorrecto.\r\n"), QStringLiteral("<ninguno>"), {}, false},
        {"11 characters", "C0000001  A", a + QStringLiteral("El cliente no tiene especificada ninguna cuenta.\r\n"), QStringLiteral("A"), {}, true},
        {"50 characters", linea(QStringLiteral("C0000001"), nombre40), a + QStringLiteral("El cliente no tiene especificada ninguna cuenta.\r\n"),
         QStringLiteral("Ñandú Ópticas, S.L."), {}, true},
        {"51 characters", linea(QStringLiteral("C0000001"), nombre40 + QStringLiteral("2")),
         e + QStringLiteral("La cuenta especificada no es válida.\r\n"), QStringLiteral("Ñandú Ópticas, S.L."), {}, false},
        {"69 characters", linea(QStringLiteral("C0000001"), nombre40, kCuenta.left(19)),
         e + QStringLiteral("La cuenta especificada no es válida.\r\n"), QStringLiteral("Ñandú Ópticas, S.L."), {}, false},
        {"70 characters, valid account", linea(QStringLiteral("C0000001"), nombre40, kCuenta), QString(),
         QStringLiteral("Ñandú Ópticas, S.L."), {kCuenta}, true},
        {"beyond 70 characters", linea(QStringLiteral("C0000001"), nombre40, kCuenta + QStringLiteral("  resto")), QString(),
         QStringLiteral("Ñandú Ópticas, S.L."), {kCuenta}, true},
        {"blank account", linea(QStringLiteral("C0000001"), nombre40, QString(20, QLatin1Char(' '))),
         e + QStringLiteral("La cuenta especificada no es válida, contiene caracteres no numéricos.\r\n"),
         QStringLiteral("Ñandú Ópticas, S.L."), {}, false},
        {"letters in the account", linea(QStringLiteral("C0000001"), nombre40, kCuenta.left(19) + QStringLiteral("X")),
         e + QStringLiteral("La cuenta especificada no es válida, contiene caracteres no numéricos.\r\n"),
         QStringLiteral("Ñandú Ópticas, S.L."), {}, false},
        {"19 digits", linea(QStringLiteral("C0000001"), nombre40, kCuenta.left(19) + QStringLiteral(" ")),
         e + QStringLiteral("La cuenta especificada no es válida.\r\n"), QStringLiteral("Ñandú Ópticas, S.L."), {}, false},
        {"wrong check digits", linea(QStringLiteral("C0000001"), nombre40, kCuenta.left(8) + QStringLiteral("00") + kCuenta.mid(10)),
         e + QStringLiteral("El DC de la cuenta especificada no es válida.\r\n"), QStringLiteral("Ñandú Ópticas, S.L."), {}, false},
        {"all zeros", linea(QStringLiteral("C0000001"), nombre40, QString(20, QLatin1Char('0'))),
         e + QStringLiteral("La cuenta especificada no es válida.\r\n"), QStringLiteral("Ñandú Ópticas, S.L."), {}, false},
        {"blank code", linea(QString(), nombre40, kCuenta), e + QStringLiteral("El código del cliente es incorrecto.\r\n"),
         QStringLiteral("<ninguno>"), {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombreCaso);
        // Account rows name their customer in IdCliente, so they are deleted before the customers.
        // Each case then starts with both tables empty and can expect exact row counts.
        sql(QStringLiteral("DELETE FROM Cuentas_Cliente"));
        sql(QStringLiteral("DELETE FROM Clientes"));
        const auto r = importar(c.linea + "\r\n");
        // Taken from the expected name, not from the database, so the checks below do not depend
        // on what the run stored.
        const bool guardado = c.nombreGuardado != QLatin1String("<ninguno>");
        // Three closings are possible. An imported line gives the success text; a line that stored
        // its customer but lost its account gives the counts 0 of 1 line and 1 customer; a line
        // that stored nothing gives the "ningún cliente" text. The 51-character case takes the
        // second way, the 7-character case the third.
        EXPECT_EQ(texto, c.incidencia + (c.importada ? kExito : guardado ? conIncidencias(0, 1, 1) : kNinguno));
        EXPECT_EQ(r.clientes, guardado ? 1 : 0);
        EXPECT_EQ(nombre(QStringLiteral("C0000001")), c.nombreGuardado);
        // The count over the whole table finds a customer stored under some other code, which the
        // look-up of C0000001 above would miss: "C000001" in the first case, or a blank code in
        // the last.
        EXPECT_EQ(filas(QStringLiteral("Clientes")), c.nombreGuardado == QLatin1String("<ninguno>") ? 0 : 1);
        EXPECT_EQ(cuentas(QStringLiteral("C0000001")), c.cuentasGuardadas);
        // The line end closes the line and opens no further one; the empty line counts as one too.
        EXPECT_EQ(r.lineas, 1);
        EXPECT_EQ(r.importadas, c.importada ? 1 : 0);
    }
}

// Every line end counts: LF alone, CR alone and CR LF, and a last line
// without an end; a line is numbered over every line of the file.
TEST_F(ImportacionClientes, LinesEndAtCrLfCrOrLfAndTheLastLineNeedsNoEnd)
{
    // A full record of 70 bytes: 8 of code, 2 blanks, 40 of name and 20 of account.
    const QByteArray uno = linea(QStringLiteral("UNO"), QStringLiteral("Uno"), kCuenta);
    const QByteArray dos = linea(QStringLiteral("DOS"), QStringLiteral("Dos"), kOtraCuenta);
    // Without an account this line gives a warning, and the number in that warning shows how the
    // lines before it were counted.
    const QByteArray tres = linea(QStringLiteral("TRES"), QStringLiteral("Tres"));
    const std::pair<const char*, QByteArray> ficheros[] = {
        {"LF", uno + "\n" + dos + "\n" + tres + "\n"},
        {"CR LF", uno + "\r\n" + dos + "\r\n" + tres + "\r\n"},
        {"CR", uno + "\r" + dos + "\r" + tres + "\r"},
        {"mixed, last without an end", uno + "\r\n" + dos + "\n" + tres},
    };
    for (const auto& [nombreCaso, contenido] : ficheros) {
        SCOPED_TRACE(nombreCaso);
        sql(QStringLiteral("DELETE FROM Cuentas_Cliente"));
        sql(QStringLiteral("DELETE FROM Clientes"));
        const auto r = importar(contenido);
        EXPECT_EQ(r.lineas, 3);
        // The success text follows the warning, since a customer without an account still counts
        // as an imported line.
        EXPECT_EQ(texto, QStringLiteral("Aviso en línea 3: El cliente no tiene especificada ninguna cuenta.\r\n") + kExito);
        EXPECT_EQ(cuentas(QStringLiteral("UNO")), QStringList{kCuenta});
        EXPECT_EQ(cuentas(QStringLiteral("DOS")), QStringList{kOtraCuenta});
        EXPECT_EQ(nombre(QStringLiteral("TRES")), QStringLiteral("Tres"));
    }
}

// One whole line and one with a broken account are enough to lose the plain success text: the
// closing line then gives the counts, although both customers were stored.
TEST_F(ImportacionClientes, SuccessIsToldOnlyWhenEveryLineWasStoredWhole)
{
    // The second line has 54 characters, 50 up to the end of the name and 4 of account, so it
    // falls among the lengths whose account is refused.
    const auto r = importar(linea(QStringLiteral("BIEN"), QStringLiteral("Bien"), kCuenta) + "\r\n"
                            + linea(QStringLiteral("MAL"), QStringLiteral("Mal"), QStringLiteral("1234")) + "\r\n");
    EXPECT_EQ(r.importadas, 1);
    EXPECT_EQ(texto, QStringLiteral("Error en línea 2: La cuenta especificada no es válida.\r\n") + conIncidencias(1, 2, 2));
    EXPECT_EQ(nombre(QStringLiteral("MAL")), QStringLiteral("Mal")) << "the customer is stored all the same";
}

// A customer stored or changed is counted even when its account was
// refused: the closing line never says none was imported after a store.
TEST_F(ImportacionClientes, TheClosingLineTellsHowManyCustomersWereStoredOrChanged)
{
    // C1 exists before the run and C2 does not, so the count of 2 customers covers one changed and
    // one new.
    cliente(QStringLiteral("C1"), QStringLiteral("Antiguo"));
    // The account "1234" is filled with blanks to its 20 places, so this line is refused for its
    // content and not for its length. The third line has just the 8 characters of the code and
    // stores nothing.
    const auto r = importar(linea(QStringLiteral("C1"), QStringLiteral("Uno"), QStringLiteral("1234").leftJustified(20)) + "\r\n"
                            + linea(QStringLiteral("C2"), QStringLiteral("Dos"), QString(20, QLatin1Char('0'))) + "\r\n"
                            + "C3      \r\n");
    EXPECT_EQ(r.lineas, 3);
    EXPECT_EQ(r.importadas, 0);
    EXPECT_EQ(r.clientes, 2);
    EXPECT_EQ(texto, QStringLiteral("Error en línea 1: La cuenta especificada no es válida.\r\n"
                                    "Error en línea 2: La cuenta especificada no es válida.\r\n"
                                    "Error en línea 3: El nombre del cliente es incorrecto.\r\n")
                         + conIncidencias(0, 3, 2));
    EXPECT_EQ(nombre(QStringLiteral("C1")), QStringLiteral("Uno"));
    EXPECT_EQ(nombre(QStringLiteral("C2")), QStringLiteral("Dos"));
}

// A file saved in another encoding is refused before anything is written:
// in UTF-8 every accented letter shifts the fixed positions after it.
TEST_F(ImportacionClientes, AFileThatIsNotWindows1252TextIsRefusedBeforeAnythingIsStored)
{
    const QString primera = QStringLiteral("C1        Uno");
    // Ñ, ú and Ó take two bytes each in UTF-8, so the account, due at position 51, would start at
    // byte 54.
    const QString segunda = QStringLiteral("C2        ").leftJustified(10) + QStringLiteral("Ñandú Ópticas, S.L.").leftJustified(40) + kCuenta;
    const QString texto2 = primera + QStringLiteral("\r\n") + segunda + QStringLiteral("\r\n");
    QByteArray utf16;
    // Writes each UTF-16 unit with its low byte first, to agree with the FF FE mark put in front
    // below: "C" becomes 43 00 and Ñ becomes D1 00.
    for (const QChar c : texto2)
        utf16 += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
    struct Caso {
        const char* nombreCaso;
        QByteArray contenido;
        int linea; ///< the first line that is not Windows-1252 text
    };
    // The UTF-8 bytes of the accented letters, C3 91, C3 BA and C3 93, all have a meaning in
    // Windows-1252, as do the bytes of both marks. A check for undefined bytes alone would
    // therefore not refuse these files; only the last case, with 81, has such a byte.
    const Caso casos[] = {
        {"UTF-8", texto2.toUtf8(), 2},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + texto2.toUtf8(), 1},
        {"UTF-16", "\xFF\xFE" + utf16, 1},
        {"a byte Windows-1252 leaves undefined", CodePage::aWindows1252(primera) + "\r\nC2        \x81\r\n", 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombreCaso);
        // The accounts need no deleting here: each refused run must leave that table empty, and
        // the end of the loop checks it.
        sql(QStringLiteral("DELETE FROM Clientes"));
        // Both codes of the file exist beforehand under other names. A write to either would show
        // as a changed name, even where the number of rows stays at 2.
        cliente(QStringLiteral("C1"), QStringLiteral("Antiguo"));
        cliente(QStringLiteral("C2"), QStringLiteral("Otro"));
        // The file is written here and not through importar, because the expected message contains
        // its path.
        const QString fichero = carpeta.write(QStringLiteral("PROVEEDO.dat"), c.contenido);
        texto.clear();
        // fallaCon hands back the failure that the call raised, so the test can go on to check the
        // text and the tables.
        const Failure f = fallaCon([&] { CClientesCtrl().Importacion(fichero, [this](const QString& t) { texto += t; }); });
        // The refusal of a line that is too long has the same number, so the description is what
        // tells the two apart.
        EXPECT_EQ(f.number(), 321);
        EXPECT_EQ(f.source(), QStringLiteral("CClientesCtrl.Importacion"));
        EXPECT_EQ(f.description(), QStringLiteral("El archivo '%1' no es texto Windows-1252 (ANSI): la línea %2 "
                                                  "tiene caracteres de otra codificación, como UTF-8. Guárdelo "
                                                  "como ANSI y repita la importación.")
                                       .arg(fichero)
                                       .arg(c.linea));
        EXPECT_EQ(texto, QString()) << "no line was taken";
        EXPECT_EQ(nombre(QStringLiteral("C1")), QStringLiteral("Antiguo"));
        EXPECT_EQ(nombre(QStringLiteral("C2")), QStringLiteral("Otro"));
        EXPECT_EQ(filas(QStringLiteral("Clientes")), 2);
        EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 0);
    }
    // Accented letters of Windows-1252 are its text.
    sql(QStringLiteral("DELETE FROM Clientes"));
    // The counterpart of the refusals: the same two lines, properly encoded, are imported with the
    // accents and the account intact.
    const auto r = importar(CodePage::aWindows1252(texto2));
    EXPECT_EQ(r.clientes, 2);
    EXPECT_EQ(nombre(QStringLiteral("C2")), QStringLiteral("Ñandú Ópticas, S.L."));
    EXPECT_EQ(cuentas(QStringLiteral("C2")), QStringList{kCuenta});
}

// A line far longer than a record, or a file without line ends, is refused
// before anything is written, and is never held whole.
TEST_F(ImportacionClientes, ALineLongerThanAnyRecordIsRefusedBeforeAnythingIsStored)
{
    const QByteArray bueno = linea(QStringLiteral("C1"), QStringLiteral("Uno"), kCuenta);
    // The loop adds 70 bytes at a time and stops at 100030, after 1429 copies. The start is a good
    // record, so an import that looked just at the first 70 bytes would store C1.
    QByteArray sinFines;
    while (sinFines.size() < 100000)
        sinFines += bueno;
    struct Caso {
        const char* nombreCaso;
        QByteArray contenido;
        int linea;
    };
    // The limit is 4096 bytes without the line end, so 4097 is the first length refused. In the
    // first case a good record comes before the long line, which shows that no row is written
    // until the lines after it have been measured.
    const Caso casos[] = {
        {"a very long line", bueno + "\r\n" + QByteArray(5000, 'X') + "\r\n" + bueno + "\r\n", 2},
        {"no line ends", sinFines, 1},
        {"one byte past the longest line", QByteArray(4097, ' ') + "\n", 1},
    };
    // The tables are not emptied between cases, as each case must leave them empty; a row left by
    // one would also fail the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombreCaso);
        const QString fichero = carpeta.write(QStringLiteral("PROVEEDO.dat"), c.contenido);
        texto.clear();
        const Failure f = fallaCon([&] { CClientesCtrl().Importacion(fichero, [this](const QString& t) { texto += t; }); });
        EXPECT_EQ(f.number(), 321);
        // The line comes first and the file second, the other way round from the encoding message,
        // and the arg() calls follow that order.
        EXPECT_EQ(f.description(), QStringLiteral("La línea %1 del archivo '%2' tiene más de 4096 caracteres: el "
                                                  "archivo no tiene el formato esperado o le faltan los fines de línea.")
                                       .arg(c.linea)
                                       .arg(fichero));
        EXPECT_EQ(texto, QString());
        EXPECT_EQ(filas(QStringLiteral("Clientes")), 0);
        EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 0);
    }
    // The longest line that is read.
    importar(linea(QStringLiteral("C1"), QStringLiteral("Uno"), kCuenta).leftJustified(4096, ' ') + "\r\n");
    EXPECT_EQ(texto, kExito);
}

// An empty file is read and gives no customer. A path that is no file is told through the callback
// and the result, not raised as a failure.
TEST_F(ImportacionClientes, EmptyAndMissingFiles)
{
    importar(QByteArray());
    EXPECT_EQ(texto, kNinguno);
    const auto r = importarRuta(carpeta.file(QStringLiteral("no-existe.dat")));
    // This flag tells a file that was not found from one that was read and gave nothing.
    EXPECT_FALSE(r.fichero);
    EXPECT_EQ(texto, QStringLiteral("El fichero elegido no existe.\r\nNo se puede realizar la importación."));
    importarRuta(carpeta.path());
    EXPECT_EQ(texto, QStringLiteral("El fichero elegido no existe.\r\nNo se puede realizar la importación."))
        << "a folder is no file";
}

// An account the generic customer holds passes to the imported customer,
// and a second import adds no second row.
TEST_F(ImportacionClientes, AGenericAccountMovesAndASecondImportAddsNothing)
{
    // The code GENERICO is what makes its accounts movable: the test with OTRO below shows that
    // another customer keeps an account of the same text.
    cliente(QStringLiteral("GENERICO"));
    // The fixed row id 5 lets the test see that the row itself changes owner, and is not deleted
    // and added anew.
    cuentaCliente(5, kCuenta, QStringLiteral("GENERICO"));
    cliente(QStringLiteral("C1"), QStringLiteral("Antiguo"));
    // The file has no field for Referencia. An import that replaced the whole customer row, and
    // not just its name, would lose it.
    sql(QStringLiteral("UPDATE Clientes SET Referencia = 'REF' WHERE IdCliente = 'C1'"));
    const QByteArray fichero = linea(QStringLiteral("C1"), QStringLiteral("Nuevo nombre"), kCuenta) + "\r\n";
    // The first round moves the row from GENERICO. In the second C1 already has the account, so
    // neither a move nor an insert may follow.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        importar(fichero);
        EXPECT_EQ(texto, kExito);
        EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT IdCliente FROM Cuentas_Cliente WHERE IdCuentaCliente = 5")).toString(),
                  QStringLiteral("C1"));
        EXPECT_EQ(nombre(QStringLiteral("C1")), QStringLiteral("Nuevo nombre"));
        EXPECT_EQ(valor(QStringLiteral("SELECT Referencia FROM Clientes WHERE IdCliente = 'C1'")).toString(),
                  QStringLiteral("REF")) << "only the name changes";
    }
}

// A blank or broken account text never takes the generic customer's rows
// that hold the same text.
TEST_F(ImportacionClientes, ARefusedAccountLeavesTheGenericRowsAlone)
{
    cliente(QStringLiteral("GENERICO"));
    // These two rows hold what the refused account fields come to without their blanks, an empty
    // text and "1234". The refusal must come before the search for generic rows, or they would
    // change owner.
    cuentaCliente(7, QString(), QStringLiteral("GENERICO"));
    cuentaCliente(8, QStringLiteral("1234"), QStringLiteral("GENERICO"));
    importar(linea(QStringLiteral("C1"), QStringLiteral("Uno"), QString(20, QLatin1Char(' '))) + "\r\n"
             + linea(QStringLiteral("C2"), QStringLiteral("Dos"), QStringLiteral("1234").leftJustified(20)) + "\r\n");
    EXPECT_EQ(cuentas(QStringLiteral("GENERICO")), (QStringList{QString(), QStringLiteral("1234")}));
    EXPECT_TRUE(cuentas(QStringLiteral("C1")).isEmpty());
    EXPECT_TRUE(cuentas(QStringLiteral("C2")).isEmpty());
}

TEST_F(ImportacionClientes, OneAccountTextMayBelongToSeveralCustomers)
{
    // OTRO is an ordinary customer, so its row stays and C1 gets a row of its own: the account
    // text is not unique in the table.
    cliente(QStringLiteral("OTRO"));
    cuentaCliente(1, kCuenta, QStringLiteral("OTRO"));
    importar(linea(QStringLiteral("C1"), QStringLiteral("Uno"), kCuenta) + "\r\n");
    EXPECT_EQ(cuentas(QStringLiteral("C1")), QStringList{kCuenta});
    EXPECT_EQ(cuentas(QStringLiteral("OTRO")), QStringList{kCuenta});
}

// A failure half-way leaves the database as it was before the run.
TEST_F(ImportacionClientes, AFailureHalfWayStoresNothing)
{
    // Both lines are good, so the failure raised below is the one thing that can stop the run.
    const QString fichero = carpeta.write(QStringLiteral("PROVEEDO.dat"),
                                       linea(QStringLiteral("C1"), QStringLiteral("Uno"), kCuenta) + "\r\n"
                                           + linea(QStringLiteral("C2"), QStringLiteral("Dos"), kOtraCuenta) + "\r\n");
    const Failure f = fallaCon([&] {
        // The failure is thrown from the progress callback at the second step and not at the
        // first, when the run is already under way. Empty tables afterwards mean that the import
        // undid its work.
        CClientesCtrl().Importacion(fichero, [](const QString&) {}, [](qsizetype hechas, qsizetype) {
            if (hechas == 2)
                throw Failure(3260, QStringLiteral("prueba"), QStringLiteral("bloqueado"));
        });
    });
    // The number thrown by the callback arrives unchanged, while the source "prueba" is replaced
    // by that of the import.
    EXPECT_EQ(f.number(), 3260);
    EXPECT_EQ(f.source(), QStringLiteral("CClientesCtrl.Importacion"));
    EXPECT_EQ(filas(QStringLiteral("Clientes")), 0);
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 0);
}

// The second line, "C2", is too short to import and the last has no line end, yet both make a
// step. The total is 3 from the first step on, so the lines are counted before they are reported.
TEST_F(ImportacionClientes, ProgressCountsEveryLine)
{
    const QString fichero = carpeta.write(QStringLiteral("PROVEEDO.dat"), "C1        Uno\nC2\nC3        Tres");
    QList<std::pair<qsizetype, qsizetype>> pasos;
    CClientesCtrl().Importacion(fichero, [](const QString&) {}, [&](qsizetype h, qsizetype t) { pasos.append({h, t}); });
    EXPECT_EQ(pasos, (QList<std::pair<qsizetype, qsizetype>>{{1, 3}, {2, 3}, {3, 3}}));
}

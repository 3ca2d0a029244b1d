// The reading of a send file: lengths, blank lines, sequence, footer checks,
// line ends and blocks of another type.

#include "../fuzz/ObjetivoEnvio.h"
#include "CamposEnvio.h"
#include "CodePage.h"
#include "ImportacionFixture.h"
#include "LectorLineasEnvio.h"
#include "RecorridoEnvio.h"
#include "Reloj.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

// Exercises the reading of send files from whole imports down to single fields. The fixture builds
// records by position and importar() runs them through a file into the database, while lecturas()
// keeps only what the reading itself reports. Below that, the line reader, the walk over the
// records and the field functions are tested alone, mostly by comparing a quick way with a plain
// one on the same bytes. Some tests change limits of the engine or the clock, which other tests
// share, so they have to be put back.
const QString kNoEsEnvio =
    QStringLiteral("El fichero no es un fichero de envío: no tiene cabecera con documentos. No se ha importado nada.");

class ImportacionLectura : public ImportacionTest {
protected:
    void SetUp() override
    {
        ImportacionTest::SetUp();
        // The documents made by detalle() name this customer, so it must exist beforehand; queries
        // that look for new customers leave it out.
        cliente(QStringLiteral("GENERICO"));
    }
    // Company code at position 5, remittance type at 27, and the two dates at 30 and 36 as ddmmyy:
    // 160326 is 16 March 2026.
    static QString cabecera(const QString& tipo = QStringLiteral("ZVT"))
    {
        return registro("10", {{5, QStringLiteral("B01")}, {27, tipo}, {30, QStringLiteral("160326")},
                               {36, QStringLiteral("160326")}});
    }
    // The amount takes 13 digits of cents from position 64, so the default is 10.00. Account and
    // check digits stay blank; the findings this gives start with "Error en el" and are filtered
    // out by lecturas().
    static QString detalle(const QString& numero, const QString& centimos = QStringLiteral("0000000001000"))
    {
        return registro("20", {{15, QStringLiteral("GENERICO")}, {27, numero}, {64, centimos}});
    }
    // Zero-padded totals: the sum in 27-41, the documents in 42-51 and the records in 52-61. The
    // record count includes the header and this footer, so a header, one document and the footer
    // make 3.
    static QString pie(int documentos, int registros, const QString& suma)
    {
        return registro("40", {{27, suma.rightJustified(15, QLatin1Char('0'))},
                               {42, QString::number(documentos).rightJustified(10, QLatin1Char('0'))},
                               {52, QString::number(registros).rightJustified(10, QLatin1Char('0'))}});
    }
    /// The lines of the box that the reading itself writes (not those of the
    /// record checks, which start with "Error en el").
    QStringList lecturas() const
    {
        QStringList r;
        // Splitting leaves an empty element after the last CR LF, dropped here with the lines of
        // the record checks.
        for (const QString& l : lineas())
            if (!l.startsWith(QLatin1String("Error en el ")) && !l.isEmpty())
                r << l;
        return r;
    }
};

TEST_F(ImportacionLectura, ASoundBlockReadsWithoutAWordAndItsFooterAgrees)
{
    // Seven records: header, two documents, one reference line, two image records and the footer.
    // The sum is 2000, the two documents only; the 100 of the reference line is not part of it.
    importar({cabecera(), detalle(QStringLiteral("0000001")), detalle(QStringLiteral("0000002")),
              registro("30", {{27, QStringLiteral("F1")}, {89, QStringLiteral("+")}, {90, QStringLiteral("0000000000100")}}),
              registro("35", {}), registro("36", {}), pie(2, 7, QStringLiteral("2000"))});
    EXPECT_EQ(lecturas(), QStringList());
    EXPECT_EQ(uno("SELECT count(*) FROM Talones WHERE IdRemesa <> 1"), 2);
}

TEST_F(ImportacionLectura, LongRunsOfImageRecordsCountAsTheLinesTheyAre)
{
    // Runs of images far longer than the reader's chunk, in a block taken and
    // in a block of another type, then at the end of a file without footer.
    const auto imagenes = [](int n) {
        // Alternates 35 and 36 with a running number, so no two lines of a run are the same.
        QStringList r;
        for (int i = 0; i < n; ++i)
            r << registro(i % 2 ? "36" : "35", {{5, QString::number(i)}});
        return r;
    };
    // 1 header + 1 document + 700 images + 1 document + 701 images + 1 footer = 1405. A run passed
    // over as a whole but counted wrongly would show up as a footer that disagrees.
    const QStringList tomado = QStringList{cabecera(), detalle(QStringLiteral("0000001"))} + imagenes(700)
                               + QStringList{detalle(QStringLiteral("0000002"))} + imagenes(701)
                               + QStringList{pie(2, 1405, QStringLiteral("2000"))};
    // 1 + 1 + 900 + 1 = 903 records, of a type other than the chosen ZVT, so this block has to be
    // passed over up to the next header.
    const QStringList otroTipo = QStringList{cabecera(QStringLiteral("OEN")), detalle(QStringLiteral("0000003"))}
                                 + imagenes(900) + QStringList{pie(1, 903, QStringLiteral("1000"))};
    const QStringList final = QStringList{cabecera(), detalle(QStringLiteral("0000004"))} + imagenes(650);

    importar(tomado + otroTipo + tomado.mid(0, 2) + imagenes(3) + QStringList{pie(1, 6, QStringLiteral("1000"))});
    const QString saltado = QStringLiteral("Error en la remesa Nº 2 No se importará ni la remesa ni sus Documentos por ser "
                                           "de un tipo distinto al elegido para la importación");
    EXPECT_EQ(lecturas(), QStringList{saltado}) << "every footer count agrees";
    // Two documents from the first block, none from the skipped one and one from the third.
    EXPECT_EQ(uno("SELECT count(*) FROM Talones WHERE IdRemesa <> 1"), 3);

    // The box keeps the text of the import before; the database is not rolled back either, so the
    // documents are counted with the new engine's counter below.
    ventana.texto.clear();
    importar(tomado + final);
    EXPECT_EQ(lecturas(), QStringList{QStringLiteral(" Falta Linea de Totales ")});
    EXPECT_EQ(motor->lngTalonesImp, 3);
}

TEST_F(ImportacionLectura, TheLinesTheCheckKeptReadAsTheFileReadAgain)
{
    // Awkward readings: runs of images short and long (in a block taken, in
    // a skipped one, first and last in the file, the last one unended),
    // blank and short lines, CR alone, a last line without end, a final CR.
    const auto imagenes = [](int n) {
        // Every seventh line, from the first on, ends in CR alone, so runs of images mix both
        // kinds of line end.
        QByteArray r;
        for (int i = 0; i < n; ++i)
            r += CodePage::aWindows1252(registro(i % 2 ? "36" : "35", {{5, QString::number(i)}})) + (i % 7 ? "\r\n" : "\r");
        return r;
    };
    const auto bytes = [](const QStringList& lineas, const QByteArray& fin = "\r\n") {
        QByteArray r;
        for (const QString& l : lineas)
            r += CodePage::aWindows1252(l) + fin;
        return r;
    };
    const QByteArray bloque = bytes({cabecera(), detalle(QStringLiteral("0000001"))}) + imagenes(3)
                              + bytes({registro("25", {{27, QStringLiteral("NOMBRE")}}), detalle(QStringLiteral("0000002"))})
                              + imagenes(700) + bytes({registro("30", {{27, QStringLiteral("F")}}), QString()}, "\r")
                              + bytes({registro("30", {}, 60), pie(2, 1712, QStringLiteral("2000"))});
    const QByteArray otroTipo = bytes({cabecera(QStringLiteral("OEN")), detalle(QStringLiteral("0000003"))}) + imagenes(5)
                                + bytes({QString(), pie(1, 8, QStringLiteral("1000"))});
    const std::pair<const char*, QByteArray> casos[] = {
        {"blocks taken and skipped", bloque + otroTipo + bloque},
        {"images first and last, the last unended", imagenes(2) + bloque + imagenes(4).chopped(1)},
        {"a last line without end", bloque + bytes({cabecera(), detalle(QStringLiteral("0000004"))}).chopped(2)},
        {"a final CR alone", bloque + imagenes(1).chopped(2) + "\r"},
        {"only lines of another type", otroTipo},
    };
    // Dumps whole rows in rowid order, so two ways of reading must agree on the ids given and on
    // the order of insertion, not just on the values.
    const auto volcado = [] {
        QStringList filas;
        for (const char* t : {"Clientes", "Remesas", "Talones", "Multireferencia", "LogImportaciones"}) {
            Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t)
                                              + QStringLiteral(" ORDER BY rowid"));
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList campos{QString::fromLatin1(t)};
                for (int i = 0; i < rs.FieldCount(); ++i)
                    campos << rs.value(i).toString();
                filas << campos.join(QLatin1Char('|'));
            }
        }
        return filas;
    };
    for (const auto& [nombre, contenido] : casos) {
        SCOPED_TRACE(nombre);
        // One entry per way of reading: the text of the box, the dump of the tables and the
        // counters of the engine. Entry 0 is the file read again, against which the others are
        // measured.
        QList<std::tuple<QString, QStringList, QList<qint64>>> resultados;
        // The file read again, the lines kept, and the check read in pieces
        // at once (cut inside runs of images and inside lines).
        const std::pair<qsizetype, int> modos[] = {
            {0, 1}, {CExportImport::limiteLineasRevisadas(), 1}, {CExportImport::limiteLineasRevisadas(), 3},
            {CExportImport::limiteLineasRevisadas(), 7}};
        for (const auto& [limite, piezas] : modos) {
            // The limit and the number of pieces are shared settings reached through references,
            // so the value is kept here and put back right after the import.
            const qsizetype antes = CExportImport::limiteLineasRevisadas();
            CExportImport::limiteLineasRevisadas() = limite;
            CExportImport::piezasRevision() = piezas;
            // importarBytes() commits a transaction of its own inside this one; the rollback below
            // must undo that too, or the next way of reading would start from other rows and ids.
            TransaccionBD caso;
            ventana.texto.clear();
            const CExportImport& m = importarBytes(contenido);
            CExportImport::limiteLineasRevisadas() = antes;
            CExportImport::piezasRevision() = 0;
            // The dump has to be taken before the rollback, while the imported rows are still
            // there.
            resultados.append({ventana.texto, volcado(),
                               {m.lngNumRegistros, m.lngLineasLeidas, m.lngNumTalones, m.lngRemesasLeidas,
                                m.lngTalonesImp, m.lngTalonesErroneas, m.lngClientesImp, m.lngClientesRepetidos}});
            caso.rollback();
        }
        for (qsizetype i = 1; i < resultados.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::get<0>(resultados.at(i)), std::get<0>(resultados.at(0)));
            EXPECT_EQ(std::get<1>(resultados.at(i)), std::get<1>(resultados.at(0)));
            EXPECT_EQ(std::get<2>(resultados.at(i)), std::get<2>(resultados.at(0)));
        }
        // Two empty dumps would be equal as well, so this makes sure that rows were really
        // compared.
        EXPECT_FALSE(std::get<1>(resultados.at(0)).isEmpty());
    }
}

TEST_F(ImportacionLectura, TableOfReadingFindings)
{
    struct Caso {
        const char* nombre;
        // Joined with CR LF by importar(); an empty string here is a blank line in the file.
        QStringList lineas;
        // The lines expected from lecturas(), in the order written. Findings of the record checks
        // are not listed.
        QStringList esperado;
    };
    const QString h = cabecera();
    // A short document still counts: cut to 63 characters it ends just before its amount, so the
    // footer agrees with 1 document, 3 records and sum 0. Blank lines count as records too, hence
    // the 4 in that row. A footer of 51 characters ends before its record count; it is reported as
    // incomplete and then also as missing. In the row of differing totals the block really has 1
    // document, 3 records and 1000 cents, so 2, 9 and 1001 each give their own line. A date such
    // as 31 February is replaced by today's.
    const QList<Caso> casos = {
        {"record 20 of 63 characters",
         {h, detalle(QStringLiteral("0000001")).left(63), pie(1, 3, QStringLiteral("0"))},
         {"La linea 2 es una linea incompleta, le faltan datos obligatorios"}},
        {"records shorter than their minimum",
         {h, detalle(QStringLiteral("0000001")), registro("25", {}, 14), registro("30", {}, 89), pie(1, 5, "1000").left(51)},
         {"La linea 3 es una linea incompleta, le faltan datos obligatorios",
          "La linea 4 es una linea incompleta, le faltan datos obligatorios",
          "La linea 5 es una linea incompleta, le faltan datos obligatorios", " Falta Linea de Totales "}},
        {"a blank line is numbered within its block",
         {h, detalle(QStringLiteral("0000001")), QString(), pie(1, 4, QStringLiteral("1000"))},
         {"La linea 3 es una linea en blanco"}},
        {"a file that starts with a document",
         {detalle(QStringLiteral("0000001")), pie(1, 2, QStringLiteral("1000")), h, detalle(QStringLiteral("0000002")),
          pie(1, 3, QStringLiteral("1000"))},
         {"Falta la cabecera, Se grabará la remesa con valores por defecto ", "Error en secuencia "}},
        {"a reference line right after a footer",
         {h, detalle(QStringLiteral("0000001")), pie(1, 3, QStringLiteral("1000")), registro("30", {{27, QStringLiteral("F")}})},
         // The dropped line leaves the footer as the last record handled.
         {" No se grabará la multireferencia por no tener Talon al que asociarla "}},
        {"a contact record after a reference line",
         {h, detalle(QStringLiteral("0000001")), registro("30", {{27, QStringLiteral("F")}}), registro("25", {{27, QStringLiteral("X")}}),
          pie(1, 5, QStringLiteral("1000"))},
         {"Error en secuencia "}},
        {"footer counts and sum that differ",
         {h, detalle(QStringLiteral("0000001")), pie(2, 9, QStringLiteral("1001"))},
         {"El total de registros de la linea de totales no es correcto",
          "El numero de registros 2056 de la linea de totales no es correcto",
          "La suma total de importes no es correcta"}},
        {"a last block without footer", {h, detalle(QStringLiteral("0000001"))}, {" Falta Linea de Totales "}},
        {"an empty file", {}, {kNoEsEnvio}},
        {"a block of another type is skipped to the next header",
         {cabecera(QStringLiteral("OET")), detalle(QStringLiteral("0000009")), pie(1, 3, QStringLiteral("1000")), h,
          detalle(QStringLiteral("0000001")), pie(1, 3, QStringLiteral("1000"))},
         {"Error en la remesa Nº 1 No se importará ni la remesa ni sus Documentos por ser de un tipo distinto al elegido "
          "para la importación"}},
        {"a skipped block at the end gives no missing footer",
         {h, detalle(QStringLiteral("0000001")), pie(1, 3, QStringLiteral("1000")), cabecera(QStringLiteral("OEN")),
          detalle(QStringLiteral("0000002"))},
         {"Error en la remesa Nº 2 No se importará ni la remesa ni sus Documentos por ser de un tipo distinto al elegido "
          "para la importación"}},
        {"wrong header dates",
         {registro("10", {{5, QStringLiteral("B01")}, {27, QStringLiteral("ZVT")}, {30, QStringLiteral("310226")}, {36, QStringLiteral("xx0326")}}),
          detalle(QStringLiteral("0000001")), pie(1, 3, QStringLiteral("1000"))},
         {"Error en la remesa Nº 1 Fecha alta errónea, se actualizará con la del día.",
          "Error en la remesa Nº 1 Fecha proceso errónea, se actualizará con la del día."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Rows reuse the number 0000001, so each import is undone before the next.
        TransaccionBD caso;
        ventana.texto.clear();
        importar(c.lineas);
        EXPECT_EQ(lecturas(), c.esperado) << ventana.texto.toStdString();
        caso.rollback();
    }
}

TEST_F(ImportacionLectura, AnEmptyOrUnrelatedFileCreatesNothing)
{
    // A log whose lines begin with "20", and a file of documents and a
    // footer with no header.
    QByteArray registroLog;
    // These lines are 96 characters long and start with "20" as a document record does, so neither
    // type nor length gives them away; only the missing header does.
    for (int i = 0; i < 5; ++i)
        registroLog += "2026-03-16 10:2" + QByteArray::number(i)
                       + ":00 INFO servicio de envios: 0000000001000 documentos procesados sin incidencias\r\n";
    // Unlike the table's file that starts with a document and has a header later on, this one has
    // no header at all, and nothing may be stored.
    const QByteArray sinCabecera =
        CodePage::aWindows1252(detalle(QStringLiteral("0000001")) + QStringLiteral("\r\n") + pie(1, 2, QStringLiteral("1000")));
    // A header alone is not enough: with no document after it the file is turned down as well.
    const QByteArray headerSolo = CodePage::aWindows1252(cabecera() + QStringLiteral("\r\n") + pie(0, 2, QStringLiteral("0")));
    for (const QByteArray& bytes : {QByteArray(), QByteArray("[Datos]\r\nClave=valor\r\n"), QByteArray("\r\n\r\n"),
                                    registroLog, sinCabecera, headerSolo}) {
        // Only the text is cleared. The tables are not rolled back, so a row left behind by one
        // input also fails the ones after it.
        ventana.texto.clear();
        importarBytes(bytes);
        EXPECT_EQ(uno("SELECT count(*) FROM Remesas WHERE IdTipo <> 'SR'"), 0) << bytes.toStdString();
        EXPECT_EQ(uno("SELECT count(*) FROM Talones"), 0) << bytes.toStdString();
        EXPECT_EQ(uno("SELECT count(*) FROM Clientes WHERE IdCliente <> 'GENERICO'"), 0) << bytes.toStdString();
        // The whole box is compared, not lecturas(), so no finding of any other kind may stand
        // beside this message.
        EXPECT_EQ(ventana.texto, kNoEsEnvio + QStringLiteral("\r\n")) << bytes.toStdString();
    }
}

TEST_F(ImportacionLectura, AHeaderWithoutTypeTakesTheChosenOneAndRepeatedCodesAreCounted)
{
    // Position 27, the type, stays blank; the block is then taken under the type chosen for the
    // import and not skipped as a different one.
    const QString sinTipo = registro("10", {{5, QStringLiteral("B01")}, {30, QStringLiteral("160326")}, {36, QStringLiteral("160326")}});
    CExportImport& m = importar({sinTipo, detalle(QStringLiteral("0000001")), detalle(QStringLiteral("0000002")),
                                 pie(2, 4, QStringLiteral("2000")), sinTipo, pie(0, 2, QStringLiteral("0"))});
    EXPECT_EQ(lecturas(), QStringList());
    // Both headers carry B01 and both documents GENERICO, so the second appearance of each counts
    // as one repetition. The second block has no documents but is accepted, since the file has
    // some.
    EXPECT_EQ(m.lngOrdenanteRepetido, 1);
    EXPECT_EQ(m.lngClientesRepetidos, 1);
    EXPECT_EQ(m.lngRemesasLeidas, 2);
}

TEST_F(ImportacionLectura, LinesEndAtCrLfOrAtCrAlone)
{
    const QStringList l{cabecera(), detalle(QStringLiteral("0000001")), pie(1, 3, QStringLiteral("1000"))};
    for (const QByteArray& fin : {QByteArray("\r\n"), QByteArray("\r")}) {
        // Both line ends import the same document, and the count of 1 holds only if the first
        // import is undone.
        TransaccionBD caso;
        ventana.texto.clear();
        importar(l, QStringLiteral("ZVT"), QStringLiteral("IMPORTADA"), fin);
        EXPECT_EQ(lecturas(), QStringList()) << ventana.texto.toStdString();
        EXPECT_EQ(uno("SELECT count(*) FROM Talones WHERE IdRemesa <> 1"), 1);
        caso.rollback();
    }
}

TEST(LectorLineasEnvio, SplitsAtCrLfAndCrKeepsLfAndReadsWindows1252)
{
    // An LF alone is part of the line, while an empty line between two line ends is handed on as
    // an empty text. Byte D1 is split from the "a" in the source because a hex escape would take
    // the letter as another digit.
    const std::pair<QByteArray, QStringList> casos[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\r\n\r\n", {"a\nb", ""}},
        {"\xd1" "a\r\n", {QStringLiteral("Ña")}},
    };
    for (const auto& [bytes, esperado] : casos) {
        // QBuffer needs an array it may change and that outlives it, and the table is constant.
        QByteArray copia = bytes;
        QBuffer b(&copia);
        b.open(QIODevice::ReadOnly);
        LectorLineasEnvio lector(b);
        QStringList leidas;
        QString l;
        while (lector.leer(l))
            leidas << l;
        EXPECT_EQ(leidas, esperado) << bytes.toStdString();
    }
    // A CR LF split across two reads is one line end.
    QByteArray grande(65535, 'x');
    // With 65535 bytes before it, the CR is the last byte of the first 64 KB and the LF the first
    // byte of the next. A reader that forgot the CR between reads would hand on an extra empty
    // line before "y".
    grande += "\r\ny";
    QBuffer b(&grande);
    b.open(QIODevice::ReadOnly);
    // The bound is raised to the size of the data, as the long line would exceed the usual one.
    LectorLineasEnvio lector(b, grande.size());
    QString l;
    ASSERT_TRUE(lector.leer(l));
    EXPECT_EQ(l.size(), 65535);
    ASSERT_TRUE(lector.leer(l));
    EXPECT_EQ(l, QStringLiteral("y"));
    EXPECT_FALSE(lector.leer(l));
}

TEST(LectorLineasEnvio, DecodesEveryByteAsTheCodePageDoes)
{
    // Every byte alone, every byte among plain text at each place, and
    // lines of several lengths mixing the bytes Latin-1 and the page read
    // differently with the ones they read alike.
    QList<QByteArray> lineas{QByteArray()};
    // Alone, a byte is the whole line; between plain characters it must also leave its neighbours
    // as they are.
    for (int b = 0; b < 256; ++b) {
        lineas << QByteArray(1, char(b));
        lineas << QByteArray("2056 ") + char(b) + QByteArray(" fin");
    }
    // From 255 down to 0, so that the cuts taken from the left begin with high bytes and those
    // from the right hold the low ones.
    QByteArray todos;
    for (int b = 255; b >= 0; --b)
        todos += char(b);
    // Lengths 1, 38, 75 and so on up to 223, so the lines are not all multiples of one block size.
    for (qsizetype n = 1; n <= todos.size(); n += 37)
        lineas << todos.left(n) << todos.right(n);
    // Lines of full record length made of one byte: both ends of the range where Windows-1252 and
    // Latin-1 differ, the first byte after it, and plain ASCII.
    lineas << QByteArray(150, '\x80') << QByteArray(150, '\x9f') << QByteArray(150, '\xa0') << QByteArray(150, 'a');
    for (const QByteArray& l : std::as_const(lineas)) {
        SCOPED_TRACE(l.toHex().toStdString());
        EXPECT_EQ(LectorLineasEnvio::decodificar(l), CodePage::deWindows1252(l));
        // Even an empty line must decode to an empty text and not to a null one.
        EXPECT_FALSE(LectorLineasEnvio::decodificar(l).isNull());
    }
}

TEST(LectorLineasEnvio, AFieldOfTheBytesIsTheFieldOfTheDecodedLine)
{
    // Blanks of every kind around and inside, bytes the page reads apart
    // from Latin-1 (one of them a blank in Latin-1 only), every field of
    // short lines and the fields the import takes of whole records.
    QList<QByteArray> lineas{QByteArray(), QByteArray(""), QByteArray(" "), QByteArray("\xa0"), QByteArray("\x85")};
    // Byte 85 is a blank in Latin-1 but an ellipsis in Windows-1252, so trimming the bytes by the
    // Latin-1 rule would lose a character. A0 is a blank in both, and 1F in neither.
    const QByteArray bordes[] = {" ", "\t", "\n", "\x0b", "\x0c", "\r", "\xa0", "\x85", "\x1f", "\x81", "\x80", "x"};
    for (const QByteArray& a : bordes)
        for (const QByteArray& b : bordes)
            lineas << a + "AB" + b + "C" + a << b + a + b << a + "\xd1" + b;
    QByteArray todos;
    for (int c = 0; c < 256; ++c)
        todos += char(c);
    lineas << todos;
    QByteArray registro = "2056A01        C1          1234567390120000011910000001234" "5678901233  1234560000000100010326N";
    registro += QByteArray(150 - registro.size(), ' ');
    // From C++17 the operands of << are evaluated left to right, so the first two entries keep
    // plain spaces; replace() then changes the array in place and the third has no-break spaces
    // instead.
    lineas << registro << registro.left(60) << registro.replace(' ', '\xa0');
    for (const QByteArray& l : std::as_const(lineas)) {
        const QString decodificada = LectorLineasEnvio::decodificar(l);
        // Runs past the end of the line on purpose: a field may start beyond it, or start inside
        // and end outside.
        for (int desde = 1; desde <= l.size() + 2; ++desde) {
            for (int hasta = desde; hasta <= l.size() + 3; ++hasta) {
                SCOPED_TRACE(QStringLiteral("%1 %2-%3").arg(QString::fromLatin1(l.toHex())).arg(desde).arg(hasta).toStdString());
                // The plain way: decode the whole line, then cut. The quick way below cuts the
                // bytes and decodes only the field.
                const QString esperado = CamposEnvio::campo(decodificada, desde, hasta);
                const QString leido = LectorLineasEnvio::campo(l, desde, hasta);
                // Stops at the first difference, since one mistake would otherwise repeat over
                // thousands of combinations.
                ASSERT_EQ(leido, esperado);
                // Comparing texts takes null and empty as equal, but a null field means that the
                // line does not reach it, so this is checked apart.
                ASSERT_EQ(leido.isNull(), esperado.isNull());
            }
        }
    }
}

TEST(LectorLineasEnvio, PassingOverLinesGivesTheLinesThatReadingThemGives)
{
    // Image-like lines ("36…") of many lengths, so that line ends fall on
    // both sides of each 64 KB read, among other lines; and the cases where
    // the passing must stop and leave the line to the reading.
    QByteArray largo;
    // One line in 97 is a "20" that breaks the run, and one in 11 ends in CR alone. Lengths go
    // from 2 to 151, so the line ends drift across the borders of the reads.
    for (int i = 0; i < 3000; ++i) {
        largo += (i % 97 == 0 ? QByteArray("20") : QByteArray("36")) + QByteArray(i % 150, char('a' + i % 26));
        largo += i % 11 == 0 ? "\r" : "\r\n";
    }
    const std::pair<const char*, QByteArray> casos[] = {
        {"many lines across reads", largo},
        {"a CR LF split across two reads", [] {
             QByteArray b;
             // 642 lines of 102 bytes are 65484; the 51 of the next line bring it to 65535, so its
             // CR is the last byte of a 64 KB read and its LF opens the next.
             for (int i = 0; i < 642; ++i)
                 b += "36" + QByteArray(98, 'x') + "\r\n";
             return b + "36" + QByteArray(49, 'y') + "\r\n36z\r\n20";
         }()},
        {"an LF inside a line", "36a\r\n36b\nc\r\n36d\r\n"},
        {"a line longer than the bound", "36a\r\n36" + QByteArray(2000, 'x') + "\r\n36b\r\n"},
        {"a last line without its end", "36a\r\n36b"},
        {"only a CR at the end", "36a\r"},
    };
    // The condition for passing over a line. A line with an LF inside is refused although it
    // starts with "36", so it has to come through the reading and appear in the list.
    const auto pasa = [](QByteArrayView l) { return l.startsWith("36") && !l.contains('\n'); };
    for (const auto& [nombre, bytes] : casos) {
        SCOPED_TRACE(nombre);
        QStringList porOmision;
        // In the usual pieces, then in pieces of other sizes (the check's
        // larger ones among them): the same lines wherever the reads end.
        for (const qsizetype trozo : {LectorLineasEnvio::kTrozo, qsizetype(4099), qsizetype(1) << 19}) {
            SCOPED_TRACE(trozo);
            QStringList leidas, conPasos;
            qint64 finLeidas = 0, finConPasos = 0;
            bool excedidaLeidas = false, excedidaConPasos = false;
            // The first round reads every line; the second passes over runs of images. Each has
            // its own list, end position and mark of a line over the bound.
            for (const bool pasar : {false, true}) {
                QByteArray copia = bytes;
                QBuffer b(&copia);
                b.open(QIODevice::ReadOnly);
                LectorLineasEnvio lector(b, LectorLineasEnvio::kLargoMaximo, trozo);
                QStringList& lineas = pasar ? conPasos : leidas;
                QByteArrayView v;
                while (lector.leerVista(v)) {
                    if (pasa(v)) {
                        // The 1 is the line just read; pasarMientras() adds those it passed over
                        // after it.
                        qint64 n = 1 + (pasar ? lector.pasarMientras(pasa) : 0);
                        // Neighbouring counts are merged, so a run of three is "#3" whether it was
                        // read one by one (#1, #2, #3) or passed over as 1 + 2. It also hides
                        // where a pass had to stop, for example at the end of a read.
                        if (!lineas.isEmpty() && lineas.last().startsWith(QLatin1Char('#')))
                            n += lineas.takeLast().mid(1).toLongLong();
                        lineas << QLatin1Char('#') + QString::number(n);
                    } else {
                        lineas << QString::fromLatin1(v);
                    }
                }
                (pasar ? finConPasos : finLeidas) = lector.posicion();
                (pasar ? excedidaConPasos : excedidaLeidas) = lector.excedida();
            }
            EXPECT_EQ(conPasos, leidas);
            // The same lines are not enough: both ways must also stop at the same byte and agree
            // on whether a line went over the bound.
            EXPECT_EQ(finConPasos, finLeidas);
            EXPECT_EQ(excedidaConPasos, excedidaLeidas);
            // The usual piece size comes first in the list, so its result is there when the other
            // sizes are compared with it.
            if (trozo == LectorLineasEnvio::kTrozo) {
                porOmision = leidas;
            } else {
                EXPECT_EQ(leidas, porOmision);
            }
        }
    }
}

TEST(RecorridoEnvio, ReadInPiecesItHandsOnWhatAWalkOfTheWholeHandsOn)
{
    QByteArray mezcla;
    for (int i = 0; i < 18; ++i) {
        const QByteArray linea = (i % 9 == 0 ? QByteArray("20") : i % 13 == 0 ? QByteArray("10") : QByteArray(i % 2 ? "35" : "36"))
                                 + QByteArray(i * 7 % 60, char('a' + i % 26));
        mezcla += linea + (i % 5 == 0 ? "\r" : "\r\n");
        if (i % 8 == 0)
            mezcla += "\r\n"; // a blank line
    }
    // With the two digits of its type this makes a line of 1024 characters, the longest that is
    // still accepted; the cases that add "zz" or "zzz" go over the bound.
    const QByteArray casi(1022, 'y');
    // Follows the odd line in several cases, so it shows whether both walks stop or go on at the
    // same place; its last image has no line end.
    const QByteArray cola = "20z\r\n36y\r\n36x";
    const std::pair<const char*, QByteArray> casos[] = {
        {"records, runs of images, blank lines, CR alone", mezcla},
        {"a last line without its end", mezcla + "20fin"},
        {"a last image without its end", mezcla + "36fin"},
        {"a CR alone at the end", mezcla + "36fin\r"},
        {"lines as long as a record can be", "10a\r\n20" + casi + "\r\n36" + casi + "\r\n36" + casi + "\r20" + casi},
        {"an LF alone in a record", mezcla + "20a\nb\r\n" + cola},
        {"an LF alone in an image", mezcla + "36a\nb\r\n" + cola},
        {"an LF alone at the very start", "\n" + mezcla},
        {"line ends of LF alone", "10a\n20b\n36c\n36d\n"},
        {"a record longer than the bound", mezcla + "20" + casi + "zz\r\n" + cola},
        {"an image longer than the bound", mezcla + "36" + casi + "zzz\r\n" + cola},
        {"a last line longer than the bound", mezcla + "20" + casi + "zz"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.first);
        const QByteArray& bytes = caso.second;
        QTemporaryFile f;
        ASSERT_TRUE(f.open());
        ASSERT_EQ(f.write(bytes), bytes.size());
        // The bytes must have left the write buffer before the walks read the file.
        ASSERT_TRUE(f.flush());
        // Two pieces cut at every byte near a line end and at some others,
        // and three cut at some pairs.
        const auto cercaDeUnFin = [&](qint64 c) {
            // Looks from three bytes before the cut to two after it, which takes in cuts before,
            // inside and just after a CR LF, the places where a piece could lose or double a line.
            for (qint64 i = qMax<qint64>(0, c - 3); i < qMin<qint64>(bytes.size(), c + 3); ++i)
                if (bytes.at(i) == '\r' || bytes.at(i) == '\n')
                    return true;
            return false;
        };
        QList<QList<qint64>> cortes;
        for (qint64 c = 1; c < bytes.size(); ++c)
            if (c % 61 == 0 || cercaDeUnFin(c))
                cortes << QList<qint64>{c};
        // Steps of 331 and 293 take a sample of the pairs; trying all of them would grow with the
        // square of the size.
        for (qint64 a = 1; a < bytes.size(); a += 331)
            for (qint64 b = a + 1; b < bytes.size(); b += 293)
                cortes << QList<qint64>{a, b};
        // An empty text means that the walk in pieces and the walk of the whole handed on the
        // same.
        for (const QList<qint64>& c : std::as_const(cortes))
            ASSERT_EQ(ObjetivoEnvio::compararRecorridos(f, c), QString());
        EXPECT_EQ(f.pos(), 0);
        ObjetivoEnvio::Sucesos entero;
        // Only contents that the whole walk goes through to the end are used here, so a refusal
        // can come only from the size limit.
        if (RecorridoEnvio::recorrer(f, entero.destino()) == RecorridoEnvio::Resultado::Completo) {
            // A piece that would hold more than it may hands nothing on.
            ObjetivoEnvio::Sucesos enPiezas;
            EXPECT_FALSE(RecorridoEnvio::recorrerEnPiezas(f, {bytes.size() / 2}, 100, enPiezas.destino()));
            // Nothing at all may have been handed on, not even the first piece; a caller can then
            // walk the whole file without receiving records twice.
            EXPECT_EQ(enPiezas.lista, QStringList());
            EXPECT_FALSE(entero.lista.isEmpty());
        }
    }
}

TEST(CamposEnvio, ADateFieldWithTodaysYearGivenReadsAsTheDateCheckReadsIt)
{
    // The date as the check of "dd/mm/yy" texts reads it, the clock asked.
    const auto comoLaComprobacion = [](const QString& seis) {
        // The length is checked first because mid() on a shorter text would quietly give shorter
        // parts.
        if (seis.size() != 6)
            return QDate();
        const QString texto = seis.mid(0, 2) + QLatin1Char('/') + seis.mid(2, 2) + QLatin1Char('/') + seis.mid(4, 2);
        if (!Tools::blnFechaValida(texto))
            return QDate();
        return QDate(Tools::intAnioCompleto(seis.mid(4, 2).toInt()), seis.mid(2, 2).toInt(), seis.mid(0, 2).toInt());
    };
    // Leap and common years, 31 April, day 00, month 13 and month 00, wrong lengths, and blanks,
    // signs or letters in place of digits, which a lenient number conversion might let through.
    const char* const campos[] = {"160326", "290224", "290225", "290200", "290276", "290277", "310426", "300426",
                                  "000126", "011326", "010026", "311299", "010100", "16032", "1603266", "",
                                  "16 326", "1a0326", "16/326", "-10326", "+10326", ("\xd1" "03260"), "161226"};
    // The full year of a two-digit one depends on the current year, so the same fields are read
    // from 2026, from the last day of 2049 and from the first of 2000.
    for (const QDateTime& hoy : {QDateTime(QDate(2026, 3, 16), QTime(10, 0)), QDateTime(QDate(2049, 12, 31), QTime(23, 0)),
                                 QDateTime(QDate(2000, 1, 1), QTime(0, 0))}) {
        Reloj::fijar(hoy);
        for (const char* c : campos) {
            const QString seis = QString::fromLatin1(c);
            SCOPED_TRACE(seis.toStdString() + " " + hoy.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(CamposEnvio::fechaDe(seis, hoy.date().year()), comoLaComprobacion(seis));
            // Without a year given the function has to reach the same date through the clock fixed
            // above.
            EXPECT_EQ(CamposEnvio::fechaDe(seis), comoLaComprobacion(seis));
        }
    }
    // The fixed clock is shared by the whole program. The loop uses only EXPECT, which does not
    // leave the test, so a failed comparison still gets here.
    Reloj::liberar();
}

TEST(CamposEnvio, AnAccountJoinedAtOnceIsThePartsAddedAndABlankTextIsOneTrimmedEmpty)
{
    // Null, empty, blank and filled parts in every place: the text and
    // whether it is null, as adding the parts gives them.
    const QString partes[] = {QString(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("9163"),
                              QStringLiteral("0001"), QStringLiteral("12"), QStringLiteral("1234567890")};
    // Seven values in four places are 2401 combinations, so each part is tried as null, empty and
    // blank next to all the others.
    for (const QString& a : partes)
        for (const QString& b : partes)
            for (const QString& c : partes)
                for (const QString& d : partes) {
                    const QString sumada = a + b + c + d;
                    const QString junta = CamposEnvio::cuenta(a, b, c, d);
                    ASSERT_EQ(junta, sumada) << a.isNull() << b.isNull() << c.isNull() << d.isNull();
                    // Four null parts must give a null account and not an empty one, a difference
                    // the comparison of texts does not see.
                    ASSERT_EQ(junta.isNull(), sumada.isNull()) << a.size() << b.size() << c.size() << d.size();
                }
    // U+2026 is what byte 85 becomes in Windows-1252 and is not a blank, while U+0085 itself is
    // one. The others are the no-break and the ideographic space, blanks around a letter, and a
    // control character that trimming keeps.
    const QString textos[] = {QString(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral(" \t\r\n\v\f"),
                              QString(QChar(0x00A0)), QString(QChar(0x0085)), QString(QChar(0x2026)),
                              QString(QChar(0x3000)), QStringLiteral(" x "), QStringLiteral("x"), QString(QChar(0x1F))};
    for (const QString& t : textos)
        EXPECT_EQ(CamposEnvio::enBlanco(t), t.trimmed().isEmpty()) << t.toStdString();
}

TEST(CamposEnvio, FieldsAndAmountsReadAsTheirPatternsReadThem)
{
    // A field is its positions trimmed, empty but not null once the line
    // reaches them.
    const QString linea = QStringLiteral("20  AB  \t 12 ") + QChar(0x00a0) + QStringLiteral("x   ");
    for (int desde = 1; desde <= linea.size() + 2; ++desde)
        for (int hasta = desde; hasta <= linea.size() + 3; ++hasta) {
            SCOPED_TRACE(std::to_string(desde) + "-" + std::to_string(hasta));
            // Positions count from 1 and include both ends: 5 to 6 is mid(4, 2), which gives "AB"
            // here. A line that ends before the first position gives null, and one that reaches it
            // gives at least an empty text.
            const QString esperado = linea.size() < desde ? QString() : linea.mid(desde - 1, hasta - desde + 1).trimmed();
            const QString leido = CamposEnvio::campo(linea, desde, hasta);
            EXPECT_EQ(leido, esperado);
            EXPECT_EQ(leido.isNull(), esperado.isNull());
        }

    // Amounts: an optional sign (none for a document) and digits, within
    // the largest amount given.
    const auto comoElPatron = [](const QString& texto, const char* patron, qint64 maximo) {
        // The plain way: trim, match the pattern, convert, compare with the limit. A text that
        // fails at any step gives an empty amount, not zero cents.
        const QString t = texto.trimmed();
        if (!QRegularExpression(QString::fromLatin1(patron)).match(t).hasMatch())
            return Importe();
        bool ok = false;
        const qint64 c = t.toLongLong(&ok);
        // A number too big for 64 bits fails the conversion, so it is refused and does not wrap
        // round. The limit itself is still accepted, on both sides of zero.
        return !ok || c > maximo || c < -maximo ? Importe() : Importe::deCentimos(c);
    };
    // Values on each side of the limits, long runs of leading zeros, signs alone or doubled, and
    // forms a general conversion might accept, such as 1e3 or 0x10. The full-width and Arabic
    // digits are refused because the pattern takes only 0 to 9.
    const QString textos[] = {QString(), QStringLiteral(""), QStringLiteral("   "), QStringLiteral("0"), QStringLiteral("+0"),
                              QStringLiteral("-0"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("+-1"),
                              QStringLiteral("12 3"), QStringLiteral(" 0000000001000 "), QStringLiteral("\t123\n"),
                              QStringLiteral("123\n\n"), QStringLiteral("-000000001234"), QStringLiteral("+000000001234"),
                              QStringLiteral("0999999999999"), QStringLiteral("999999999999"), QStringLiteral("1000000000000"),
                              QStringLiteral("-999999999999"), QStringLiteral("-1000000000000"), QStringLiteral("999999999999999"),
                              QStringLiteral("1000000000000000"), QStringLiteral("9223372036854775807"),
                              QStringLiteral("9223372036854775808"), QStringLiteral("-9223372036854775808"),
                              QStringLiteral("99999999999999999999999999"), QStringLiteral("00000000000000000000000000012"),
                              QStringLiteral("1e3"), QStringLiteral("0x10"), QStringLiteral("1.5"), QStringLiteral("1,5"),
                              QStringLiteral("12a"), QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92"), QString::fromUtf8("\xd9\xa1\xd9\xa2"),
                              QString::fromUtf8("\xc2\xa0" "12" "\xc2\xa0")};
    for (const QString& t : textos) {
        SCOPED_TRACE(t.toStdString());
        // The same text is read under the limit of one amount and under that of a total, so values
        // between the two must be refused by one and accepted by the other.
        for (const qint64 maximo : {Importe::kMaximoCentimos, CamposEnvio::kMaximoTotal})
            EXPECT_EQ(CamposEnvio::centimosDe(t, maximo), comoElPatron(t, "^[+-]?[0-9]+$", maximo));
        // A document's amount takes no sign: "+000000001234" is read by the function above and
        // refused by this one.
        EXPECT_EQ(CamposEnvio::importeDocumento(t), comoElPatron(t, "^[0-9]+$", Importe::kMaximoCentimos));
    }
}

} // namespace

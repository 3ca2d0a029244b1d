/*
 * Drives the bulk-entry grid rules of AltaMasiva against a real fpSpread and a small test
 * database, with no window and no user. Documents are stored first and loaded into the grid with
 * CargarTalonesSR, or rows are typed straight into the cells; then mover() replays a cursor move
 * through ProcesarCambioCelda, which is where looking up, padding, locking, checking and saving
 * happen. Results are read on both sides, from the cells and from the Talones table, because a
 * rule may change one and not the other. The fixture also shares global settings and the recorded
 * message boxes, so an answer has to be queued with MsgBox::nextAnswer before the call that shows
 * a box.
 */
#include "AltaMasiva.h"

#include "CTalonesDB.h"
#include "ConsultasBolsa.h"
#include "DigitosControl.h"
#include "DocumentosRemesasFixture.h"
#include "ImagenesDocumento.h"
#include "fpSpread.h"

#include <QDir>
#include <QFile>

#include <iterator>
#include <memory>

namespace {

// The stored form of an account is twenty digits in a row. The grid shows the same digits split 4,
// 4, 2 and 10 by middle dots, so kCuenta and kCuentaTexto must be changed together.
const QString kCuenta = QStringLiteral("21000418450200051332");
const QString kCuentaTexto = QString::fromUtf8("2100·0418·45·0200051332");
const QString kOtraCuenta = QStringLiteral("21000418400200051333");

// The digit is computed over code and number joined, so for 4200 and 1234567 the input is
// 42001234567. A test that changes either of the two has to compute it again, or the row gains an
// incidence it did not mean to have.
QString dcNumero(const QString& codigo, const QString& numero)
{
    return Globals::strDigitoControlDocumento(codigo + numero);
}

/// The bag's grid and its rules over a small database: company A01, its bag
/// (remittance 2), the visible codes 4200, 8200, 8300, 9000, 9100 and 7700.
class AltaMasivaTest : public DocumentosRemesasFixture {
protected:
    // The order matters: the base fixture comes first because the folder and the database are used
    // right after it, and the global settings must stand before CargarTiposDocumento reads the
    // types file. A fatal failure here keeps googletest from running the test body.
    void SetUp() override
    {
        DocumentosRemesasFixture::SetUp();
        gintIdioma = 1;
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
        // The file has two sections and the visible codes come from the second. "Cheque=42" stands
        // before that header, so it must not turn up among the codes.
        gstrFicheroTiposDoc = carpeta.write(QStringLiteral("tipos.txt"),
                                            "[TIPOS VALIDOS]\r\nCheque=42\r\n[TIPOS VISIBLES]\r\n4200=4200 Cheque\r\n"
                                            "8200=8200 Pagare\r\n8300=8300 Pagare\r\n9000=9000 Pagare\r\n"
                                            "9100=9100 Pagare\r\n7700=7700 Otro\r\n");
        // The remittance and gstrIdRemesaSR have to carry the same number, since that global tells
        // the grid which remittance is the bag. talonBolsa() puts its documents in number 2 as
        // well.
        remesa(2, QStringLiteral("A01"), QStringLiteral("SR"));
        gstrIdRemesaSR = QStringLiteral("2");
        spr = std::make_unique<fpSpread>();
        spr->setObjectName(QStringLiteral("sprOrdenes"));
        AltaMasiva::PrepararGrid(spr.get());
        am = std::make_unique<AltaMasiva>(spr.get());
        ASSERT_TRUE(am->CargarTiposDocumento());
    }

    /// A typed row at the end: account text, number, code, amount, due date.
    int fila(const QString& cuenta, const QString& numero, const QString& codigo = QStringLiteral("4200"),
             const QString& importe = QStringLiteral("12,50"), const QString& fecha = QStringLiteral("01/04/2026"))
    {
        // Grid rows count from 1, so the new last row is the old maximum plus one, and on an empty
        // grid it is row 1.
        const int f = spr->MaxRows() + 1;
        spr->setMaxRows(f);
        spr->SetText(AltaMasiva::ColCuenta, f, cuenta);
        spr->SetText(AltaMasiva::ColNumDoc, f, numero);
        // Both check digits are computed from what was typed, so that by default a row fails for
        // nothing but what its test puts wrong. An empty number or code leaves its digit empty
        // too.
        spr->SetText(AltaMasiva::ColDCNumDoc, f, numero.isEmpty() ? QString() : dcNumero(codigo, numero));
        spr->SetText(AltaMasiva::ColCodDoc, f, codigo);
        spr->SetText(AltaMasiva::ColDCCodDoc, f, codigo.isEmpty() ? QString() : Globals::strDigitoControlEntidad(codigo));
        spr->SetText(AltaMasiva::ColImporte, f, importe);
        spr->SetText(AltaMasiva::ColFechaVto, f, fecha);
        spr->SetText(AltaMasiva::ColManual, f, QStringLiteral("S"));
        return f;
    }
    /// A row added by hand (the Insert key marks it manual); a row without
    /// that mark is a reader's, whose save needs its scans.
    int filaVacia()
    {
        const int f = spr->MaxRows() + 1;
        spr->setMaxRows(f);
        spr->SetText(AltaMasiva::ColManual, f, QStringLiteral("S"));
        return f;
    }
    /// A stored bag document that passes every rule once checked.
    static void talonBolsa(qint64 id, int estado, const QString& numero, const QVariant& idCuenta = 5)
    {
        // Amounts are stored in cents: 1250 here is the cell text "12,50". The date is stored as
        // year-month-day and shown in the format set in SetUp.
        talon(id, 2, idCuenta, 1250, estado, numero, QStringLiteral("2026-04-01"), QStringLiteral("4200"));
        // talon() is given no check digits, so they are written afterwards. Tests that want a
        // document to fail its checks call talon() directly and leave out this step.
        sql(QStringLiteral("UPDATE Talones SET CCDoc = ?, ChkDoc = ? WHERE IdTalon = ?"),
            {Globals::strDigitoControlEntidad(QStringLiteral("4200")), dcNumero(QStringLiteral("4200"), numero), id});
    }
    // The column name is spliced into the statement because SQL cannot bind an identifier; the id
    // is bound as usual. Pass literal column names only.
    static QVariant campo(qint64 id, const char* columna)
    {
        return valor(QStringLiteral("SELECT %1 FROM Talones WHERE IdTalon = ?").arg(QString::fromLatin1(columna)), {id});
    }
    QString celda(int col, int f) const { return spr->GetText(col, f); }
    bool bloqueada(int col, int f) const
    {
        // Lock() answers for the cell chosen by setCol and setRow, which is separate from the
        // active cell. Reading a lock therefore does not move the clerk's cursor.
        spr->setCol(col);
        spr->setRow(f);
        return spr->Lock();
    }
    // Gives the number of the picture in the state cell. After a load it equals the document's
    // state: 1 good, 2 switched off, 3 in error, 4 several holders or no account settled.
    int imagen(int f) const
    {
        spr->setCol(AltaMasiva::ColEstado);
        spr->setRow(f);
        return spr->TypePictPicture();
    }
    /// The cursor moves, as the grid's leave-cell event reports it.
    AltaMasiva::Pasos mover(int col, int row, int newCol, int newRow)
    {
        // The cell being left is made active first, so that the rules see the grid as it stands
        // when the event fires, before the cursor has moved.
        spr->SetActiveCell(col, row);
        const AltaMasiva::Pasos p = am->ProcesarCambioCelda(col, row, newCol, newRow);
        // The move is completed only when the rules ask for no other cell and the target is a real
        // row. When activarCol is set the cursor stays on the old cell, and the test looks at the
        // returned steps instead.
        if (newRow >= 1 && p.activarCol == 0)
            spr->SetActiveCell(newCol, newRow);
        return p;
    }

    // Members are destroyed in reverse order, so declaring the grid first makes it outlive
    // AltaMasiva, which was built on a raw pointer to it. Swapping these two lines would leave
    // that pointer dangling during teardown.
    std::unique_ptr<fpSpread> spr;
    std::unique_ptr<AltaMasiva> am;
};

} // namespace

// The header is matched without regard to case, blanks around code and text are trimmed, and a
// line without "=" is skipped, so "[OTRA]" does not end the section. The split is at the first
// "=", which keeps the second one inside the description of 8200. Without the header there are no
// codes at all.
TEST(AltaMasivaTipos, VisibleCodesAreTheLinesAfterTheirHeader)
{
    const AltaMasiva::TiposVisibles t = AltaMasiva::LeerTiposVisibles(
        {QStringLiteral("[TIPOS VALIDOS]"), QStringLiteral("Cheque=42"), QStringLiteral("[Tipos Visibles]"),
         QStringLiteral(" 4200 = 4200 Cheque "), QStringLiteral("sin igual"), QStringLiteral("[OTRA]"),
         QStringLiteral("8200=8200 Pagaré=a la orden")});
    EXPECT_EQ(t.codigos, (QStringList{QStringLiteral("4200"), QStringLiteral("8200")}));
    EXPECT_EQ(t.descripciones,
              (QStringList{QStringLiteral("4200 Cheque"), QString::fromUtf8("8200 Pagaré=a la orden")}));
    EXPECT_TRUE(AltaMasiva::LeerTiposVisibles({QStringLiteral("A=1")}).codigos.isEmpty());
}

TEST_F(AltaMasivaTest, TheFamiliesOfTheVisibleCodesAreComparedWhole)
{
    // The codes are joined by tabs in the order of the file, not sorted: 7700 stays last because
    // its line is last.
    EXPECT_EQ(am->mstrTiposDoc(), QStringLiteral("4200\t8200\t8300\t9000\t9100\t7700"));
    // A family is the first two digits of a code, so 4200 gives 42.
    EXPECT_TRUE(am->familias().contiene(QStringLiteral("42")));
    // "20" stands inside "4200" but is no family.
    EXPECT_FALSE(am->familias().contiene(QStringLiteral("20")));
    EXPECT_TRUE(am->strLineasTipos().startsWith(QStringLiteral("4200 Cheque\r\n8200 Pagare\r\n")));
}

TEST_F(AltaMasivaTest, AMissingTypesFileIsToldAndLeavesNoCodes)
{
    // The path is pointed at a name that was never written in the test folder, so the read fails
    // for lack of a file and not because of its content.
    gstrFicheroTiposDoc = QDir(carpeta.path()).filePath(QStringLiteral("no.txt"));
    MsgBox::nextAnswer(vb::vbOK);
    // A second object is needed because the one from SetUp has already loaded its codes, and the
    // last check would then see those.
    AltaMasiva otra(spr.get());
    EXPECT_FALSE(otra.CargarTiposDocumento());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().title, QStringLiteral("Validación de Tipos de Documento"));
    EXPECT_TRUE(otra.mstrTiposDoc().isEmpty());
}

// Decides which cells make a row count as typed. Everything that saves depends on this answer,
// since a row judged empty is never stored.
TEST_F(AltaMasivaTest, EmptyRowTest)
{
    struct Caso {
        const char* nombre;
        int col;
        const char* texto;
        bool vacia;
    };
    // The amount is judged by its value: "0" and "0,00" are nothing, while "0,50" is content, so
    // the fraction must not be cut off before comparing. Text that is no number counts as content,
    // so that what the clerk typed is not silently dropped.
    const Caso casos[] = {
        {"nothing", 0, "", true},
        {"a due date alone", AltaMasiva::ColFechaVto, "01/04/2026", true},
        {"an amount of zero", AltaMasiva::ColImporte, "0,00", true},
        {"a bare zero", AltaMasiva::ColImporte, "0", true},
        {"half a euro", AltaMasiva::ColImporte, "0,50", false},
        {"an amount", AltaMasiva::ColImporte, "1.234,56", false},
        {"an unreadable amount is content", AltaMasiva::ColImporte, "abc", false},
        {"blanks", AltaMasiva::ColNumDoc, "   ", true},
        {"a number", AltaMasiva::ColNumDoc, "1", false},
        {"a customer name", AltaMasiva::ColNombre, "X", false},
        {"hidden columns do not count", AltaMasiva::ColModificada, "S", true},
    };
    for (const Caso& c : casos) {
        spr->setMaxRows(0);
        // The helper writes the manual mark into the row, so the first case also shows that the
        // mark alone does not make a row count as typed.
        const int f = filaVacia();
        // Column 0 stands for no cell at all, and the row is then left as it was added.
        if (c.col > 0)
            spr->SetText(c.col, f, QString::fromUtf8(c.texto));
        EXPECT_EQ(am->blnLineaVacia(f), c.vacia) << c.nombre;
    }
}

// Follows five bag documents through one load, each in a different situation, and checks state,
// picture, letter, image mark and locks together. Rows come out in the order of the document ids.
TEST_F(AltaMasivaTest, TheBagLoadsWithStatesPicturesImageMarksAndLocks)
{
    cuenta(5, kCuenta, QStringLiteral("C01"), QStringLiteral("O'BRIEN"));
    talonBolsa(10, 1, QStringLiteral("1111111"));
    talonBolsa(11, 3, QStringLiteral("2222222"));                 // passes now: promoted
    talon(12, 2, 5, 1000, 3, QStringLiteral("3333333"));           // wrong check digits: stays
    talonBolsa(13, 2, QStringLiteral("4444444"));                 // switched off: never promoted
    talonBolsa(14, 4, QStringLiteral("5555555"), QVariant());      // no account
    talon(15, 1, 5, 500, 1, QStringLiteral("6666666"));            // another bag
    // This document and its remittance belong to another company, so the load must give five rows
    // and not six.
    sql(QStringLiteral("UPDATE Talones SET IdRemesa = 3 WHERE IdTalon = 15"));
    remesa(3, QStringLiteral("B02"), QStringLiteral("SR"));
    // Documents 10 and 14 have both sides whole. In 11 the back is empty with size 0, and in 13
    // the size of the back is NULL, so both must be marked as having no images; 12 has no image
    // row at all.
    sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, SizeImgREV, "
                       "NombreImg) VALUES (10, x'01', 1, x'02', 1, 'A.TIF'), (14, x'01', 1, x'02', 1, 'B.TIF'), "
                       "(11, x'01', 1, x'', 0, 'C.TIF'), (13, x'01', 1, x'02', NULL, 'D.TIF')"));

    am->CargarTalonesSR();

    ASSERT_EQ(spr->MaxRows(), 5);
    // One expected row: the picture in the state cell, the line letter (B good, E in error, empty
    // when switched off), the image mark and the state left in the database.
    struct Esperado {
        const char* id;
        int imagen;
        const char* letra;
        const char* marca;
        int estadoBD;
    };
    // Document 11 is stored in state 3 and expected as 1, both in the grid and in the table,
    // because the load checks it, finds nothing wrong and promotes it. Document 12 lacks its check
    // digits and stays at 3, and 13 stays at 2 although it would pass.
    const Esperado esperado[] = {
        {"10", 1, "B", "S", 1}, {"11", 1, "B", "N", 1}, {"12", 3, "E", "N", 3}, {"13", 2, "", "N", 2}, {"14", 4, "E", "S", 4},
    };
    for (int f = 1; f <= 5; ++f) {
        const Esperado& e = esperado[f - 1];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(celda(AltaMasiva::ColIdTalon, f), QString::fromLatin1(e.id));
        EXPECT_EQ(imagen(f), e.imagen);
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, f), QString::fromLatin1(e.letra));
        EXPECT_EQ(celda(AltaMasiva::ColImagen, f), QString::fromLatin1(e.marca));
        EXPECT_EQ(campo(QString::fromLatin1(e.id).toLongLong(), "Estado").toInt(), e.estadoBD);
    }
    EXPECT_EQ(celda(AltaMasiva::ColCuenta, 1), kCuentaTexto);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 1), QStringLiteral("12,50"));
    EXPECT_EQ(celda(AltaMasiva::ColFechaVto, 1), QStringLiteral("01/04/2026"));
    EXPECT_EQ(celda(AltaMasiva::ColNombre, 1), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(celda(AltaMasiva::ColCliente, 1), QStringLiteral("C01"));
    // Row 3 is document 12, the one without check digits, and it has to say why it fails.
    EXPECT_FALSE(celda(AltaMasiva::ColIncidencias, 3).isEmpty());
    // Stored images: picture and account locked, amount open; a row
    // without an account keeps its account open.
    EXPECT_TRUE(bloqueada(AltaMasiva::ColCuenta, 1));
    EXPECT_TRUE(bloqueada(AltaMasiva::ColNumDoc, 1));
    EXPECT_FALSE(bloqueada(AltaMasiva::ColImporte, 1));
    EXPECT_FALSE(bloqueada(AltaMasiva::ColCuenta, 5));
    EXPECT_TRUE(celda(AltaMasiva::ColCuenta, 5).isEmpty());
    // No images: a manual row, every data cell open.
    EXPECT_EQ(celda(AltaMasiva::ColManual, 2), QStringLiteral("S"));
    for (int c = AltaMasiva::ColCuenta; c <= AltaMasiva::ColCliente; ++c)
        EXPECT_FALSE(bloqueada(c, 2)) << c;
    // The state cell is never for typing, so it stays locked even in a row whose data cells are
    // all open.
    EXPECT_TRUE(bloqueada(AltaMasiva::ColEstado, 2));
}

// The load and ImagenesDocumento::blnTieneImagen each decide whether a document has images. The
// expected value is taken from the latter and not from a table, so the two cannot drift apart
// without this test failing.
TEST_F(AltaMasivaTest, TheBagMarksARowImagedExactlyWhenTheDocumentsImagesTestSaysSo)
{
    cuenta(5, kCuenta);
    // Image rows at the edges of the test: a side of size 0 with bytes, a
    // size without bytes, no name, no sizes.
    const struct {
        const char* caso;
        const char* valores;
    } casos[] = {
        {"both sides whole", "x'01', 1, x'02', 1, 'A.TIF'"},
        {"a back of size 0 with bytes", "x'01', 1, x'02', 0, 'B.TIF'"},
        {"a front of size 0 with bytes", "x'01', 0, x'02', 1, 'C.TIF'"},
        {"sizes without bytes", "NULL, 1, NULL, 1, 'D.TIF'"},
        {"no name", "x'01', 1, x'02', 1, NULL"},
        {"no sizes", "x'01', NULL, x'02', NULL, 'E.TIF'"},
        {"sizes as text", "x'01', '1', x'02', '1', 'F.TIF'"},
    };
    qint64 id = 10;
    for (const auto& c : casos) {
        // The number is the id padded to seven figures, 0000010 for the first, so no two rows
        // share one and no duplicate is reported.
        talonBolsa(id, 1, QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0')));
        // The values are spliced in as SQL text because they contain blob literals, NULL and
        // quoted sizes, which keep their exact type that way. Only the id is bound.
        sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, SizeImgREV, "
                           "NombreImg) VALUES (?, %1)")
                .arg(QString::fromLatin1(c.valores)),
            {id});
        ++id;
    }
    am->CargarTalonesSR();
    ASSERT_EQ(spr->MaxRows(), int(std::size(casos)));
    for (int f = 1; f <= spr->MaxRows(); ++f) {
        SCOPED_TRACE(casos[f - 1].caso);
        // The row the clerk is on: the first one at the load, the others entered.
        if (f > 1)
            mover(AltaMasiva::ColImporte, f - 1, AltaMasiva::ColImporte, f);
        // Image mark, manual mark and account lock all hang on this one answer: with images S,
        // empty and locked; without them N, S and open.
        const bool conImagenes = ImagenesDocumento::blnTieneImagen(am->IdFila(f));
        EXPECT_EQ(celda(AltaMasiva::ColImagen, f), conImagenes ? QStringLiteral("S") : QStringLiteral("N"));
        EXPECT_EQ(celda(AltaMasiva::ColManual, f), conImagenes ? QString() : QStringLiteral("S"));
        EXPECT_EQ(bloqueada(AltaMasiva::ColCuenta, f), conImagenes);
    }
}

// For the load, ConsultasBolsa answers the duplicate question from look-ups read together, while
// CTalonesDB asks the database for one document. Both ways must agree for every kind of duplicate
// listed here, first answer by answer and then through the texts the grid shows.
TEST_F(AltaMasivaTest, TheBagsLookUpsReadAtOnceGiveWhatEachRowsOwnCheckGives)
{
    cuenta(5, kCuenta);
    cuenta(6, kOtraCuenta, QStringLiteral("C02"));
    sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) VALUES (7, ?, NULL, 'ES12')"),
        {kCuenta}); // the same account held by nobody, in another company's use
    // Remittance 3 belongs to another company and 4 to the bag's own, so the documents below can
    // repeat a number inside the bag, elsewhere in the same company, or in a foreign one.
    remesa(3, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("AJENA"));
    remesa(4, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("PROPIA"));
    const struct {
        qint64 id;
        qint64 remesa;
        QVariant cuenta;
        int estado;
        const char* numero;
    } documentos[] = {
        {10, 2, 5, 1, "1111111"}, {11, 2, 5, 1, "1111111"},  // twice in the bag
        {12, 2, 5, 1, "2222222"}, {30, 4, 5, 1, "2222222"},  // and in another remittance of the company
        {13, 2, 5, 3, "3333333"}, {31, 3, 7, 1, "3333333"},  // and in another company's
        {14, 2, 5, 1, "4444444"}, {32, 4, 5, 3, "4444444"},  // an erroneous one does not count
        {15, 2, 5, 3, "5555555"}, {16, 2, 5, 3, "5555555"},  // both pass but the first: the load promotes it
        {17, 2, 6, 1, "1111111"},                             // the same number on another account
        {18, 2, QVariant(), 3, "6666666"}, {33, 4, 5, 1, "6666666"}, // no account
        {19, 2, 5, 2, "7777777"}, {34, 3, 7, 1, "7777777"},  // switched off
        {20, 2, 5, 4, "8888888"},                             // several holders
        {21, 2, 5, 1, ""},        {35, 4, 5, 1, ""},         // no number
        {22, 2, 5, 1, "AB12345"}, {36, 3, 7, 1, "ab12345"},  // letters, another case
    };
    for (const auto& d : documentos) {
        const QString numero = QString::fromLatin1(d.numero);
        // An empty number and one with letters both fail this conversion and go through talon()
        // without check digits. The others go through talonBolsa().
        bool cifras = false;
        numero.toLongLong(&cifras);
        if (cifras)
            talonBolsa(d.id, d.estado, numero, d.cuenta);
        else // no check digit can be computed
            talon(d.id, 2, d.cuenta, 1250, d.estado, numero, QStringLiteral("2026-04-01"), QStringLiteral("4200"));
        // Both helpers create the document in the bag; this moves the ones numbered from 30 to
        // their own remittance.
        sql(QStringLiteral("UPDATE Talones SET IdRemesa = ? WHERE IdTalon = ?"), {d.remesa, d.id});
    }
    // Built once the documents are all stored, so that the look-ups it holds cover them.
    ConsultasBolsa consultas(2);
    for (int i = 10; i <= 22; ++i) {
        SCOPED_TRACE(i);
        const Recordset rs = CTalonesDB().GetTalon(double(i));
        const QString cuentaCli = rs.value(QStringLiteral("CuentaCli")).toString();
        const QString numero = rs.value(QStringLiteral("NumDoc")).toString();
        // The id passed in is tried as the document's own, as empty and as "0", since a row that
        // is not stored yet has no real id to give.
        for (const QString& id : {QString::number(i), QString(), QStringLiteral("0")}) {
            const DocumentoExistente a = consultas.duplicado(cuentaCli, numero, id);
            const DocumentoExistente b = CTalonesDB().GetDocumentoExistente(cuentaCli, numero, id);
            EXPECT_EQ(a.existe, b.existe) << id.toStdString();
            EXPECT_EQ(a.descripcion, b.descripcion);
            EXPECT_EQ(a.idOrdenante, b.idOrdenante);
            EXPECT_EQ(a.nombreEmpresa, b.nombreEmpresa);
        }
    }
    // The load with the look-ups read at once, then each row checked alone.
    am->CargarTalonesSR();
    ASSERT_EQ(spr->MaxRows(), 13);
    // Taken before the second pass, because ValidarFila writes the incidences of the row again and
    // the loaded texts would be lost.
    QStringList alCargar;
    QStringList estados;
    for (int f = 1; f <= spr->MaxRows(); ++f) {
        alCargar << celda(AltaMasiva::ColIdTalon, f) + QLatin1Char('|') + celda(AltaMasiva::ColIncidencias, f) + QLatin1Char('|')
                        + celda(AltaMasiva::ColCliente, f);
        estados << celda(AltaMasiva::ColIdTalon, f) + QLatin1Char('|') + campo(qint64(am->IdFila(f)), "Estado").toString();
    }
    // Only 15 changes, from 3 to 1. When it is checked, 16 has the same number but is in error and
    // does not count; when 16 is checked, 15 is already good and counts, so 16 stays at 3.
    // Documents 10 and 11 repeat each other and still keep state 1: the load promotes but does not
    // lower a state here.
    EXPECT_EQ(estados.join(QLatin1Char(' ')), QStringLiteral("10|1 11|1 12|1 13|3 14|1 15|1 16|3 17|1 18|3 19|2 20|4 21|1 22|1"));
    for (int f = 1; f <= spr->MaxRows(); ++f) {
        // The old text is cleared first, so that a match afterwards can come only from the new
        // check.
        spr->SetText(AltaMasiva::ColIncidencias, f, QString());
        am->ValidarFila(f, false, true);
    }
    for (int f = 1; f <= spr->MaxRows(); ++f)
        EXPECT_EQ(alCargar.at(f - 1), celda(AltaMasiva::ColIdTalon, f) + QLatin1Char('|') + celda(AltaMasiva::ColIncidencias, f)
                                          + QLatin1Char('|') + celda(AltaMasiva::ColCliente, f));
}

// The load of the whole bag and RecargarTalonSR write the same cells by separate calls. This holds
// the two to the same text for repeated, missing, empty, impossible and time-bearing dates, and
// for an account stored with blanks around it.
TEST_F(AltaMasivaTest, TheLoadShowsEveryAccountAndDueDateAsTheRowsOwnRewriteShowsThem)
{
    cuenta(5, kCuenta);
    cuenta(6, kOtraCuenta, QStringLiteral("C02"));
    sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) VALUES (7, ?, 'C01', 'ES12')"),
        {QStringLiteral(" ") + kCuenta + QStringLiteral(" ")}); // the same account with blanks around
    const struct {
        qint64 id;
        QVariant cuenta;
        QVariant vto;
    } documentos[] = {
        {10, 5, QStringLiteral("2026-04-01")}, {11, 5, QStringLiteral("2026-04-01")}, // repeated
        {12, 6, QStringLiteral("2026-04-01")}, {13, 7, QStringLiteral("2025-12-31")},
        {14, 5, QStringLiteral("2025-12-31")}, {15, QVariant(), QStringLiteral("2025-12-31")},
        {16, 6, QVariant()},                   {17, 5, QStringLiteral("")},
        {18, 5, QStringLiteral("2026-02-30")}, {19, 5, QStringLiteral("2026-04-01 10:00")},
        {20, 5, QStringLiteral("2026-04-01")}, {21, QVariant(), QStringLiteral("2026-04-01")},
    };
    for (const auto& d : documentos) {
        // Numbers run from 1000010, all different and seven figures long, so neither duplicates
        // nor padding play a part.
        talonBolsa(d.id, 1, QStringLiteral("%1").arg(1000000 + d.id), d.cuenta);
        sql(QStringLiteral("UPDATE Talones SET FecVto = ? WHERE IdTalon = ?"), {d.vto, d.id});
    }
    am->CargarTalonesSR();
    ASSERT_EQ(spr->MaxRows(), 12);
    // The first row is pinned to literal texts; the loop below only compares the two ways with
    // each other and would not notice the same error in both.
    EXPECT_EQ(celda(AltaMasiva::ColCuenta, 1), QString::fromUtf8("2100·0418·45·0200051332"));
    EXPECT_EQ(celda(AltaMasiva::ColFechaVto, 1), QStringLiteral("01/04/2026"));
    for (int f = 1; f <= spr->MaxRows(); ++f) {
        SCOPED_TRACE(f);
        const QString cuentaCargada = celda(AltaMasiva::ColCuenta, f);
        const QString vtoCargado = celda(AltaMasiva::ColFechaVto, f);
        // Both cells are spoiled on purpose, so that equality can only come from the reload having
        // written them.
        spr->SetText(AltaMasiva::ColCuenta, f, QStringLiteral("x"));
        spr->SetText(AltaMasiva::ColFechaVto, f, QString());
        am->RecargarTalonSR(am->IdFila(f), f);
        EXPECT_EQ(cuentaCargada, celda(AltaMasiva::ColCuenta, f));
        EXPECT_EQ(vtoCargado, celda(AltaMasiva::ColFechaVto, f));
    }
}

// A document can leave the bag while it is still shown. Saving and deleting must each notice it,
// tell the clerk, leave the stored document alone and drop the row.
TEST_F(AltaMasivaTest, ADocumentAnotherWorkstationTookIsNeitherSavedNorDeletedAndItsRowGoes)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 1, QStringLiteral("1111111"));
    talonBolsa(11, 1, QStringLiteral("2222222"));
    am->CargarTalonesSR();
    // Meanwhile another workstation distributed both.
    remesa(4, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("ENVIADA"), QStringLiteral("2026-03-01"), 2500);
    sql(QStringLiteral("UPDATE Talones SET IdRemesa = 4"));
    // Writing the text does not by itself tell the rules of a change; CeldaCambiada does, as the
    // grid's change event would. Without that call the row would not be pending and nothing would
    // be tried.
    spr->SetText(AltaMasiva::ColImporte, 1, QStringLiteral("77,00"));
    am->CeldaCambiada(AltaMasiva::ColImporte, 1);
    MsgBox::nextAnswer(vb::vbOK);
    const AltaMasiva::Pasos p = mover(AltaMasiva::ColImporte, 1, AltaMasiva::ColImporte, 2);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().last().text, QString::fromUtf8("El documento 2100·1111111 ya no está en la bolsa: otro puesto lo ha "
                                                     "remesado o borrado.\r\nNo se han guardado los cambios y se quita "
                                                     "de la lista."));
    // The typed 77,00 would be 7700 in the table. The amount still being 1250 shows that the save
    // was given up whole.
    EXPECT_EQ(campo(10, "IdRemesa").toInt(), 4);
    EXPECT_EQ(campo(10, "Importe").toInt(), 1250);
    // The row is not removed while the cursor change is being processed; the steps only ask for
    // it, and QuitarFilasFueraDeBolsa does it afterwards. Removing it earlier would shift the row
    // numbers the move is still using.
    EXPECT_TRUE(p.quitarFilas);
    EXPECT_TRUE(am->QuitarFilasFueraDeBolsa());
    ASSERT_EQ(spr->MaxRows(), 1);
    // With the first row gone, document 11 moves up from row 2 to row 1.
    EXPECT_EQ(am->IdFila(1), 11);

    spr->SetActiveCell(AltaMasiva::ColImporte, 1);
    MsgBox::nextAnswer(vb::vbOK);
    // Deleting works on the active row and drops it at once, so nothing is left for
    // QuitarFilasFueraDeBolsa, which then answers false.
    am->BorrarFila();
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown().last().text.endsWith(QStringLiteral("No se ha borrado y se quita de la lista.")));
    EXPECT_EQ(campo(11, "IdRemesa").toInt(), 4);
    EXPECT_EQ(spr->MaxRows(), 0);
    EXPECT_FALSE(am->QuitarFilasFueraDeBolsa()) << "the deleted row is not dropped twice";
}

TEST_F(AltaMasivaTest, AReloadRewritesTheRowFromTheDatabase)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 3, QStringLiteral("1111111"));
    am->CargarTalonesSR();
    spr->SetText(AltaMasiva::ColNumDoc, 1, QStringLiteral("9"));
    spr->SetText(AltaMasiva::ColModificada, 1, QStringLiteral("S"));
    spr->SetText(AltaMasiva::ColIncidencias, 1, QStringLiteral("- algo"));
    // Besides the data cells, a reload must clear the pending mark and the incidences, since both
    // spoke of the text that has just been replaced.
    am->RecargarTalonSR(10, 1);
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, 1), QStringLiteral("1111111"));
    EXPECT_TRUE(celda(AltaMasiva::ColModificada, 1).isEmpty());
    EXPECT_TRUE(celda(AltaMasiva::ColIncidencias, 1).isEmpty());
    // A document gone meanwhile changes nothing.
    spr->SetText(AltaMasiva::ColNumDoc, 1, QStringLiteral("9"));
    am->RecargarTalonSR(99, 1);
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, 1), QStringLiteral("9"));
}

// On leaving the account, the code is kept if that customer holds the account, or if no customer
// has such a code. A known customer who does not hold it gives way to the first holder.
TEST_F(AltaMasivaTest, LeavingTheAccountFindsTheCustomer)
{
    cuenta(5, kCuenta, QStringLiteral("C01"), QStringLiteral("TITULAR"));
    cuenta(6, kOtraCuenta, QStringLiteral("C02"), QStringLiteral("OTRO"));
    struct Caso {
        const char* nombre;
        const char* codigo;
        const char* codigoDespues;
        const char* nombreDespues;
    };
    // In the last case the name stays empty because the code was already right and nothing is
    // rewritten. In the second it is empty because there is no customer to take a name from.
    const Caso casos[] = {
        {"an empty code takes the first holder", "", "C01", "TITULAR"},
        {"a code nobody has is kept", "NADIE", "NADIE", ""},
        {"a customer who does not hold it is replaced", "C02", "C01", "TITULAR"},
        {"the holder keeps the row", "C01", "C01", ""},
    };
    for (const Caso& c : casos) {
        spr->setMaxRows(0);
        const int f = fila(kCuentaTexto, QStringLiteral("1234567"));
        spr->SetText(AltaMasiva::ColCliente, f, QString::fromLatin1(c.codigo));
        mover(AltaMasiva::ColCuenta, f, AltaMasiva::ColNumDoc, f);
        EXPECT_EQ(celda(AltaMasiva::ColCliente, f), QString::fromLatin1(c.codigoDespues)) << c.nombre;
        EXPECT_EQ(celda(AltaMasiva::ColNombre, f), QString::fromLatin1(c.nombreDespues)) << c.nombre;
    }
}

// Short numbers are filled with zeros on the left up to seven figures. Longer ones are not cut,
// and an empty one stays empty, as zeros there would make a blank row look typed.
TEST_F(AltaMasivaTest, LeavingTheNumberPadsIt)
{
    const std::pair<const char*, const char*> casos[] = {
        {"123", "0000123"}, {"1234567", "1234567"}, {"12345678", "12345678"}, {"", ""}};
    for (const auto& [antes, despues] : casos) {
        spr->setMaxRows(0);
        const int f = filaVacia();
        spr->SetText(AltaMasiva::ColNumDoc, f, QString::fromLatin1(antes));
        mover(AltaMasiva::ColNumDoc, f, AltaMasiva::ColDCNumDoc, f);
        EXPECT_EQ(celda(AltaMasiva::ColNumDoc, f), QString::fromLatin1(despues)) << antes;
    }
}

// The family decides what stays open: 42 gets a due date by itself and keeps both cells locked, 90
// opens the date and fixes the bearer text, and 82 and 91 open both for the clerk.
TEST_F(AltaMasivaTest, LeavingTheCodeSetsDueDateBearerAndLocksByFamily)
{
    struct Caso {
        const char* codigo;
        const char* fecha;      // due date after leaving
        const char* tipo;       // column 9 after leaving
        bool fechaBloqueada;
        bool tipoBloqueado;
    };
    const Caso casos[] = {
        // Cells start locked: only what the family opens is opened.
        {"4200", "16/03/2026", "", true, true},
        {"9000", "", "Al portador", false, true},
        {"8200", "", "", false, false},
        {"9100", "", "", false, false},
    };
    for (const Caso& c : casos) {
        spr->setMaxRows(0);
        const int f = filaVacia();
        spr->SetText(AltaMasiva::ColCodDoc, f, QString::fromLatin1(c.codigo));
        // Both cells are locked beforehand, so that an open cell afterwards proves that leaving
        // the code opened it.
        am->BloquearCeldas(f, AltaMasiva::ColFechaVto, f, AltaMasiva::ColTipoPagare, true);
        // For 42 and 90 the cell starts with a text that has to be emptied or replaced. For 82 and
        // 91 it starts empty, to show that nothing is filled in for them at this point.
        spr->SetText(AltaMasiva::ColTipoPagare, f, QStringLiteral("Otros"));
        if (QString::fromLatin1(c.codigo).startsWith(QLatin1String("8")) || QString::fromLatin1(c.codigo).startsWith(QLatin1String("91")))
            spr->SetText(AltaMasiva::ColTipoPagare, f, QString());
        mover(AltaMasiva::ColCodDoc, f, AltaMasiva::ColDCCodDoc, f);
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(celda(AltaMasiva::ColFechaVto, f), QString::fromLatin1(c.fecha));
        EXPECT_EQ(celda(AltaMasiva::ColTipoPagare, f), QString::fromUtf8(c.tipo));
        EXPECT_EQ(bloqueada(AltaMasiva::ColFechaVto, f), c.fechaBloqueada);
        EXPECT_EQ(bloqueada(AltaMasiva::ColTipoPagare, f), c.tipoBloqueado);
    }
}

// Families 91 and 83 get a list to choose from, 90 a fixed text and 42 an empty fixed cell. A code
// of none of these families leaves the cell alone.
TEST_F(AltaMasivaTest, EnteringTheBearerCellOffersTheChoiceByFamily)
{
    struct Caso {
        const char* codigo;
        CellType tipo;
        const char* texto;
    };
    const Caso casos[] = {
        {"9100", CellType::ComboBox, "Otros"},
        {"8300", CellType::ComboBox, "Otros"},
        {"9000", CellType::StaticText, "Al portador"},
        {"7700", CellType::Edit, "Otros"},   // left as it was
        {"4200", CellType::StaticText, ""},
    };
    for (const Caso& c : casos) {
        spr->setMaxRows(0);
        const int f = filaVacia();
        spr->SetText(AltaMasiva::ColCodDoc, f, QString::fromLatin1(c.codigo));
        spr->setCol(AltaMasiva::ColTipoPagare);
        spr->setRow(f);
        // The cell starts as a plain edit cell, a type none of the family rules sets, so the 7700
        // case can show that it was left untouched.
        spr->setCellType(CellType::Edit);
        spr->SetText(AltaMasiva::ColTipoPagare, f, QStringLiteral("Otros"));
        const AltaMasiva::Pasos p = mover(AltaMasiva::ColDCCodDoc, f, AltaMasiva::ColTipoPagare, f);
        SCOPED_TRACE(c.codigo);
        // The cell is chosen again because the move may have left the grid's current column and
        // row elsewhere, and cellType() reads whichever cell is chosen.
        spr->setCol(AltaMasiva::ColTipoPagare);
        spr->setRow(f);
        EXPECT_EQ(spr->cellType(), c.tipo);
        EXPECT_EQ(celda(AltaMasiva::ColTipoPagare, f), QString::fromLatin1(c.texto));
        EXPECT_EQ(p.panel, AltaMasiva::Pasos::Panel::Ocultar);
        if (c.tipo == CellType::ComboBox) {
            // The grid takes the choices as one text with a tab between them.
            EXPECT_EQ(spr->TypeComboBoxList(), QStringLiteral("Al portador\tOtros"));
        }
    }
}

TEST_F(AltaMasivaTest, TheCodeCellShowsTheValidCodesPanelAndTheHeaderRowOnlyEmptiesIncidences)
{
    const int f = filaVacia();
    AltaMasiva::Pasos p = mover(AltaMasiva::ColNumDoc, f, AltaMasiva::ColCodDoc, f);
    EXPECT_EQ(p.panel, AltaMasiva::Pasos::Panel::Mostrar);
    EXPECT_EQ(p.filaPanel, f);
    // Row 0 is the header. Leaving it has no document to check or save, so the steps ask only for
    // the incidences to be emptied. mover() is skipped because row 0 is no place for the active
    // cell.
    p = am->ProcesarCambioCelda(AltaMasiva::ColNumDoc, 0, AltaMasiva::ColNumDoc, 1);
    EXPECT_TRUE(p.vaciarIncidencias);
    EXPECT_FALSE(p.actualizarFila);
}

// Code and name fill each other: leaving the code writes the name, leaving the name writes the
// code. A look-up that finds nobody leaves the other cell as it was.
TEST_F(AltaMasivaTest, LeavingTheCustomerCellsLooksUpTheOther)
{
    cuenta(5, kCuenta, QStringLiteral("C01"), QStringLiteral("TITULAR"));
    int f = fila(kCuentaTexto, QStringLiteral("1234567"));
    spr->SetText(AltaMasiva::ColCliente, f, QStringLiteral("C01"));
    mover(AltaMasiva::ColCliente, f, AltaMasiva::ColNombre, f);
    EXPECT_EQ(celda(AltaMasiva::ColNombre, f), QStringLiteral("TITULAR"));
    // A code nobody has leaves the name.
    spr->SetText(AltaMasiva::ColCliente, f, QStringLiteral("NADIE"));
    mover(AltaMasiva::ColCliente, f, AltaMasiva::ColNombre, f);
    EXPECT_EQ(celda(AltaMasiva::ColNombre, f), QStringLiteral("TITULAR"));
    // The name gives the code.
    mover(AltaMasiva::ColNombre, f, AltaMasiva::ColCliente, f);
    EXPECT_EQ(celda(AltaMasiva::ColCliente, f), QStringLiteral("C01"));
    // An empty name on an account without holders is the generic customer.
    f = fila(QString::fromUtf8("2100·0418·40·0200051333"), QStringLiteral("1234568"));
    mover(AltaMasiva::ColNombre, f, AltaMasiva::ColCliente, f);
    EXPECT_EQ(celda(AltaMasiva::ColCliente, f), QStringLiteral("GENERICO"));
    EXPECT_TRUE(celda(AltaMasiva::ColNombre, f).isEmpty());
}

TEST_F(AltaMasivaTest, AnEmptyAmountBecomesZeroWhenLeft)
{
    const int f = filaVacia();
    mover(AltaMasiva::ColImporte, f, AltaMasiva::ColFechaVto, f);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, f), QStringLiteral("0,00"));
    // Only an empty amount is filled in. A typed "3" is not rewritten as "3,00" on leaving the
    // cell.
    spr->SetText(AltaMasiva::ColImporte, f, QStringLiteral("3"));
    mover(AltaMasiva::ColImporte, f, AltaMasiva::ColFechaVto, f);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, f), QStringLiteral("3"));
}

// Leaving the row for another is what inserts it. The new id written into the row is what makes
// later saves update that document instead of adding another.
TEST_F(AltaMasivaTest, ANewRowIsStoredWhenTheCursorLeavesIt)
{
    cuenta(5, kCuenta, QStringLiteral("C01"), QStringLiteral("TITULAR"));
    const int f = fila(kCuentaTexto, QStringLiteral("1234567"));
    // A second row is needed so that the cursor has somewhere to go; a move within the same row
    // would not be a row change.
    filaVacia();
    mover(AltaMasiva::ColImporte, f, AltaMasiva::ColImporte, f + 1);
    const qint64 id = celda(AltaMasiva::ColIdTalon, f).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(campo(id, "Estado").toInt(), 1);
    EXPECT_EQ(campo(id, "Importe").toLongLong(), 1250);
    EXPECT_EQ(campo(id, "IdRemesa").toInt(), 2);
    // The typed 01/04/2026 is read as day, month, year and stored as 2026-04-01. The day and month
    // would swap if the format setting were ignored.
    EXPECT_EQ(campo(id, "FecVto").toString(), QStringLiteral("2026-04-01"));
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, f), QStringLiteral("B"));
    // The customer was never typed; the save filled it in from the holder of the account.
    EXPECT_EQ(celda(AltaMasiva::ColCliente, f), QStringLiteral("C01"));
    EXPECT_TRUE(celda(AltaMasiva::ColModificada, f).isEmpty());
    // The empty row entered is not stored when it is left.
    mover(AltaMasiva::ColImporte, f + 1, AltaMasiva::ColImporte, f);
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
}

TEST_F(AltaMasivaTest, AnEditedStoredRowIsSavedOnARowChangeAndAnUnchangedOneIsNot)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 1, QStringLiteral("1111111"));
    talonBolsa(11, 1, QStringLiteral("2222222"));
    am->CargarTalonesSR();
    // Unchanged: moving down does not write.
    sql(QStringLiteral("UPDATE Talones SET Importe = 999 WHERE IdTalon = 10"));
    mover(AltaMasiva::ColImporte, 1, AltaMasiva::ColImporte, 2);
    EXPECT_EQ(campo(10, "Importe").toLongLong(), 999);
    // Changed: the row is saved and rewritten from the database.
    spr->SetText(AltaMasiva::ColImporte, 2, QStringLiteral("40,00"));
    am->CeldaCambiada(AltaMasiva::ColImporte, 2);
    EXPECT_EQ(celda(AltaMasiva::ColModificada, 2), QStringLiteral("S"));
    mover(AltaMasiva::ColImporte, 2, AltaMasiva::ColImporte, 1);
    EXPECT_EQ(campo(11, "Importe").toLongLong(), 4000);
    // The pending mark goes once the row is stored; if it stayed, the next row change would write
    // the same data again.
    EXPECT_TRUE(celda(AltaMasiva::ColModificada, 2).isEmpty());
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 2), QStringLiteral("40,00"));
}

// The number does not wait for the row to be left: moving to the next cell of the same row is
// enough to store it, unlike the amount, the due date and the account.
TEST_F(AltaMasivaTest, AChangedNumberIsSavedAtOnceWhenMovingWithinTheRow)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 1, QStringLiteral("1111111"));
    am->CargarTalonesSR();
    spr->SetText(AltaMasiva::ColNumDoc, 1, QStringLiteral("3333333"));
    // The check digit depends on the number, so it has to follow the change, or the saved document
    // would fail its own check.
    spr->SetText(AltaMasiva::ColDCNumDoc, 1, dcNumero(QStringLiteral("4200"), QStringLiteral("3333333")));
    am->CeldaCambiada(AltaMasiva::ColNumDoc, 1);
    EXPECT_TRUE(am->mblnFilaModificada);
    mover(AltaMasiva::ColNumDoc, 1, AltaMasiva::ColDCNumDoc, 1);
    EXPECT_EQ(campo(10, "NumDoc").toString(), QStringLiteral("3333333"));
    EXPECT_FALSE(am->mblnFilaModificada);
    // Still one document: the save updated number 10 and did not insert a second one.
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
}

// The account, the amount and the due date are stored only when the row is
// left; a move within the row after changing one of them checks the row
// again, so that its incidences follow what it shows. It is shown good only
// once stored.
TEST_F(AltaMasivaTest, TheIncidencesFollowTheCellsStoredOnlyWhenTheRowIsLeft)
{
    const struct {
        const char* nombre;
        int col;
        QString vacia;
        QString buena;
        QString incidencia;
    } casos[] = {
        {"amount", AltaMasiva::ColImporte, QString(), QStringLiteral("40,00"),
         QStringLiteral("Falta especificar el Importe.")},
        {"due date", AltaMasiva::ColFechaVto, QString(), QStringLiteral("31/03/2026"),
         QStringLiteral("Falta especificar la Fecha de Vencimiento.")},
        {"account", AltaMasiva::ColCuenta, QString(), kCuentaTexto, QStringLiteral("La Cuenta no es correcta.")},
    };
    cuenta(5, kCuenta);
    talonBolsa(10, 1, QStringLiteral("1111111"));
    am->CargarTalonesSR();
    // The spare row below lets each case leave row 1 and come back to it.
    filaVacia();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The cell the cursor goes to next: the number after the account, and otherwise the column
        // to the right. It must not be the changed column itself, or the cell would not have been
        // left.
        const int siguiente = c.col == AltaMasiva::ColCuenta ? AltaMasiva::ColNumDoc : c.col + 1;
        const auto cambiar = [&](const QString& texto) {
            spr->SetText(c.col, 1, texto);
            am->CeldaCambiada(c.col, 1);
            mover(c.col, 1, siguiente, 1);
        };
        // Stored amount and due date joined into one text, to be compared after the change as
        // proof that nothing was written meanwhile.
        const QString antes = QString::number(campo(10, "Importe").toLongLong()) + campo(10, "FecVto").toString();
        cambiar(c.vacia);
        EXPECT_TRUE(celda(AltaMasiva::ColIncidencias, 1).contains(c.incidencia))
            << celda(AltaMasiva::ColIncidencias, 1).toStdString();
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("E"));
        EXPECT_EQ(imagen(1), 3);
        cambiar(c.buena);
        EXPECT_EQ(celda(AltaMasiva::ColIncidencias, 1), QString());
        // The incidences are already gone but the letter stays E: good means stored and right, and
        // here the database still holds the old value.
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("E")) << "not stored yet";
        EXPECT_EQ(QString::number(campo(10, "Importe").toLongLong()) + campo(10, "FecVto").toString(), antes)
            << "nothing stored within the row";
        EXPECT_EQ(campo(10, "Estado").toInt(), 1);
        // Leaving the row stores it, good.
        mover(siguiente, 1, siguiente, 2);
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("B"));
        EXPECT_EQ(imagen(1), 1);
        // Back to row 1 for the next case. The empty row being left is not stored, which the count
        // at the end confirms.
        mover(siguiente, 2, siguiente, 1);
    }
    // The cases build on the same document, so the amount of the first and the date of the second
    // are both in the table at the end.
    EXPECT_EQ(campo(10, "Importe").toLongLong(), 4000);
    EXPECT_EQ(campo(10, "FecVto").toString(), QStringLiteral("2026-03-31"));
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
    // No warning is shown because the bad account was put right before the row was left; the
    // account warning belongs to the save.
    EXPECT_TRUE(shown().isEmpty());
}

// A due date and a zero amount are values the grid can fill in by itself, so they do not make a
// row worth storing, either on a move within the row or on a row change.
TEST_F(AltaMasivaTest, AnEmptyRowIsNeverStored)
{
    const int f = filaVacia();
    spr->SetText(AltaMasiva::ColFechaVto, f, QStringLiteral("01/04/2026"));
    spr->SetText(AltaMasiva::ColImporte, f, QStringLiteral("0,00"));
    // Within the row, after a change…
    am->CeldaCambiada(AltaMasiva::ColNumDoc, f);
    mover(AltaMasiva::ColNumDoc, f, AltaMasiva::ColCodDoc, f);
    // …and on a row change.
    filaVacia();
    mover(AltaMasiva::ColNumDoc, f, AltaMasiva::ColNumDoc, f + 1);
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 0);
    EXPECT_TRUE(celda(AltaMasiva::ColIdTalon, f).isEmpty());
}

// Half a euro is the smallest trap for the empty-row test: cut to a whole number it would be zero
// and the row would be lost. It is stored as 50 cents, in state 3 since the rest is missing.
TEST_F(AltaMasivaTest, HalfAEuroIsARowAndIsStored)
{
    const int f = filaVacia();
    spr->SetText(AltaMasiva::ColImporte, f, QStringLiteral("0,50"));
    MsgBox::nextAnswer(vb::vbOK); // the account is missing
    filaVacia();
    mover(AltaMasiva::ColImporte, f, AltaMasiva::ColImporte, f + 1);
    const qint64 id = celda(AltaMasiva::ColIdTalon, f).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(campo(id, "Importe").toLongLong(), 50);
    EXPECT_EQ(campo(id, "Estado").toInt(), 3);
    EXPECT_TRUE(campo(id, "IdCuentaCliente").isNull());
}

// A faulty account does not stop the save. The document is stored without one, in state 3, and the
// account and customer cells are emptied so that the grid shows what was really stored.
TEST_F(AltaMasivaTest, ABadAccountIsStoredWithoutOneAfterAWarning)
{
    struct Caso {
        const char* nombre;
        QString cuenta;
        const char* aviso;
    };
    // The first account is one figure short, nine digits in the last group. The second has the
    // full length but 46 in place of 45, and so gets the other message.
    const Caso casos[] = {
        {"short", QString::fromUtf8("2100·0418·45·020005133"),
         "La Cuenta no es correcta, el documento ha sido grabado sin ninguna cuenta asociada."},
        {"wrong check digits", QString::fromUtf8("2100·0418·46·0200051332"),
         "El DC de la Cuenta no es correcto, el documento ha sido grabado sin ninguna cuenta asociada."},
    };
    for (const Caso& c : casos) {
        spr->setMaxRows(0);
        // Message boxes pile up over the cases of the loop, so the new one is counted from here.
        const qsizetype antes = shown().size();
        const int f = fila(c.cuenta, QStringLiteral("1234567"));
        spr->SetText(AltaMasiva::ColCliente, f, QStringLiteral("C09"));
        MsgBox::nextAnswer(vb::vbOK);
        // The save is called directly, without a cursor move; its result tells whether it was
        // done, the id given and the state reached.
        const AltaMasiva::Grabacion g = am->GrabarTalonSR(f, f + 1, true);
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(g.hecha);
        ASSERT_EQ(shown().size(), antes + 1);
        EXPECT_EQ(shown().last().text, QString::fromUtf8(c.aviso));
        EXPECT_EQ(shown().last().title, QStringLiteral("Alta Masiva de Documentos"));
        EXPECT_TRUE(campo(qint64(g.id), "IdCuentaCliente").isNull());
        EXPECT_TRUE(celda(AltaMasiva::ColCuenta, f).isEmpty());
        EXPECT_TRUE(celda(AltaMasiva::ColCliente, f).isEmpty());
        EXPECT_EQ(g.estado, 3);
    }
}

// For families 82, 90 and 91 the stored indicator follows the text: "Al portador" gives N and
// "Otros" gives S. Where 90 or 91 has no text, the save puts "Al portador" in the cell. The other
// families store an empty indicator and keep the cell as it was.
TEST_F(AltaMasivaTest, TheBearerIndicatorFollowsTheFamily)
{
    struct Caso {
        const char* codigo;
        const char* tipo;
        const char* timbre;
        const char* tipoDespues;
    };
    const Caso casos[] = {
        {"9100", "", "N", "Al portador"}, {"8200", "Otros", "S", "Otros"}, {"9000", "", "N", "Al portador"},
        {"9000", "Al portador", "N", "Al portador"}, {"7700", "Otros", "", "Otros"}, {"4200", "Otros", "", "Otros"},
    };
    cuenta(5, kCuenta);
    int n = 0;
    for (const Caso& c : casos) {
        spr->setMaxRows(0);
        // The counter gives 1234500, 1234501 and so on. Documents of earlier cases stay in the
        // table, and a repeated number would be reported as a duplicate.
        const int f = fila(kCuentaTexto, QStringLiteral("12345%1").arg(n++, 2, 10, QLatin1Char('0')),
                           QString::fromLatin1(c.codigo));
        spr->SetText(AltaMasiva::ColTipoPagare, f, QString::fromLatin1(c.tipo));
        const AltaMasiva::Grabacion g = am->GrabarTalonSR(f, f + 1, true);
        SCOPED_TRACE(c.codigo);
        ASSERT_TRUE(g.hecha);
        EXPECT_EQ(campo(qint64(g.id), "IndCobroTimbre").toString(), QString::fromLatin1(c.timbre));
        EXPECT_EQ(celda(AltaMasiva::ColTipoPagare, f), QString::fromLatin1(c.tipoDespues));
    }
}

// When the database does not take the change, the typed text is the only copy of it. The row must
// keep both text and pending mark, and must not look good.
TEST_F(AltaMasivaTest, AFailedSaveKeepsTheRowAsTypedAndPending)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 1, QStringLiteral("1111111"));
    am->CargarTalonesSR();
    filaVacia();
    // The update writes nothing (a document that left the bag is another
    // case: it is not written at all).
    sql(QStringLiteral("CREATE TEMP TRIGGER sin_cambios BEFORE UPDATE ON Talones BEGIN SELECT RAISE(IGNORE); END"));
    spr->SetText(AltaMasiva::ColImporte, 1, QStringLiteral("40,00"));
    am->CeldaCambiada(AltaMasiva::ColImporte, 1);
    MsgBox::nextAnswer(vb::vbOK);
    mover(AltaMasiva::ColImporte, 1, AltaMasiva::ColImporte, 2);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first().text.startsWith(QStringLiteral("GrabarTalonSR() Error ")));
    EXPECT_TRUE(shown().first().text.endsWith(QStringLiteral("No se ha podido grabar el documento.")));
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 1), QStringLiteral("40,00"));
    EXPECT_EQ(celda(AltaMasiva::ColModificada, 1), QStringLiteral("S"));
    // What the grid shows was not stored: the row is not shown good.
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("E"));
    EXPECT_EQ(imagen(1), 3);
    // Nor once the cursor comes back to it, while it waits to be stored.
    mover(AltaMasiva::ColImporte, 2, AltaMasiva::ColImporte, 1);
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("E"));
    EXPECT_EQ(imagen(1), 3);
    EXPECT_EQ(campo(10, "Importe").toLongLong(), 1250);
    EXPECT_EQ(shown().size(), 1);
}

// With the keep option on, the last amount typed is offered to the next rows, but only when the
// cursor enters the amount cell.
TEST_F(AltaMasivaTest, KeptValuesAreCarriedOnlyIntoTheirOwnColumn)
{
    am->blnMantenerImporte = true;
    const int f = filaVacia();
    spr->SetText(AltaMasiva::ColImporte, f, QStringLiteral("25,00"));
    am->CeldaCambiada(AltaMasiva::ColImporte, f);
    EXPECT_DOUBLE_EQ(am->mdblImporteMantenido, 25.0);
    const int nueva = filaVacia();
    spr->SetText(AltaMasiva::ColImporte, nueva, QStringLiteral("0,00"));
    // A move that ends in the account column must leave the amount alone, even though a kept value
    // is waiting.
    am->ProcesarCambioCelda(AltaMasiva::ColCuenta, nueva, AltaMasiva::ColCuenta, nueva);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, nueva), QStringLiteral("0,00"));
    spr->SetActiveCell(AltaMasiva::ColCuenta, nueva);
    am->ProcesarCambioCelda(AltaMasiva::ColCuenta, nueva, AltaMasiva::ColImporte, nueva);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, nueva), QStringLiteral("25,00"));
    // A carried value counts as a change made by the clerk, so the row is marked pending and will
    // be saved.
    EXPECT_EQ(celda(AltaMasiva::ColModificada, nueva), QStringLiteral("S"));
    // Switched off, a change forgets it.
    am->blnMantenerImporte = false;
    am->CeldaCambiada(AltaMasiva::ColImporte, f);
    EXPECT_DOUBLE_EQ(am->mdblImporteMantenido, 0.0);
}

TEST_F(AltaMasivaTest, EveryClosingSavesThePendingRow)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 1, QStringLiteral("1111111"));
    am->CargarTalonesSR();
    // A stored row with a change pending, and a new row typed below it.
    spr->SetText(AltaMasiva::ColImporte, 1, QStringLiteral("40,00"));
    am->CeldaCambiada(AltaMasiva::ColImporte, 1);
    const int nueva = fila(kCuentaTexto, QStringLiteral("2222222"));
    // The active row is the stored one, so the new row below is not where the cursor is. Closing
    // has to look beyond the active row to save it.
    spr->SetActiveCell(AltaMasiva::ColImporte, 1);
    am->GuardarPendiente();
    EXPECT_EQ(campo(10, "Importe").toLongLong(), 4000);
    const qint64 id = celda(AltaMasiva::ColIdTalon, nueva).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(campo(id, "NumDoc").toString(), QStringLiteral("2222222"));
    // Nothing pending: closing again writes nothing more.
    const qint64 antes = cuantas(QStringLiteral("Talones"));
    am->GuardarPendiente();
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), antes);
}

// Closing goes over rows the cursor never visited. If that counted as entering them, the kept
// account would be written into a blank row, which would then no longer be empty and would be
// stored.
TEST_F(AltaMasivaTest, ClosingCarriesNoKeptValueIntoARowTheClerkNeverEntered)
{
    cuenta(5, kCuenta);
    am->blnMantenerNumCuenta = true;
    am->mstrNumCuentaMantenida = kCuentaTexto;
    // The blank row lies above the typed one, so it is not the last row, which could be left out
    // for another reason.
    const int vacia = filaVacia();
    const int tecleada = fila(kCuentaTexto, QStringLiteral("3333333"));
    spr->SetActiveCell(AltaMasiva::ColCuenta, tecleada);
    am->GuardarPendiente();
    EXPECT_TRUE(celda(AltaMasiva::ColCuenta, vacia).isEmpty());
    EXPECT_TRUE(celda(AltaMasiva::ColIdTalon, vacia).isEmpty()) << "an empty row was stored";
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
}

// With a single row there is no other row to move to, so the usual save on a row change never
// comes and closing must do it. The queued answer is for the warning about the missing account.
TEST_F(AltaMasivaTest, ClosingOnTheOnlyRowNewAndHalfAEuroStoresIt)
{
    const int f = filaVacia();
    spr->SetText(AltaMasiva::ColImporte, f, QStringLiteral("0,50"));
    spr->SetActiveCell(AltaMasiva::ColImporte, f);
    MsgBox::nextAnswer(vb::vbOK);
    am->GuardarPendiente();
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
}

TEST_F(AltaMasivaTest, ClosingNeverStoresAnEmptyLastRow)
{
    const int f = filaVacia();
    spr->SetText(AltaMasiva::ColFechaVto, f, QStringLiteral("01/04/2026"));
    spr->SetActiveCell(AltaMasiva::ColFechaVto, f);
    am->GuardarPendiente();
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 0);
}

// The steps carry a cell to activate instead of the one the cursor was heading for. Row 2 stays
// the target, but the column has to be that of a failing cell, not the amount.
TEST_F(AltaMasivaTest, EnteringAFailingRowPutsTheCursorOnItsFirstFailingCell)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 1, QStringLiteral("1111111"));
    // Its check digits were never written, which is why the load leaves it in state 3 with the
    // letter E.
    talon(11, 2, 5, 1000, 3, QStringLiteral("2222222")); // wrong check digit of the number
    am->CargarTalonesSR();
    ASSERT_EQ(celda(AltaMasiva::ColEstadoLinea, 2), QStringLiteral("E"));
    const AltaMasiva::Pasos p = mover(AltaMasiva::ColImporte, 1, AltaMasiva::ColImporte, 2);
    EXPECT_EQ(p.activarFila, 2);
    EXPECT_NE(p.activarCol, 0);
    EXPECT_NE(p.activarCol, AltaMasiva::ColImporte);
    EXPECT_TRUE(p.actualizarFila);
}

// The scans of a failed read are named by the number of that read, and those of a normal read by
// the stored image name. Deleting has to pick the right pair for the row and touch nobody else's
// files.
TEST_F(AltaMasivaTest, ARowOfAFailedReadKeepsItsOwnReaderFiles)
{
    cuenta(5, kCuenta);
    talonBolsa(10, 3, QStringLiteral("1111111"));
    talonBolsa(11, 1, QStringLiteral("2222222"));
    sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, SizeImgREV, "
                       "NombreImg) VALUES (10, x'01', 1, x'02', 1, '10.TIF'), (11, x'01', 1, x'02', 1, '21002222222.TIF')"));
    am->CargarTalonesSR();
    const QString dir = carpeta.path();
    // Two sets compete for row 1: ERRANV7 and errrev7 from its failed read, and ANV10 from its
    // stored name. ERRANV9 belongs to another failed read and must survive.
    for (const char* n : {"ERRANV7.TIF", "errrev7.tif", "ERRANV7.JPG", "ERRANV9.TIF", "ANV21002222222.TIF",
                          "REV21002222222.TIF", "ANV10.TIF"})
        carpeta.write(QString::fromLatin1(n), "x");
    // Ties read 7 to row 1. The row remembers its own number, so the running one in mintIdErr can
    // move on to 9 without changing what is deleted here.
    am->fijarLecturaFallida(1, 7);
    EXPECT_EQ(am->lecturaFallida(1), 7);
    // A later failed read does not change which files are the row's.
    am->mintIdErr = 9;
    QStringList borrados = am->BorrarImagenTalonDisco(10, 1, dir, true, false);
    // The names are sorted before comparing because the order in which a folder is listed is not
    // part of the rule. The expected list also shows that case and extension do not matter: the
    // JPG and the lower-case file go too.
    borrados.sort();
    EXPECT_EQ(borrados, (QStringList{QStringLiteral("ERRANV7.JPG"), QStringLiteral("ERRANV7.TIF"),
                                     QStringLiteral("errrev7.tif")}));
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("ERRANV9.TIF"))));
    // The row counts as a failed read, so the file that matches its stored name 10.TIF is left
    // alone.
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("ANV10.TIF"))));
    // A normal read's files follow the stored name.
    borrados = am->BorrarImagenTalonDisco(11, 2, dir, true, false);
    borrados.sort();
    EXPECT_EQ(borrados, (QStringList{QStringLiteral("ANV21002222222.TIF"), QStringLiteral("REV21002222222.TIF")}));
    // Display copies are never written: nothing to delete.
    EXPECT_TRUE(am->BorrarImagenTalonDisco(11, 2, dir, false, false).isEmpty());
    // No image row: nothing.
    EXPECT_TRUE(am->BorrarImagenTalonDisco(99, 0, dir, true, true).isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("ERRANV9.TIF"))));
}

// Reader deliveries into the bulk grid, the store of a row with its scans,
// and the grid's own editing rules (Insert, Delete, keys, kept values).

#include "AltaMasiva.h"

#include "BaseDatos.h"
#include "CTalonesDB.h"
#include "Coleccion.h"
#include "DigitosControl.h"
#include "DocumentosRemesasFixture.h"
#include "FicherosWeb.h"
#include "ImagenesTalon.h"
#include "Reloj.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <memory>

namespace {

// Twenty digits in the order entity 2100, branch 0418, check digits 45, account 0200051332. The
// helpers below cut it by position, so another account must keep that layout, and the scan names
// spell out its 2100.
const QString kCuenta = QStringLiteral("21000418450200051332");

// Fills n bytes with a pattern that repeats only after 251 bytes, because 7 and 251 share no
// factor. A block stored twice, dropped or moved by a power of two therefore changes the content
// and not just the length. Example: at i = 36 the offset is 252 % 251 = 1.
QByteArray bytes(int n, char semilla)
{
    // The buffer starts uninitialized because the loop writes each position before the array is
    // returned.
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(semilla + i * 7 % 251);
    return b;
}

// Builds the collection a successful read delivers, with one text value under each key. The
// defaults describe a cheque of 12,50 that passes the checks, so a test names only what it varies.
Coleccion lectura(const QString& numDoc, const QString& tipo = QStringLiteral("4200"),
                  const QString& fecha = QStringLiteral("01/04/2026"), const QString& importe = QStringLiteral("12,50"),
                  const QString& cuenta20 = kCuenta)
{
    Coleccion d;
    d.Add(cuenta20.mid(0, 4), QStringLiteral("Entidad"));
    d.Add(cuenta20.mid(4, 4), QStringLiteral("Oficina"));
    // mid(10) jumps over positions 8 and 9, the check digits. The delivery never carries them, so
    // the 45 that later shows in the grid has to be computed from the other parts.
    d.Add(cuenta20.mid(10), QStringLiteral("Cuenta"));
    d.Add(importe, QStringLiteral("Importe"));
    d.Add(numDoc, QStringLiteral("NumDoc"));
    d.Add(tipo, QStringLiteral("TipoDoc"));
    d.Add(fecha, QStringLiteral("FechaVto"));
    return d;
}

// Builds the delivery of a failed read: an error number and an empty description. The account,
// number, type, date and amount keys are absent, and n is what ties the delivery to its ERRANV and
// ERRREV files.
Coleccion fallida(int n)
{
    Coleccion d;
    d.Add(n, QStringLiteral("IDERR"));
    d.Add(QString(), QStringLiteral("Descripcion"));
    return d;
}

/// The bag's grid over a small database: company A01, its bag (remittance
/// 2), the account kCuenta of customer C01, the reader's image folder.
class AltaMasivaLectoraTest : public DocumentosRemesasFixture {
protected:
    // Prepares the state in dependency order: the base fixture first, since the folder and the row
    // helpers come from it, then the globals, the database rows, the grid and last the object that
    // works on it.
    void SetUp() override
    {
        DocumentosRemesasFixture::SetUp();
        gintIdioma = 1;
        // A cheque is due by the next working day: 01/04/2026 passes.
        Reloj::fijar(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
        // Has to be written before CargarTiposDocumento runs below. The five visible codes are the
        // ones the tests deliver or type, so a test with a new code needs its line here.
        gstrFicheroTiposDoc = carpeta.write(QStringLiteral("tipos.txt"),
                                            "[TIPOS VALIDOS]\r\nCheque=42\r\n[TIPOS VISIBLES]\r\n4200=4200 Cheque\r\n"
                                            "8200=8200 Pagare\r\n8300=8300 Pagare\r\n9000=9000 Pagare\r\n"
                                            "9100=9100 Pagare\r\n");
        remesa(2, QStringLiteral("A01"), QStringLiteral("SR"));
        // The same remittance number that was inserted just above, held as text; the grid's rows
        // are stored under the bag this global names.
        gstrIdRemesaSR = QStringLiteral("2");
        cuenta(5, kCuenta, QStringLiteral("C01"), QStringLiteral("CLIENTE UNO"));
        imagenes = carpeta.path() + QStringLiteral("/img");
        QDir().mkpath(imagenes);
        spr = std::make_unique<fpSpread>();
        // The columns are laid out before AltaMasiva receives the grid. The child process at the
        // end of these tests follows the same order.
        AltaMasiva::PrepararGrid(spr.get());
        am = std::make_unique<AltaMasiva>(spr.get());
        am->mstrDirImg = imagenes;
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without its document types.
        ASSERT_TRUE(am->CargarTiposDocumento());
    }

    // Writes one scan into the reader's folder, replacing a file of that name. The file is closed
    // when the function returns, so its bytes are on disk before a delivery looks for it. The
    // ASSERT leaves only this helper; the calling test goes on.
    void escaneo(const QString& nombre, const QByteArray& datos) const
    {
        QFile f(QDir(imagenes).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    /// A good read's two scans for number `numDoc` of the entity of kCuenta.
    void escaneos(const QString& numDoc, int anv = 60000, int rev = 30000) const
    {
        // The two sides use different seeds and, by default, different lengths, so front and back
        // stored the wrong way round would fail the comparison. Number 0000001 gives
        // ANV21000000001.TIF and REV21000000001.TIF.
        escaneo(QStringLiteral("ANV2100") + numDoc + QStringLiteral(".TIF"), bytes(anv, 'a'));
        escaneo(QStringLiteral("REV2100") + numDoc + QStringLiteral(".TIF"), bytes(rev, 'r'));
    }
    // Sorted by name, so tests can compare the whole folder with a literal list; an expected list
    // must be written in that order.
    QStringList ficheros() const { return QDir(imagenes).entryList(QDir::Files, QDir::Name); }
    /// The clerk types in row 1 a cheque of 30,00 numbered `numero`, due
    /// on 01/04/2026.
    void teclearCheque(const QString& numero) const
    {
        // Typed in the grid's display form, with middle dots between the four parts and the check
        // digits 45 included. The dot is not ASCII, hence fromUtf8.
        spr->SetText(AltaMasiva::ColCuenta, 1, QString::fromUtf8("2100·0418·45·0200051332"));
        spr->SetText(AltaMasiva::ColNumDoc, 1, numero);
        // The check digit is calculated over the type code followed by the number, for example
        // 4200 and 0000042 joined as 42000000042. A row typed with another code needs its digit
        // recalculated.
        spr->SetText(AltaMasiva::ColDCNumDoc, 1, Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero));
        spr->SetText(AltaMasiva::ColCodDoc, 1, QStringLiteral("4200"));
        spr->SetText(AltaMasiva::ColDCCodDoc, 1, Globals::strDigitoControlEntidad(QStringLiteral("4200")));
        spr->SetText(AltaMasiva::ColImporte, 1, QStringLiteral("30,00"));
        spr->SetText(AltaMasiva::ColFechaVto, 1, QStringLiteral("01/04/2026"));
    }
    QString celda(int col, int f) const { return spr->GetText(col, f); }
    // Lock() answers for the grid's current cell, so column and row are set first. This moves the
    // current cell, although the method is const: only the pointer is constant, not the grid
    // behind it.
    bool bloqueada(int col, int f) const
    {
        spr->setCol(col);
        spr->setRow(f);
        return spr->Lock();
    }
    // Counts the documents of the whole database, not of one bag. That serves here because the
    // tests start with none stored.
    static qint64 documentos() { return valor(QStringLiteral("SELECT count(*) FROM Talones")).toLongLong(); }

    QString imagenes;
    std::unique_ptr<fpSpread> spr;
    // Declared after the grid so that it is destroyed before it; it was given a raw pointer to the
    // grid and does not own it.
    std::unique_ptr<AltaMasiva> am;
};

} // namespace

// Follows three good reads from files to grid, database and back. The rows pile up in one grid, so
// each pass also shows that a delivery adds one row at the end.
TEST_F(AltaMasivaLectoraTest, AGoodReadBecomesAStoredRowWithItsScansByteForByte)
{
    // Chunk edges: one whole chunk, one and a remainder, two and a remainder, one byte.
    const struct {
        const char* numero;
        int anverso;
        int reverso;
    } casos[] = {{"0000001", 16384, 30000}, {"0000002", 40000, 16383}, {"0000003", 1, 61440}};
    int fila = 0;
    for (const auto& c : casos) {
        const QString numero = QString::fromLatin1(c.numero);
        escaneos(numero, c.anverso, c.reverso);
        // The expected bytes are generated again rather than read from the folder, because the
        // scan files are gone once the delivery has been stored.
        const QByteArray anv = bytes(c.anverso, 'a');
        const QByteArray rev = bytes(c.reverso, 'r');
        am->MuestraDatos(lectura(numero));
        ++fila;
        SCOPED_TRACE(c.numero);
        ASSERT_EQ(spr->MaxRows(), fila);
        // Calculated from entity plus branch and from the account, the parts the delivery does
        // contain. The cell must then read 2100·0418·45·0200051332 with the digits put back in the
        // third place.
        const QString dc = Globals::strDigitosControl(QStringLiteral("21000418"), QStringLiteral("0200051332"));
        EXPECT_EQ(celda(AltaMasiva::ColCuenta, fila), QString::fromUtf8("2100·0418·") + dc + QString::fromUtf8("·0200051332"));
        EXPECT_EQ(celda(AltaMasiva::ColNumDoc, fila), numero);
        EXPECT_EQ(celda(AltaMasiva::ColDCNumDoc, fila), Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero));
        EXPECT_EQ(celda(AltaMasiva::ColDCCodDoc, fila), Globals::strDigitoControlEntidad(QStringLiteral("4200")));
        EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), QStringLiteral("12,50"));
        EXPECT_EQ(celda(AltaMasiva::ColFechaVto, fila), QStringLiteral("01/04/2026"));
        EXPECT_EQ(celda(AltaMasiva::ColCliente, fila), QStringLiteral("C01")) << "the account's holder";
        EXPECT_EQ(celda(AltaMasiva::ColNombre, fila), QStringLiteral("CLIENTE UNO"));
        // B in the grid goes with Estado 1 in the table, which is checked further down. On failure
        // the row's own list of incidents is printed, which tells which check it did not pass.
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, fila), QStringLiteral("B")) << celda(AltaMasiva::ColIncidencias, fila).toStdString();
        EXPECT_EQ(celda(AltaMasiva::ColImagen, fila), QStringLiteral("S"));
        EXPECT_EQ(celda(AltaMasiva::ColManual, fila), QString());
        EXPECT_TRUE(bloqueada(AltaMasiva::ColCuenta, fila)) << "a read account is not typed over";
        EXPECT_TRUE(bloqueada(AltaMasiva::ColNumDoc, fila));
        EXPECT_FALSE(bloqueada(AltaMasiva::ColImporte, fila));
        // An empty id cell converts to 0, so the assertion that follows stops the test on a row
        // that was not stored, before the id is used in queries.
        const double id = celda(AltaMasiva::ColIdTalon, fila).toDouble();
        ASSERT_GT(id, 0);
        const ImagenesTalon img = CTalonesDB().GetImagenesTalon(id);
        ASSERT_TRUE(img.existe);
        EXPECT_EQ(img.ImgTalonANV, anv);
        EXPECT_EQ(img.ImgTalonREV, rev);
        // The size columns are compared with the requested lengths as well as the images
        // themselves, since the killed-run test relies on these columns to recognise a complete
        // image.
        EXPECT_EQ(img.SizeImgANV.toLongLong(), c.anverso);
        EXPECT_EQ(img.SizeImgREV.toLongLong(), c.reverso);
        // The stored name drops the side prefix, as one row holds both sides: the files
        // ANV21000000001.TIF and REV21000000001.TIF give 21000000001.TIF.
        EXPECT_EQ(img.NombreImg.toString(), QStringLiteral("2100") + numero + QStringLiteral(".TIF"));
        EXPECT_EQ(valor(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {qint64(id)}).toInt(), 1);
        EXPECT_TRUE(ficheros().isEmpty()) << "the scans go once stored";
        EXPECT_EQ(spr->ActiveRow(), fila) << "each delivery ends on its own row";
        EXPECT_EQ(spr->ActiveCol(), int(AltaMasiva::ColCuenta));
    }
    // Checked once after the loop: none of the three deliveries may have opened a message box.
    EXPECT_TRUE(shown().isEmpty());
}

// A delivery with only an error number still has to end as a stored document with both images. The
// files of read 8 lie beside those of read 7 to show that the number selects the files.
TEST_F(AltaMasivaLectoraTest, AFailedReadIsStoredAtOnceWithItsErrorScansAndNoAccountMessage)
{
    const QByteArray anv = bytes(20000, 'e');
    const QByteArray rev = bytes(17000, 'f');
    escaneo(QStringLiteral("ERRANV7.TIF"), anv);
    escaneo(QStringLiteral("ERRREV7.TIF"), rev);
    // The picture has the same base name as the front scan and differs only in its extension. It
    // is not stored in the database but stays in the folder under a new name.
    escaneo(QStringLiteral("ERRANV7.JPG"), "jpg");
    escaneo(QStringLiteral("ERRANV8.TIF"), "another read");
    am->MuestraDatos(fallida(7));
    EXPECT_TRUE(shown().isEmpty()) << "no account warning for a failed read";
    ASSERT_EQ(spr->MaxRows(), 1);
    EXPECT_EQ(am->mintIdErr, 7);
    EXPECT_EQ(am->lecturaFallida(1), 7);
    EXPECT_EQ(celda(AltaMasiva::ColCuenta, 1), QString());
    // With no account there is no holder to look up, and the row gets the client GENERICO.
    EXPECT_EQ(celda(AltaMasiva::ColCliente, 1), QStringLiteral("GENERICO"));
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("E"));
    EXPECT_FALSE(bloqueada(AltaMasiva::ColCuenta, 1)) << "account and number stay open for typing";
    EXPECT_FALSE(bloqueada(AltaMasiva::ColNumDoc, 1));
    const double id = celda(AltaMasiva::ColIdTalon, 1).toDouble();
    ASSERT_GT(id, 0);
    const int estado = valor(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {qint64(id)}).toInt();
    // Either state is accepted, since this test only requires that the document is not stored as a
    // passed one, which would be 1.
    EXPECT_TRUE(estado == 3 || estado == 4) << estado;
    const ImagenesTalon img = CTalonesDB().GetImagenesTalon(id);
    ASSERT_TRUE(img.existe);
    EXPECT_EQ(img.ImgTalonANV, anv);
    EXPECT_EQ(img.ImgTalonREV, rev);
    // Without entity and number the usual name cannot be formed, so the id takes its place:
    // document 1 is named 1.TIF.
    EXPECT_EQ(img.NombreImg.toString(), Globals::strIdTalon(id) + QStringLiteral(".TIF"));
    EXPECT_EQ(celda(AltaMasiva::ColImagen, 1), QStringLiteral("S"));
    // Only this read's files were used: its picture waits under the id.
    EXPECT_EQ(ficheros(), (QStringList{Globals::strIdTalon(id) + QStringLiteral(".jpg"), QStringLiteral("ERRANV8.TIF")}));
}

// Follows the picture of a failed read through both of its names: first the document's id, then,
// once the clerk has completed the row, side, entity, number and id together.
TEST_F(AltaMasivaLectoraTest, AFailedReadsPictureReplacesAFileOfItsNameAndTakesTheFinalNameOnceCompleted)
{
    // The first document of the empty table gets id 1. The test must know it beforehand to plant a
    // 1.jpg in the way, and the assertion after the delivery confirms it.
    const qint64 siguiente = 1;
    escaneo(QStringLiteral("ERRANV2.TIF"), bytes(100, 'e'));
    escaneo(QStringLiteral("ERRREV2.TIF"), bytes(100, 'f'));
    escaneo(QStringLiteral("ERRANV2.JPG"), "nuevo");
    escaneo(QStringLiteral("1.jpg"), "viejo");
    am->MuestraDatos(fallida(2));
    ASSERT_EQ(celda(AltaMasiva::ColIdTalon, 1).toLongLong(), siguiente);
    QFile f(QDir(imagenes).filePath(QStringLiteral("1.jpg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("nuevo"));
    // Closed before the save below renames this same file; some platforms refuse to rename a file
    // that is open.
    f.close();
    // The clerk types the account and number: a save that passes names the picture.
    teclearCheque(QStringLiteral("0000042"));
    // The failed read left GENERICO in this cell. It is emptied so that the save starts from the
    // typed account and not from that client.
    spr->SetText(AltaMasiva::ColCliente, 1, QString());
    const AltaMasiva::Grabacion g = am->GrabarTalonSR(1, 2, true, false);
    ASSERT_TRUE(g.hecha);
    EXPECT_EQ(g.estado, 1);
    // The name joins ANV, entity 2100, number 0000042 and id 1, which gives ANV210000000421.jpg.
    // The exact list also proves that 1.jpg is gone and not merely copied.
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("ANV21000000042") + QString::number(siguiente) + QStringLiteral(".jpg")});
    // The image name in the database changes with the same save, from 1.TIF to entity plus number,
    // but without the id that the picture file carries.
    EXPECT_EQ(CTalonesDB().GetImagenesTalon(1).NombreImg.toString(), QStringLiteral("21000000042.TIF"));
    EXPECT_EQ(CTalonesDB().GetImagenesTalon(1).ImgTalonANV, bytes(100, 'e')) << "the images are not stored again";
}

// The picture must take its permissions from the database file at both moments: when the delivery
// stores it under the id and when the later save gives it its final name.
TEST_F(AltaMasivaLectoraTest, ThePictureASaveKeepsTakesTheDatabasesMode)
{
    // A database shared by its group: whoever may open it sees the pictures
    // of its documents, before and after the row gets its name.
    const QFileDevice::Permissions modoBD =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(gdbDatos->ruta(), modoBD));
    escaneo(QStringLiteral("ERRANV2.TIF"), bytes(100, 'e'));
    escaneo(QStringLiteral("ERRREV2.TIF"), bytes(100, 'f'));
    escaneo(QStringLiteral("ERRANV2.JPG"), "jpg");
    // The picture starts with a mode that differs both ways: it lacks the group's rights and lets
    // others read. A rename that merely kept the old mode would fail the comparison.
    ASSERT_TRUE(QFile::setPermissions(QDir(imagenes).filePath(QStringLiteral("ERRANV2.JPG")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    am->MuestraDatos(fallida(2));
    const auto modo = [&] {
        const QStringList f = ficheros();
        // The mask 0x7077 keeps the owner, group and other bits and drops 0x0700, the current
        // user's own rights, which Qt reports in addition and modoBD does not contain. With other
        // than one file in the folder the result is empty, so the comparison fails.
        return f.size() == 1 ? QFile::permissions(QDir(imagenes).filePath(f.first())) & 0x7077
                             : QFileDevice::Permissions();
    };
    EXPECT_EQ(modo(), modoBD) << ficheros().join(QLatin1Char(' ')).toStdString();
    teclearCheque(QStringLiteral("0000042"));
    ASSERT_TRUE(am->GrabarTalonSR(1, 2, true, false).hecha);
    ASSERT_TRUE(ficheros().first().startsWith(QStringLiteral("ANV21000000042")));
    EXPECT_EQ(modo(), modoBD);
}

// Each case lacks one side, so the images cannot be stored while the document can. The row must
// remember that its images are pending and store them on a later save, without creating a second
// document.
TEST_F(AltaMasivaLectoraTest, AReadWhoseScansCannotBeStoredIsStoredAndItsImagesAreRetriedOnTheNextSave)
{
    const struct {
        const char* caso;
        Coleccion entrega;
        QString presente;
        QString falta;
        int avisosAlGuardar; // a failed read's row has no account to store
    } casos[] = {
        {"a good read without its back", lectura(QStringLiteral("0000005")), QStringLiteral("ANV21000000005.TIF"),
         QStringLiteral("REV21000000005.TIF"), 0},
        {"a failed read without its back", fallida(9), QStringLiteral("ERRANV9.TIF"), QStringLiteral("ERRREV9.TIF"), 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from nothing: images go before the documents they belong to, the grid
        // is emptied so that the new row is row 1, and the message list is cleared so that counts
        // start at zero.
        sql(QStringLiteral("DELETE FROM Imagenes_Talones"));
        sql(QStringLiteral("DELETE FROM Talones"));
        spr->setMaxRows(0);
        MsgBox::reset();
        escaneo(c.presente, bytes(500, 'a'));
        // Queued before the delivery because the message box opens inside that call and takes its
        // answer from the queue.
        MsgBox::nextAnswer(vb::vbOK);
        am->MuestraDatos(c.entrega);
        ASSERT_EQ(shown().size(), 1);
        // Error 53 is Visual Basic's "File not found", here for the side that was not written.
        EXPECT_TRUE(shown().first().text.startsWith(QStringLiteral("GrabarTalonSR() Error 53: ")))
            << shown().first().text.toStdString();
        // The document is stored whole, its image row not at all.
        EXPECT_EQ(documentos(), 1) << "the row is never lost";
        const double id = celda(AltaMasiva::ColIdTalon, 1).toDouble();
        EXPECT_GT(id, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ?"), {qint64(id)}).toInt(), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Imagenes_Talones")).toInt(), 0);
        EXPECT_EQ(celda(AltaMasiva::ColImagen, 1), QString()) << "the images are still to be stored";
        // This mark together with the empty image cell is what the row keeps of the failure; the
        // change of row further down then saves it again.
        EXPECT_EQ(celda(AltaMasiva::ColModificada, 1), QStringLiteral("S"));
        EXPECT_EQ(ficheros(), QStringList{c.presente}) << "the scans are kept";
        // Once the scans are there, leaving the row stores them.
        escaneo(c.falta, bytes(700, 'r'));
        // Adds a second row so that there is one to move to; the save is triggered by leaving row
        // 1.
        spr->setMaxRows(2);
        for (int i = 0; i < c.avisosAlGuardar; ++i)
            MsgBox::nextAnswer(vb::vbOK);
        // Same column, row 1 to row 2. No cell was edited in between, so the save happens because
        // of the marks the failed store left.
        am->ProcesarCambioCelda(AltaMasiva::ColImporte, 1, AltaMasiva::ColImporte, 2);
        // The count includes the earlier Error 53 message: 1 in all for the good read, 2 for the
        // failed one, whose missing account is reported on this save.
        EXPECT_EQ(shown().size(), 1 + c.avisosAlGuardar);
        EXPECT_EQ(documentos(), 1);
        // The same id and still a single document: the second save updates the stored row instead
        // of inserting another.
        EXPECT_EQ(celda(AltaMasiva::ColIdTalon, 1).toDouble(), id);
        EXPECT_EQ(celda(AltaMasiva::ColImagen, 1), QStringLiteral("S"));
        EXPECT_EQ(CTalonesDB().GetImagenesTalon(id).ImgTalonREV, bytes(700, 'r'));
        EXPECT_TRUE(ficheros().isEmpty());
    }
}

// The number has five digits instead of seven, and files exist under exactly the name a plain join
// of 2100 and 12345 would give. They must not be taken as this document's scans.
TEST_F(AltaMasivaLectoraTest, ANumberThatNamesNoScanIsStoredWithoutImagesAsAManualRow)
{
    // Scan names are made of a 4-digit entity and a 7-digit number only.
    escaneo(QStringLiteral("ANV210012345.TIF"), bytes(10, 'a'));
    escaneo(QStringLiteral("REV210012345.TIF"), bytes(10, 'r'));
    am->MuestraDatos(lectura(QStringLiteral("12345")));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(documentos(), 1);
    // N records that there are no images to store, unlike the empty cell of a row whose images are
    // still pending. No message is shown and nothing is left to retry.
    EXPECT_EQ(celda(AltaMasiva::ColImagen, 1), QStringLiteral("N"));
    EXPECT_EQ(celda(AltaMasiva::ColManual, 1), QStringLiteral("S"));
    EXPECT_FALSE(bloqueada(AltaMasiva::ColCuenta, 1)) << "a manual row is typed";
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Imagenes_Talones")).toInt(), 0);
    EXPECT_EQ(ficheros().size(), 2) << "files it does not name are left alone";
}

// With the clock at 31/03/2026, a cheque read without a date gets that day, while the other four
// codes stay empty. A date that was read is kept even when past, as 20/03/2026 shows.
TEST_F(AltaMasivaLectoraTest, TheDueDateOfADeliveryFollowsItsFamily)
{
    const struct {
        const char* tipo;
        const char* fecha;
        const char* vto;
        const char* portador;
    } casos[] = {
        {"4200", "", "31/03/2026", ""},      {"9000", "", "", "Al portador"}, {"8200", "", "", ""},
        {"8300", "", "", ""},                {"9100", "", "", ""},             {"4200", "20/03/2026", "20/03/2026", ""},
    };
    // The pattern 00000%1 gives the seven digits a scan name needs only with a two-digit n. The
    // six cases use 10 to 15, that is 0000010 to 0000015.
    int n = 10;
    for (const auto& c : casos) {
        const QString numero = QStringLiteral("00000%1").arg(n++);
        escaneos(numero, 10, 10);
        am->MuestraDatos(lectura(numero, QString::fromLatin1(c.tipo), QString::fromLatin1(c.fecha)));
        const int f = spr->MaxRows();
        SCOPED_TRACE(std::string(c.tipo) + " " + c.fecha);
        EXPECT_EQ(celda(AltaMasiva::ColFechaVto, f), QString::fromLatin1(c.vto));
        // An empty portador means that the column is not checked for that case, not that the cell
        // must be empty.
        if (*c.portador) {
            EXPECT_EQ(celda(AltaMasiva::ColTipoPagare, f), QString::fromLatin1(c.portador));
        }
    }
}

// The amount is passed as a null string. The cell must show a formatted zero, and the document is
// stored all the same, leaving the amount for the clerk.
TEST_F(AltaMasivaLectoraTest, AnEmptyAmountIsReadAsZero)
{
    escaneos(QStringLiteral("0000009"), 10, 10);
    am->MuestraDatos(lectura(QStringLiteral("0000009"), QStringLiteral("4200"), QStringLiteral("01/04/2026"), QString()));
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 1), QStringLiteral("0,00"));
    EXPECT_EQ(documentos(), 1);
}

TEST_F(AltaMasivaLectoraTest, InsertAppendsAManualRowWhateverTheActiveRow)
{
    for (const char* n : {"0000001", "0000002"}) {
        escaneos(QString::fromLatin1(n), 10, 10);
        am->MuestraDatos(lectura(QString::fromLatin1(n)));
    }
    // Row 1 is made active on purpose: an insert placed at or after the active row would give row
    // 1 or 2, and only appending gives 3.
    spr->SetActiveCell(AltaMasiva::ColImporte, 1);
    const AltaMasiva::Pasos p = am->NuevaFilaManual();
    ASSERT_EQ(spr->MaxRows(), 3);
    EXPECT_EQ(celda(AltaMasiva::ColManual, 3), QStringLiteral("S"));
    // The image cell stays empty, neither S nor N, because nothing has been decided about images
    // until the row is saved.
    EXPECT_EQ(celda(AltaMasiva::ColImagen, 3), QString());
    EXPECT_EQ(spr->ActiveRow(), 3);
    EXPECT_EQ(spr->ActiveCol(), int(AltaMasiva::ColCuenta));
    // The returned steps must name the same row that the grid already has active, so that a caller
    // following them stays on the new row.
    EXPECT_EQ(p.activarFila, 3);
    EXPECT_EQ(documentos(), 2) << "an empty manual row is not stored";
}

// Builds one row of each kind and asks what Delete would do. An id or a check state makes it ask
// first; an empty row, or one with only a typed amount, goes without a question.
TEST_F(AltaMasivaLectoraTest, WhatDeleteDoesWithEachKindOfRow)
{
    escaneos(QStringLiteral("0000001"), 10, 10);
    am->MuestraDatos(lectura(QStringLiteral("0000001")));  // stored
    am->NuevaFilaManual();                                  // empty, never stored
    spr->setMaxRows(3);
    spr->SetText(AltaMasiva::ColImporte, 3, QStringLiteral("5,00")); // typed, never stored, no state yet
    spr->setMaxRows(4);
    spr->SetText(AltaMasiva::ColEstadoLinea, 4, QStringLiteral("E"));
    spr->SetText(AltaMasiva::ColImporte, 4, QStringLiteral("5,00")); // checked, never stored
    const struct {
        int fila;
        AltaMasiva::Borrado esperado;
    } casos[] = {{1, AltaMasiva::Borrado::ConPregunta},
                 {2, AltaMasiva::Borrado::SinPregunta},
                 {3, AltaMasiva::Borrado::SinPregunta},
                 {4, AltaMasiva::Borrado::ConPregunta}};
    for (const auto& c : casos) {
        // QueBorrar takes no row and answers for the active one. It only answers, so the four rows
        // keep their positions during the loop.
        spr->SetActiveCell(AltaMasiva::ColImporte, c.fila);
        EXPECT_EQ(am->QueBorrar(), c.esperado) << c.fila;
    }
}

TEST_F(AltaMasivaLectoraTest, DeleteRemovesTheDocumentAndEveryPictureOfItUnderEitherName)
{
    for (const char* n : {"0000001", "0000002"}) {
        escaneos(QString::fromLatin1(n), 10, 10);
        am->MuestraDatos(lectura(QString::fromLatin1(n)));
    }
    // Both ids are read before the delete, because afterwards row 1 no longer exists and the
    // second document has moved up into its place.
    const double id = celda(AltaMasiva::ColIdTalon, 1).toDouble();
    const QString sid = Globals::strIdTalon(id);
    const QString otro = Globals::strIdTalon(celda(AltaMasiva::ColIdTalon, 2).toDouble());
    // With ids 1 and 2 the files are 1.JPG, ANV210000000011.jpg, ANV210000000022.jpg and
    // ANV2100000000119.jpg. The first two belong to the deleted document, one with its extension
    // in capitals. The last has 19 after the same number, so comparing only the start of the name
    // would wrongly delete it.
    for (const QString& n : {sid + QStringLiteral(".JPG"), QStringLiteral("ANV21000000001") + sid + QStringLiteral(".jpg"),
                             QStringLiteral("ANV21000000002") + otro + QStringLiteral(".jpg"),
                             QStringLiteral("ANV21000000001") + sid + QStringLiteral("9.jpg")})
        escaneo(n, "x");
    // The second row fails its check now: the delete re-checks the row it lands on.
    spr->SetText(AltaMasiva::ColEstadoLinea, 2, QStringLiteral("E"));
    // Grid and table are both set to a failed state although the document's data are valid, so
    // only a real check of the row can bring back B and 1.
    sql(QStringLiteral("UPDATE Talones SET Estado = 3 WHERE IdTalon = ?"), {otro.toLongLong()});
    spr->SetActiveCell(AltaMasiva::ColImporte, 1);
    am->BorrarFila();
    EXPECT_EQ(spr->MaxRows(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ?"), {qint64(id)}).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"), {qint64(id)}).toInt(), 0);
    EXPECT_EQ(ficheros(), (QStringList{QStringLiteral("ANV21000000001") + sid + QStringLiteral("9.jpg"),
                                       QStringLiteral("ANV21000000002") + otro + QStringLiteral(".jpg")}));
    // Row 1 is now the former row 2. Both the cell and the table must show the new result, which
    // proves that the re-check was also saved.
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("B"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {otro.toLongLong()}).toInt(), 1);
}

// TeclaAdmitida does two things: it tells whether a key may enter a column, and for some keys it
// marks the row as changed. The table checks both results together.
TEST_F(AltaMasivaLectoraTest, KeyFiltersOfTheGrid)
{
    am->NuevaFilaManual();
    spr->SetText(AltaMasiva::ColCodDoc, 1, QStringLiteral("420"));
    const struct {
        int col;
        char tecla;
        const char* codigo;
        // The text already in the code cell. Its length matters: 0 is accepted after 420 but 1 is
        // refused after 4200, where only keys such as backspace still pass.
        bool admitida;
        const char* modificada; // column 14 afterwards; "-" untouched
    } casos[] = {
        {AltaMasiva::ColCuenta, '.', "420", false, "-"},  {AltaMasiva::ColNumDoc, ',', "420", false, "-"},
        {AltaMasiva::ColDCCodDoc, '.', "420", false, "-"}, {AltaMasiva::ColImporte, ',', "420", true, "-"},
        {AltaMasiva::ColNumDoc, '5', "420", true, "S"},    {AltaMasiva::ColCodDoc, '0', "420", true, "-"},
        {AltaMasiva::ColCodDoc, 'A', "420", false, "-"},   {AltaMasiva::ColCodDoc, '1', "4200", false, "-"},
        {AltaMasiva::ColCodDoc, '\b', "4200", true, "-"},  {AltaMasiva::ColNombre, 'x', "420", true, "-"},
        // Digits only in the number and the check digits; a key never clears the change mark.
        {AltaMasiva::ColNumDoc, 'a', "420", false, "-"},   {AltaMasiva::ColDCNumDoc, 'Z', "420", false, "-"},
        {AltaMasiva::ColDCNumDoc, '7', "420", true, "-"},  {AltaMasiva::ColDCCodDoc, '-', "420", false, "-"},
        {AltaMasiva::ColDCCodDoc, '\b', "420", true, "-"}, {AltaMasiva::ColFechaVto, '\x1b', "420", true, "-"},
        {AltaMasiva::ColImporte, '\r', "420", true, "-"},
    };
    for (const auto& c : casos) {
        spr->SetText(AltaMasiva::ColCodDoc, 1, QString::fromLatin1(c.codigo));
        // The dash is a value the grid does not write itself, so a mark that was set to S, cleared
        // or left alone can be told apart. Text and mark are reset for each case because an
        // earlier key may have changed them.
        spr->SetText(AltaMasiva::ColModificada, 1, QStringLiteral("-"));
        EXPECT_EQ(am->TeclaAdmitida(c.col, 1, QChar::fromLatin1(c.tecla)), c.admitida) << c.col << " " << c.tecla;
        EXPECT_EQ(celda(AltaMasiva::ColModificada, 1), QString::fromLatin1(c.modificada)) << c.col << " " << c.tecla;
    }
}

// The kept amount replaces a zero only while the option is on, and it marks the row as changed.
// The value 12.5 has to appear as 12,50, in the format of the cell.
TEST_F(AltaMasivaLectoraTest, EditModeFillsAZeroAmountOnlyWithTheOptionTicked)
{
    am->NuevaFilaManual();
    spr->SetText(AltaMasiva::ColImporte, 1, QStringLiteral("0,00"));
    am->mdblImporteMantenido = 12.5;
    am->blnMantenerImporte = false;
    am->ModoEdicion(AltaMasiva::ColImporte, 1);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 1), QStringLiteral("0,00"));
    am->blnMantenerImporte = true;
    am->ModoEdicion(AltaMasiva::ColImporte, 1);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 1), QStringLiteral("12,50"));
    EXPECT_EQ(celda(AltaMasiva::ColModificada, 1), QStringLiteral("S"));
    // A typed amount is not replaced.
    spr->SetText(AltaMasiva::ColImporte, 1, QStringLiteral("3,00"));
    am->ModoEdicion(AltaMasiva::ColImporte, 1);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 1), QStringLiteral("3,00"));
    // The kept due date fills an empty date cell without marking the row.
    spr->SetText(AltaMasiva::ColModificada, 1, QString());
    am->mstrFechaVtoMantenida = QStringLiteral("05/05/2026");
    am->ModoEdicion(AltaMasiva::ColFechaVto, 1);
    EXPECT_EQ(celda(AltaMasiva::ColFechaVto, 1), QStringLiteral("05/05/2026"));
    EXPECT_EQ(celda(AltaMasiva::ColModificada, 1), QString());
}

// Reliability: a continuous run killed (SIGKILL) at random moments. The run
// is a child process: this executable asked to run only
// AltaMasivaHija.CapturarSinFin with the database and folder in its
// environment; it writes each id the grid showed as stored to a log.

namespace {

// Its presence in the environment is also the switch that lets the child's test run instead of
// being skipped.
const char* const kVarBD = "ZVI_CAPTURA_BD";

} // namespace

// Kills six child processes in the middle of storing, on one database, and then checks two things:
// a stored document has its complete images, and an id the child logged is really in the table.
TEST_F(AltaMasivaLectoraTest, AKilledRunLeavesNoHalfStoredDocument)
{
    // The parent lets go of the database while the children write to it and opens it again only
    // after the last kill.
    gobjConexion->closeConnection();
    const QString log = carpeta.path() + QStringLiteral("/guardados.log");
    for (int vez = 0; vez < 6; ++vez) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVarBD), ruta);
        env.insert(QStringLiteral("ZVI_CAPTURA_IMG"), imagenes);
        env.insert(QStringLiteral("ZVI_CAPTURA_TIPOS"), gstrFicheroTiposDoc);
        env.insert(QStringLiteral("ZVI_CAPTURA_LOG"), log);
        // The round number gives each child its own range of document numbers, so no round repeats
        // those of an earlier one.
        env.insert(QStringLiteral("ZVI_CAPTURA_VEZ"), QString::number(vez));
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--gtest_filter=AltaMasivaHija.CapturarSinFin")});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child's test report is discarded so that it does not mix with the parent's, while
        // its error output is still forwarded.
        p.setStandardOutputFile(QProcess::nullDevice());
        // The log grows over all rounds, so progress is measured against its size at the start of
        // this one. Before the first round there is no file, and the size is 0.
        const qint64 antes = QFileInfo(log).size();
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        // The kill comes only once the child has stored something, however
        // slow the machine: a bounded wait on its log, then a random moment.
        for (int i = 0; i < 6000 && QFileInfo(log).size() <= antes && p.state() == QProcess::Running; ++i)
            p.waitForFinished(20);
        // The wait above lasts at most 6000 turns of 20 ms, two minutes. It builds a new QFileInfo
        // on each turn because an existing one caches the size. A child that ended early also
        // stops the wait and is caught here if it logged nothing.
        ASSERT_GT(QFileInfo(log).size(), antes) << "the child stored nothing";
        // Used as a pause of 0 to 699 ms that ends early if the child exits, which the next
        // assertion then reports.
        p.waitForFinished(QRandomGenerator::global()->bounded(700));
        ASSERT_EQ(p.state(), QProcess::Running) << "the child ended by itself";
        p.kill();
        // Waits until the killed process is gone, so the next child does not start while this one
        // still holds the database or the log.
        p.waitForFinished();
    }
    // That the database still opens after six kills is part of what is tested.
    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    const qint64 total = documentos();
    EXPECT_GT(total, 0) << "the children stored nothing";
    // Every document has its image row, with both sides and the image name.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Talones T LEFT JOIN Imagenes_Talones I ON I.IdTalon = T.IdTalon "
                                   "WHERE I.IdTalon IS NULL OR I.NombreImg IS NULL OR I.SizeImgANV IS NULL "
                                   "OR I.SizeImgREV IS NULL OR length(I.ImgTalonANV) <> I.SizeImgANV "
                                   "OR length(I.ImgTalonREV) <> I.SizeImgREV"))
                  .toLongLong(),
              0);
    // Every row the grid showed as stored is there.
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int vistos = 0;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        // The log ends with a line break, so the split leaves an empty last piece; it must not be
        // looked up as id 0.
        if (linea.trimmed().isEmpty())
            continue;
        ++vistos;
        // The check runs one way only. A child killed after storing but before logging leaves a
        // document that the log lacks, which is why the totals are not compared.
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ?"), {linea.trimmed().toLongLong()})
                      .toInt(),
                  1)
            << linea.constData();
    }
    EXPECT_GT(vistos, 0);
    RecordProperty("documentos", int(total));
}

// The child's side: delivers and stores rows until it is killed.
TEST(AltaMasivaHija, CapturarSinFin)
{
    if (qEnvironmentVariableIsEmpty(kVarBD))
        GTEST_SKIP() << "run only as the child of AKilledRunLeavesNoHalfStoredDocument";
    gstrPasswordBD = QStringLiteral("clave de prueba");
    ASSERT_TRUE(gobjConexion->openConnection(qEnvironmentVariable(kVarBD)));
    gstrIdOrdenante = QStringLiteral("A01");
    gstrIdRemesaSR = QStringLiteral("2");
    gintIdioma = 1;
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    gstrFicheroTiposDoc = qEnvironmentVariable("ZVI_CAPTURA_TIPOS");
    const QString dir = qEnvironmentVariable("ZVI_CAPTURA_IMG");
    fpSpread spr;
    AltaMasiva::PrepararGrid(&spr);
    AltaMasiva am(&spr);
    am.mstrDirImg = dir;
    ASSERT_TRUE(am.CargarTiposDocumento());
    QFile log(qEnvironmentVariable("ZVI_CAPTURA_LOG"));
    // Append keeps the ids of the earlier rounds, which the parent reads all together at the end.
    ASSERT_TRUE(log.open(QIODevice::Append));
    const int vez = qEnvironmentVariable("ZVI_CAPTURA_VEZ").toInt();
    for (int i = 0;; ++i) {
        // Padded to the seven digits a scan name needs: round 2 with i = 3 gives 0200003. The
        // ranges stay apart while a round stores fewer than 100000 documents.
        const QString numero = QStringLiteral("%1").arg(vez * 100000 + i, 7, 10, QLatin1Char('0'));
        for (const char* lado : {"ANV", "REV"}) {
            QFile f(QDir(dir).filePath(QString::fromLatin1(lado) + QStringLiteral("2100") + numero + QStringLiteral(".TIF")));
            // Ends the child by itself when the folder cannot be written; the parent notices,
            // since it requires the process to be running when it kills it.
            if (!f.open(QIODevice::WriteOnly))
                return;
            // The seed is the first letter of the side, A or R, so the two images differ. The file
            // closes at the end of each turn, before the delivery looks for it.
            f.write(bytes(60000, *lado));
        }
        am.MuestraDatos(lectura(numero));
        const QString id = spr.GetText(AltaMasiva::ColIdTalon, spr.MaxRows());
        // An empty id means that the grid does not claim the row as stored, so nothing is promised
        // to the parent.
        if (!id.isEmpty()) {
            log.write(id.toLatin1() + '\n');
            // Hands the line to the operating system at once. Left in Qt's buffer it would be lost
            // with the kill, and the parent would wait for a log that does not grow.
            log.flush();
        }
        // The grid stays small: the run is about the store, not the grid.
        if (spr.MaxRows() > 50)
            spr.setMaxRows(0);
    }
}

// Delivers the same kind of note with and without a due date. Both must be stored as bearer
// without an incident about the note type; only the dated one is required to pass.
TEST_F(AltaMasivaLectoraTest, ACompanyNoteIsReadAsBearerWithOrWithoutItsDueDate)
{
    // Code 90 has no bearer choice: every read of it is "Al portador".
    const struct {
        const char* numero;
        const char* fecha;
    } casos[] = {{"0000041", "01/04/2026"}, {"0000042", ""}};
    for (const auto& c : casos) {
        const QString numero = QString::fromLatin1(c.numero);
        escaneos(numero, 10, 10);
        am->MuestraDatos(lectura(numero, QStringLiteral("9000"), QString::fromLatin1(c.fecha)));
        const int f = spr->MaxRows();
        SCOPED_TRACE(c.fecha);
        EXPECT_EQ(celda(AltaMasiva::ColTipoPagare, f), QStringLiteral("Al portador"));
        EXPECT_FALSE(celda(AltaMasiva::ColIncidencias, f).contains(QStringLiteral("Tipo de Pagaré")))
            << celda(AltaMasiva::ColIncidencias, f).toStdString();
        const qint64 id = celda(AltaMasiva::ColIdTalon, f).toLongLong();
        // Asserted for both cases: the missing date does not keep the note from being stored.
        ASSERT_GT(id, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT IndCobroTimbre FROM Talones WHERE IdTalon = ?"), {id}).toString(),
                  QStringLiteral("N"));
    }
    {
        SCOPED_TRACE("with its due date the note passes");
        // The rows were appended in the order of the cases, so the last but one is 0000041, the
        // note with its date. A case added to the table would shift this position.
        const int f = spr->MaxRows() - 1;
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, f), QStringLiteral("B")) << celda(AltaMasiva::ColIncidencias, f).toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"),
                        {celda(AltaMasiva::ColIdTalon, f).toLongLong()})
                      .toInt(),
                  1);
    }
}

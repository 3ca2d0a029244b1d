/*
 * Drives the cheque entry window through whole reader sessions and checks what reaches the window,
 * the database and the images folder. Tests typically script the simulator with DATOS or FALLO
 * entries, open the window on a remittance, press the reading button and then save, cancel or
 * close. Expected message boxes are queued before the action that raises them. A good read leaves
 * ANV and REV scans that go once its document is stored, refused or replaced by another, while a
 * failed read leaves ERR files that a later typed save can take over. Some tests skip the script
 * and push reads, errors or state changes straight into the reader object.
 */
#include "EntradaFixture.h"

#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "Lectora.h"
#include "Comunica.h"
#include "ImagenesTalon.h"
#include "CTalonesDB.h"
#include "LectoraPrueba.h"
#include "TransaccionBD.h"
#include "fpSpread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QRadioButton>

namespace {

// Names no number or amount, unlike the message for a good read that was not stored, because a
// failed read delivers neither.
const QString kFallidaNoGrabada =
    QStringLiteral("Un talón que la lectora no ha podido leer no se ha grabado. Vuelva a pasarlo por la lectora.");

// Adds to the entry fixture the means to script the simulated reader and to inspect the scans it
// leaves on disk.
class LectoraTalon : public EntradaFixture {
protected:
    /// One DATOS line of the simulator's script.
    static QByteArray datos(const QString& cuenta20, const char* numDoc, const char* importe = "40.000,00",
                            const char* tipo = "4200", const char* fecha = "20/03/2026")
    {
        // The account is cut as 4 + 4 + 10 digits, leaving out the check digits at positions 8 and
        // 9. The window has to work those out itself, and the good-read test compares the full
        // twenty digits.
        return ("DATOS;Entidad=" + cuenta20.mid(0, 4) + ";Oficina=" + cuenta20.mid(4, 4) + ";Cuenta=" + cuenta20.mid(10)
                + ";Importe=")
                   .toUtf8()
               + importe + ";NumDoc=" + numDoc + ";TipoDoc=" + tipo + ";FechaVto=" + fecha + "\n";
    }
    /// Gives the simulated reader a new script.
    static void guion(const QByteArray& texto)
    {
        // Truncating drops whatever the earlier script still held. A failed assertion here returns
        // from this helper alone, so the calling test would go on with the old script.
        QFile f(Tools::strCarpetaPrograma() + QStringLiteral("/Lectoras/Simulador/guion.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    }
    /// Presses the reading button and lets the delivery arrive.
    /// His click on the reading button.
    void leer()
    {
        QTest::mouseClick(w->CmdIniciar, Qt::LeftButton);
        // A delivery may take several rounds of the event loop to arrive. The count is bounded so
        // that a read which never comes ends in a failed assertion and not in a hang.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    QStringList ficheros() const { return QDir(rutaImagenes).entryList(QDir::Files, QDir::Name); }
    QByteArray fichero(const QString& nombre) const
    {
        // An absent file and an empty one both give an empty array. Tests that compare scans with
        // stored data first assert that the scan is not empty, or two empty values would pass as
        // equal.
        QFile f(QDir(rutaImagenes).filePath(nombre));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static qint64 contar(const char* sql)
    {
        Recordset rs = gdbDatos->consulta(QString::fromLatin1(sql));
        return rs.value(0).toLongLong();
    }
    /// The model names an auxiliary image type: its reads leave a JPG front too.
    void conAuxiliar()
    {
        // Has to run after the simulator is set up, as Config.ini must already exist, and before
        // the window opens on that model.
        const QString ini = Tools::strCarpetaPrograma() + QStringLiteral("/Lectoras/Simulador/Config.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray texto = f.readAll();
        f.close();
        // The match includes the CRLF ending. If the section header is not found exactly so, the
        // text stays as it was and reads leave two files where the test expects three.
        texto.replace("[LectoraUSB]\r\n", "[LectoraUSB]\r\nTipoImagenAUX=JPG\r\n");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    }
};

TEST_F(LectoraTalon, AGoodReadFillsTheWindowAndItsSaveStoresTheImages)
{
    usarSimulador(datos(cuentaUno(), "0000777"));
    abrir(kOEN);
    leer();
    // The script held eighteen of these twenty digits; the two in txtDC can only come from the
    // window's own calculation.
    EXPECT_EQ(w->txtEntidad->text() + w->txtOficina->text() + w->txtDC->text() + w->txtNumCuenta->text(), cuentaUno())
        << "the check digits are computed";
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777"));
    EXPECT_EQ(w->cboCodDoc->currentText(), QStringLiteral("4200"));
    EXPECT_EQ(w->txtChkCodDoc->text(), Globals::strDigitoControlEntidad(QStringLiteral("4200")));
    // The check digit covers code and number together: 4200 followed by 0000777.
    EXPECT_EQ(w->txtChkDocumento->text(), Globals::strDigitoControlDocumento(QStringLiteral("42000000777")));
    EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 20));
    EXPECT_FALSE(w->picTapaFecha->isVisible());
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("UNO")) << "the account's holder";
    EXPECT_TRUE(w->CmdxAceptar->isEnabled());
    EXPECT_TRUE(w->CmdVerDoc->isEnabled());
    EXPECT_FALSE(w->Painting1->pixmap().isNull()) << "the front is shown";
    EXPECT_EQ(w->mstrNumDocImagen, QStringLiteral("0000777"));
    const QString clave = cuentaUno().left(4) + QStringLiteral("0000777");
    // Both scans are read into memory now, because the save deletes the files and the stored row
    // is compared with them afterwards.
    const QByteArray anverso = fichero(QStringLiteral("ANV") + clave + QStringLiteral(".TIF"));
    const QByteArray reverso = fichero(QStringLiteral("REV") + clave + QStringLiteral(".TIF"));
    ASSERT_FALSE(anverso.isEmpty());
    ASSERT_FALSE(reverso.isEmpty());

    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE NumDoc = '0000777'"));
    ASSERT_FALSE(rs.Eof());
    const double id = rs.value(0).toDouble();
    const ImagenesTalon fila = CTalonesDB().GetImagenesTalon(id);
    ASSERT_TRUE(fila.existe);
    EXPECT_EQ(fila.ImgTalonANV, anverso) << "byte for byte";
    EXPECT_EQ(fila.ImgTalonREV, reverso);
    EXPECT_EQ(fila.SizeImgANV.toLongLong(), anverso.size());
    EXPECT_EQ(fila.SizeImgREV.toLongLong(), reverso.size());
    EXPECT_EQ(fila.NombreImg.toString(), clave + QStringLiteral(".TIF"));
    EXPECT_TRUE(ficheros().isEmpty()) << "the reader's files go once stored";
    EXPECT_TRUE(gblnTalonGrabado);
    // From here on the window must be ready for the next cheque: id 0, Accept off, no document
    // tied to scans, the date covered again and the focus on the first account box.
    EXPECT_EQ(w->lblCodTalon->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->CmdxAceptar->isEnabled());
    EXPECT_EQ(w->mstrNumDocImagen, QString());
    EXPECT_TRUE(w->isVisible()) << "a new document keeps the window open";
    EXPECT_TRUE(w->picTapaFecha->isVisible());
    EXPECT_EQ(foco(), w->txtEntidad);
}

TEST_F(LectoraTalon, AReadsAmountShowsAsATypedOneOnceLeft)
{
    // The first two amounts come without a thousands separator and the third with one; all three
    // must end up grouped. The document numbers differ so that no save is refused as a duplicate.
    const struct {
        const char* leido;
        const char* numDoc;
        QString mostrado;
    } casos[] = {{"1234,56", "0000771", QStringLiteral("1.234,56")},
                 {"2500,00", "0000772", QStringLiteral("2.500,00")},
                 {"12.000,00", "0000773", QStringLiteral("12.000,00")}};
    QByteArray guion;
    // The three reads go into one script, and each press of the reading button takes the next of
    // them.
    for (const auto& c : casos)
        guion += datos(cuentaUno(), c.numDoc, c.leido);
    usarSimulador(guion);
    abrir(kOET);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leido);
        leer();
        ASSERT_EQ(w->txtNumDoc->text(), QString::fromLatin1(c.numDoc));
        // The grouped form is what the box shows without the focus, so this has to hold before the
        // texts are compared.
        ASSERT_NE(foco(), w->txtNumImporte);
        EXPECT_EQ(w->txtNumImporte->text(), c.mostrado);
        EXPECT_EQ(w->txtImporteBis->text(), c.mostrado);
        // Entered and left again, the box shows the same.
        w->txtNumImporte->setFocus();
        w->txtEntidad->setFocus();
        EXPECT_EQ(w->txtNumImporte->text(), c.mostrado);
        // Saving before the next read matters: a document still unsaved when another arrives is
        // reported in a message box, and shown() would no longer be empty.
        QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
        EXPECT_TRUE(shown().isEmpty());
    }
    // Amounts are stored in cents, so 1234,56 becomes 123456. A separator taken the wrong way
    // would change this figure.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Talones WHERE NumDoc = '0000771' AND Importe = 123456"), 1);
}

TEST_F(LectoraTalon, ATypedSaveAfterAFailedReadTakesThatReadsScans)
{
    usarSimulador("FALLO;IDERR=3\n");
    abrir(kOEN);
    leer();
    EXPECT_EQ(w->mintIdErr, 3);
    EXPECT_TRUE(w->CmdVerDoc->isEnabled());
    EXPECT_FALSE(w->CmdxAceptar->isEnabled()) << "a failed read changes no value";
    // The file's number is the script's IDERR, 3, which the window also keeps in mintIdErr. That
    // link is how a later save finds these scans.
    const QByteArray anverso = fichero(QStringLiteral("ERRANV3.TIF"));
    ASSERT_FALSE(anverso.isEmpty());
    // Another failed read's leftovers are not this read's.
    QFile(QDir(rutaImagenes).filePath(QStringLiteral("ERRREV13.TIF"))).open(QIODevice::WriteOnly);

    const QString c = cuentaUno();
    w->txtEntidad->setText(c.mid(0, 4));
    w->txtOficina->setText(c.mid(4, 4));
    w->txtDC->setText(c.mid(8, 2));
    w->txtNumCuenta->setText(c.mid(10));
    w->txtNumImporte->setText(QStringLiteral("40000"));
    w->cboCodDoc->setEditText(QStringLiteral("4200"));
    w->txtChkCodDoc->setText(Globals::strDigitoControlEntidad(QStringLiteral("4200")));
    w->txtNumDoc->setText(QStringLiteral("0000888"));
    w->txtChkDocumento->setText(Globals::strDigitoControlDocumento(QStringLiteral("42000000888")));
    w->dtpFecha->setDate(QDate(2026, 3, 20));
    teclear(w->txtNombreCli, QStringLiteral("S"));
    // Accept was off after the failed read. It must be on by now, since a click on a disabled
    // button does nothing and the query below would find no row.
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE NumDoc = '0000888'"));
    ASSERT_FALSE(rs.Eof());
    const ImagenesTalon fila = CTalonesDB().GetImagenesTalon(rs.value(0).toDouble());
    EXPECT_EQ(fila.ImgTalonANV, anverso);
    // The row is named after the document that was typed, not after the ERR file from which the
    // bytes came.
    EXPECT_EQ(fila.NombreImg.toString(), c.left(4) + QStringLiteral("0000888.TIF"));
    // The number has to match as a whole: 13 also ends in 3, so a search for names ending in 3.TIF
    // would have taken this file too.
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("ERRREV13.TIF")}) << "only the current failed read's files";
    // Back at zero, so the next save or close does not treat this read as still pending.
    EXPECT_EQ(w->mintIdErr, 0);
}

TEST_F(LectoraTalon, RefusedDeliveriesDiscardTheirScansAndChangeNothing)
{
    // Another bank in an own-bank remittance.
    usarSimulador(datos(cuentaUno(), "0000777"));
    abrir(kZVT);
    // The message joins two parts with a carriage return: the reason for the refusal, and the
    // number and amount of the read, so that the clerk knows which cheque to pass again.
    espera(QStringLiteral("El talón que se quiere procesar no pertenece a Zelvarone.\rEl talón número 0000777 de "
                          "40.000,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    leer();
    EXPECT_EQ(w->txtNumDoc->text(), QString());
    EXPECT_FALSE(w->CmdxAceptar->isEnabled());
    EXPECT_EQ(w->mstrNumDocImagen, QString());
    EXPECT_TRUE(ficheros().isEmpty());
    // The first window must be gone before the script is replaced and a second one opens on
    // another remittance.
    w.reset();

    // A duplicate of an active document.
    guion(datos(cuentaUno(), "0000123", "100"));
    abrir(kOET);
    // A function answers here, not a fixed text, because the message is checked piece by piece:
    // its start, the account, the remittance and the closing sentence.
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("El Número de Documento 0000123 ya existe para la Cuenta ")));
        const QString c = cuentaUno();
        // U+00B7, the middle dot, parts the account into entity, office, check digits and account
        // number.
        const QChar punto(0x00B7);
        EXPECT_TRUE(s.text.contains(QStringLiteral(" ya existe para la Cuenta ") + c.left(4) + punto + c.mid(4, 4) + punto
                                    + c.mid(8, 2) + punto + c.mid(10) + QLatin1Char(',')))
            << "the account as the grids show it";
        EXPECT_TRUE(s.text.contains(QLatin1String("en la remesa REMESA OET.\rDebe borrarlo")));
        EXPECT_TRUE(s.text.endsWith(QStringLiteral("\rEl talón número 0000123 de 100,00 euros leído por la lectora no se "
                                                   "ha grabado. Vuelva a pasarlo por la lectora.")))
            << "the read is named";
        EXPECT_EQ(s.icon, vb::vbExclamation);
        return vb::vbOK;
    });
    leer();
    EXPECT_EQ(w->txtNumDoc->text(), QString());
    EXPECT_FALSE(w->CmdxAceptar->isEnabled());
    EXPECT_TRUE(ficheros().isEmpty());
}

TEST_F(LectoraTalon, AReadWhileEditingIsRefusedButAFailedReadShowsItsScans)
{
    // The two script entries serve the two presses below: first a good read, which must be refused
    // during an edit, then a failed one, which is accepted because it brings scans but no values.
    usarSimulador(datos(cuentaUno(), "0000777") + "FALLO;IDERR=4\n");
    abrir(kOET, kTalonOET);
    espera(QStringLiteral("Se está editando un talón ya existente, no se puede sobreescribir sus datos por medio de la "
                          "lectora.\rEl talón número 0000777 de 40.000,00 euros leído por la lectora no se ha grabado. "
                          "Vuelva a pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    leer();
    // Still the number of the cheque being edited, so the refused read overwrote nothing.
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000123"));
    EXPECT_FALSE(w->CmdxAceptar->isEnabled());
    EXPECT_TRUE(ficheros().isEmpty());
    leer();
    EXPECT_EQ(w->mintIdErr, 4);
    EXPECT_EQ(ficheros().size(), 2);
    // Closing refuses the failed read: its scans go, and the clerk is told.
    espera(kFallidaNoGrabada, vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    w->close();
    EXPECT_TRUE(ficheros().isEmpty());
}

TEST_F(LectoraTalon, AnotherDocumentsReadDiscardsTheEarlierScansWithTheAuxiliaryPicture)
{
    // The first two reads are of one document and the third of another. Reading the same cheque
    // again must pass without a word, and a different one must push out the unsaved first.
    usarSimulador(datos(cuentaUno(), "0000777") + datos(cuentaUno(), "0000777") + datos(cuentaUno(), "0000778"));
    conAuxiliar();
    abrir(kOEN);
    EXPECT_TRUE(w->CmdIniciar->isVisible());
    leer();
    const QString clave = cuentaUno().left(4) + QStringLiteral("0000777");
    // Front and back as TIFF, plus the auxiliary JPG front that the changed model setting brings.
    EXPECT_EQ(ficheros().size(), 3);
    EXPECT_FALSE(w->Image1->pixmap().isNull()) << "the auxiliary picture stands for the front";
    EXPECT_TRUE(w->cmdxImprimirTalon->isEnabled());
    leer();
    EXPECT_EQ(ficheros().size(), 3) << "the same document read again loses nothing";
    EXPECT_TRUE(shown().isEmpty());
    espera(QStringLiteral("El talón número 0000777 de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva "
                          "a pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    leer();
    EXPECT_EQ(ficheros().size(), 3);
    // The entity and number form part of all three names of the first document, so one search over
    // the joined list covers the TIFFs and the picture.
    EXPECT_FALSE(ficheros().join(QLatin1Char(' ')).contains(clave)) << "the first read's three files went";
    EXPECT_EQ(shown().size(), 1) << "the first read, never stored, is named";

    // Saved: the TIFFs are stored and go, the picture stays under its saved name.
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(shown().size(), 1);
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE NumDoc = '0000778'"));
    ASSERT_FALSE(rs.Eof());
    const QString id = QString::number(rs.value(0).toLongLong());
    // The picture is renamed once the id is known: the id goes between number and extension, so an
    // id of 101 would end the name in 0000778101.jpg.
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("ANV") + cuentaUno().left(4) + QStringLiteral("0000778") + id
                                      + QStringLiteral(".jpg")});
}

TEST_F(LectoraTalon, AFailedStoreRollsEverythingBackAndKeepsTheScans)
{
    usarSimulador(datos(cuentaUno(), "0000777"));
    abrir(kOEN);
    leer();
    // Both counts are taken before the save, because the fixture's own rows are already in these
    // tables.
    const qint64 antes = contar("SELECT COUNT(*) FROM Talones");
    const qint64 clientes = contar("SELECT COUNT(*) FROM Clientes");
    // In SQLite, RAISE(ABORT) undoes the failing statement alone and leaves the transaction open
    // with its earlier inserts. The cheque and the new customer therefore disappear only if the
    // save rolls back its own transaction.
    gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON Imagenes_Talones BEGIN "
                                      "SELECT RAISE(ABORT, 'disco lleno'); END"));
    teclear(w->txtClaveCli, QStringLiteral("NUEVOCLI"));
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.contains(QLatin1String("disco lleno"))) << s.text.toStdString();
        EXPECT_EQ(s.title, QStringLiteral("Talvenor"));
        return vb::vbOK;
    });
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Talones"), antes);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes"), clientes) << "the new customer went back too";
    EXPECT_EQ(w->lblCodTalon->text(), QStringLiteral("0")) << "no id whose images were not stored";
    // Scans and typed values must survive the failure, since the second save below works from them
    // without a new read.
    EXPECT_EQ(ficheros().size(), 2);
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777"));
    EXPECT_TRUE(w->CmdxAceptar->isEnabled());

    // Once the cause is gone the same values save.
    gdbDatos->ejecutar(QStringLiteral("DROP TRIGGER falla"));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Talones"), antes + 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Imagenes_Talones"), 1);
}

TEST_F(LectoraTalon, AFailingReferenceStoreFailsTheSave)
{
    abrir(kOET, kTalonOET);
    teclear(w->txtConceptoFactura, QStringLiteral("X"));
    // Makes the insert of reference rows fail, to prove that the error reaches the save and is not
    // swallowed while the window closes as if all were stored.
    gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON Multireferencia BEGIN "
                                      "SELECT RAISE(ABORT, 'referencias rotas'); END"));
    const qint64 lineas = contar("SELECT COUNT(*) FROM Multireferencia");
    w->dtpFecha->setFocus(); // the stored cheque has no due date yet
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.contains(QLatin1String("referencias rotas"))) << s.text.toStdString();
        return vb::vbOK;
    });
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    // A save that deleted the old references before inserting the new ones, and did not roll back,
    // would show here as a lower count.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Multireferencia"), lineas);
    // PRIMERAX is the stored concept with the typed X at its end.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Multireferencia WHERE Concepto = 'PRIMERAX'"), 0);
}

TEST_F(LectoraTalon, AnEditedDocumentSavesAndCloses)
{
    abrir(kOET, kTalonOET);
    teclear(w->txtConceptoFactura, QStringLiteral("X"));
    w->dtpFecha->setFocus(); // the stored cheque has no due date yet
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    // Saving an edit closes the window, whereas saving a new cheque clears it and keeps it open.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(gblnTalonGrabado);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Multireferencia WHERE IdTalon = 100 AND Concepto = 'PRIMERAX'"), 1);
    // The total is checked beside the changed concept, so an old reference left next to its new
    // version would be noticed.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Multireferencia WHERE IdTalon = 100"), 2);
}

TEST_F(LectoraTalon, ACheckThatFailsShowsItsMessageAndFocus)
{
    abrir(kOEN);
    // One typed character is enough to make Accept usable while the account is still empty, so the
    // account check is the one that answers.
    teclear(w->txtNombreCli, QStringLiteral("A"));
    espera(QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida."));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(foco(), w->txtEntidad);
    EXPECT_EQ(shown().first().icon, vb::vbInformation);
}

TEST_F(LectoraTalon, TwoHundredDeliveriesEachHandledOnceInOrder)
{
    abrir(kSR);
    ASSERT_NE(lectora(), nullptr);
    QStringList vistos;
    // Qt calls slots in the order they were connected. This one is added after the window has
    // opened, so it finds txtNumDoc already filled by the window. With w as context, the
    // connection ends when the window is destroyed.
    QObject::connect(lectora(), &Comunica::LectoraDatos, w.get(),
                     [&](const Coleccion&) { vistos << w->txtNumDoc->text(); });
    const auto entrega = [](int i) {
        Coleccion d;
        d.Add(QStringLiteral("9163"), QStringLiteral("Entidad"));
        d.Add(QStringLiteral("0001"), QStringLiteral("Oficina"));
        d.Add(QStringLiteral("0000000001"), QStringLiteral("Cuenta"));
        d.Add(QStringLiteral("100"), QStringLiteral("Importe"));
        // Pads to seven digits with zeros, so 1 becomes 0000001, the form in which the window
        // shows the number.
        d.Add(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("NumDoc"));
        d.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
        d.Add(QString(), QStringLiteral("FechaVto"));
        return d;
    };
    QStringList esperados;
    // While a message box is open nothing is delivered.
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        for (int i = 1; i <= 100; ++i) {
            lectora()->documento(entrega(i));
            esperados << QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
        }
        // Gives the reader its chance to deliver while the box is open; without this call an empty
        // list would prove nothing.
        QCoreApplication::processEvents();
        EXPECT_TRUE(vistos.isEmpty());
        return vb::vbOK;
    });
    // Runs the function queued above, which sends the first hundred reads from inside the open
    // box.
    MsgBox::Show(QStringLiteral("espera"), vb::vbOKOnly, QString(), w.get());
    // While a write transaction (a save) is open nothing is delivered either.
    {
        // The inner block limits the life of the transaction: reads 101 to 200 are sent and events
        // processed while it is open, and it ends before the wait that follows.
        TransaccionBD t;
        for (int i = 101; i <= 200; ++i) {
            lectora()->documento(entrega(i));
            esperados << QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(vistos.size(), 0);
        t.commit();
    }
    // Reads that waited come one at a time: the first fills the window, and
    // each next waits, counted, for him to store or leave that document,
    // however long he lets pass.
    for (int i = 0; i < 3; ++i)
        dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(vistos, esperados.mid(0, 1));
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000001"));
    // Of the 200 reads sent, one fills the window and 199 wait, so the pauses neither dropped a
    // read nor let a second one through.
    EXPECT_EQ(lectora()->lecturasEnEspera(), 199);
    EXPECT_TRUE(shown().size() == 1) << "only the box he was shown";
    // He leaves it: the window closes, and every read it had not stored is
    // named, in the order read, in one box.
    QStringList lineas{QStringLiteral("Estos 200 talones leídos por la lectora no se han grabado:")};
    // The expected box has a heading, one entry for each of the 200 numbers and a closing
    // sentence. The document on view counts as not stored too, which is why the heading says 200
    // and not 199.
    for (const QString& numero : std::as_const(esperados))
        lineas << QStringLiteral("- el número %1 de 100,00 euros").arg(numero);
    lineas << QStringLiteral("Vuelva a pasarlos por la lectora.");
    espera(lineas.join(QChar(13)), vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    w.reset();
    // Zero means that the queued answer was used up, so the closing box really appeared.
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
}

TEST_F(LectoraTalon, TheReaderGoingOffAndItsErrors)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    lectora()->cambiarActiva(false);
    // State changes and errors, like reads, reach the window through the event loop, so they must
    // be delivered before its labels and buttons are checked.
    entregarPendientes();
    EXPECT_EQ(w->lblLector->text(), QStringLiteral("Sin Lector"));
    EXPECT_FALSE(w->CmdIniciar->isEnabled());
    // Image 2 goes with a reader that is off; after an error the light shows image 3, while the
    // label stays as it was.
    EXPECT_EQ(w->imagenLed(), 2);
    lectora()->cambiarActiva(true);
    entregarPendientes();
    EXPECT_TRUE(w->CmdIniciar->isEnabled());
    w->CmdIniciar->click();
    EXPECT_EQ(lectora()->lecturas, 1);
    // Reader errors come under their own title, and the text is made of the number and the
    // description passed to error().
    espera(QStringLiteral("Error: 12 Atasco de papel"), vb::vbOK, QStringLiteral("Lectora de Cheques"));
    lectora()->error(12, QStringLiteral("Atasco de papel"));
    entregarPendientes();
    EXPECT_EQ(w->imagenLed(), 3);
    EXPECT_EQ(w->lblLector->text(), QStringLiteral("Lector de Cheques")) << "an error changes no state but the light";
}

TEST_F(LectoraTalon, AModelWhosePluginFailsIsMarkedUnusable)
{
    const QString modelo = Tools::strCarpetaPrograma() + QStringLiteral("/Lectoras/Roto");
    QDir().mkpath(modelo);
    // Both files are there, so the model looks installed, but their content is plain text and the
    // plugin cannot be loaded.
    for (const char* f : {"/Ravolect.so", "/Config.ini"}) {
        QFile x(modelo + QString::fromLatin1(f));
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write("no es un componente\n");
    }
    gstrLectora = QStringLiteral("Roto");
    // With no factory set, the window cannot take a ready-made reader and has to load the model
    // from its folder.
    Globals::fijarFabricaLectora({});
    // The registry gets the same model name as gstrLectora, so that the last check can see it
    // emptied after the failed load. The clerk gets no message, just the label for no reader.
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                   QStringLiteral("Lectora"), QStringLiteral("Roto"));
    abrir(kOEN);
    EXPECT_EQ(w->lblLector->text(), QStringLiteral("Sin Lector"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(ClassRegistry().QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("Lectora")).toString(),
              QString());
}

TEST_F(LectoraTalon, YesToTheCloseQuestionDeletesTheFailedReadsScans)
{
    usarSimulador("FALLO;IDERR=5\n");
    abrir(kOEN);
    leer();
    ASSERT_EQ(ficheros().size(), 2);
    // The typed character is what makes the window ask before closing.
    teclear(w->txtNumDoc, QStringLiteral("1"));
    espera(QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"), vb::vbNo);
    w->close();
    EXPECT_EQ(ficheros().size(), 2) << "No keeps everything";
    espera(QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"), vb::vbYes);
    // The boxes are queued in the order they appear: first the question, then the notice about the
    // failed read. The notice belongs to the confirmed close, so the earlier No did not raise it.
    espera(kFallidaNoGrabada, vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    w->close();
    EXPECT_TRUE(ficheros().isEmpty());
}

TEST_F(LectoraTalon, AfterASaveInAnOwnBankRemittanceTheEntityIsPresetAgain)
{
    abrir(kZVT);
    const QString c = cuentaZV1();
    // The entity is not filled in here because this remittance presets it; the other three parts
    // of the account are.
    w->txtOficina->setText(c.mid(4, 4));
    w->txtDC->setText(c.mid(8, 2));
    w->txtNumCuenta->setText(c.mid(10));
    w->txtNumImporte->setText(QStringLiteral("100"));
    w->cboCodDoc->setEditText(QStringLiteral("4200"));
    w->txtChkCodDoc->setText(Globals::strDigitoControlEntidad(QStringLiteral("4200")));
    w->txtNumDoc->setText(QStringLiteral("0000555"));
    w->txtChkDocumento->setText(Globals::strDigitoControlDocumento(QStringLiteral("42000000555")));
    w->dtpFecha->setFocus();
    w->dtpFecha->setDate(QDate(2026, 3, 20));
    teclear(w->txtReferenciaCli, QStringLiteral("R"));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Talones WHERE NumDoc = '0000555' AND IdRemesa = 10"), 1);
    EXPECT_EQ(w->txtEntidad->text(), QStringLiteral("9163"));
    EXPECT_EQ(w->txtNumDoc->text(), QString());
    // With the entity preset, the next box to fill is the office. In a remittance without a preset
    // the focus returns to txtEntidad instead.
    EXPECT_EQ(foco(), w->txtOficina);
    EXPECT_FALSE(w->CmdxAceptar->isEnabled());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(LectoraTalon, CancelAnsweredNoKeepsTheFailedReadsScansForTheSave)
{
    usarSimulador("FALLO;IDERR=3\n");
    abrir(kOEN);
    leer();
    // The list is sorted by name, so the front comes before the back.
    ASSERT_EQ(ficheros(), (QStringList{QStringLiteral("ERRANV3.TIF"), QStringLiteral("ERRREV3.TIF")}));
    const QByteArray anverso = fichero(QStringLiteral("ERRANV3.TIF"));
    teclearDocumento(cuentaUno(), QStringLiteral("40000"), QStringLiteral("4200"), QStringLiteral("0000888"));
    // Cancel asks the same question as closing. Scans deleted before the answer would be lost to a
    // clerk who says No and then saves, which is the sequence tested here.
    espera(QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"), vb::vbNo);
    QTest::mouseClick(w->cmdxCancelar, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ficheros().size(), 2) << "nothing goes before the close is confirmed";

    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    // The count still includes the earlier question, so one box in total means that the save
    // itself raised none.
    EXPECT_EQ(shown().size(), 1) << "only the question";
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE NumDoc = '0000888'"));
    ASSERT_FALSE(rs.Eof());
    const ImagenesTalon fila = CTalonesDB().GetImagenesTalon(rs.value(0).toDouble());
    ASSERT_TRUE(fila.existe) << "the document keeps the failed read's images";
    EXPECT_EQ(fila.ImgTalonANV, anverso);
    EXPECT_TRUE(ficheros().isEmpty());
}

TEST_F(LectoraTalon, TheSecondReadOfTheSameCodeGetsItsBearerOptionAgain)
{
    // Both reads carry code 9000, so the code box holds the same text before and after the second
    // one. A rule run only when that text changes would be skipped for the second cheque.
    usarSimulador(datos(cuentaUno(), "0000777", "40.000,00", "9000")
                  + datos(cuentaUno(), "0000778", "40.000,00", "9000"));
    abrir(kOEN);
    leer();
    EXPECT_TRUE(w->optAlPortador->isChecked());
    espera(QStringLiteral("El talón número 0000777 de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva "
                          "a pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    leer();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
    EXPECT_TRUE(w->optAlPortador->isChecked()) << "the code's rule ran for this read too";
    // Code 9000 fixes the choice, so the clerk can change neither option.
    EXPECT_FALSE(w->optAlPortador->isEnabled());
    EXPECT_FALSE(w->optOtros->isEnabled());
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(shown().size(), 1) << "only the first read, never stored";
    // The option must also reach the row: the cheque is stored with IndCobroTimbre set to N.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Talones WHERE NumDoc = '0000778' AND IndCobroTimbre = 'N'"), 1);
}

TEST_F(LectoraTalon, SavingAnEditedDocumentDeletesAFailedReadsScansAsEveryCloseDoes)
{
    usarSimulador("FALLO;IDERR=4\n");
    abrir(kOET, kTalonOET);
    leer();
    ASSERT_EQ(w->mintIdErr, 4);
    ASSERT_EQ(ficheros().size(), 2);
    teclear(w->txtConceptoFactura, QStringLiteral("X"));
    teclear(w->dtpFecha, QString()); // the stored cheque has no due date yet
    // The failed read is refused as the window closes: the clerk is told.
    espera(kFallidaNoGrabada, vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    // Saving an edit also closes the window, so this one click stores the changes, refuses the
    // pending failed read with a notice and deletes its scans.
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(shown().size(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(gblnTalonGrabado);
    EXPECT_TRUE(ficheros().isEmpty()) << "an edit never stores a read's scans, and leaves none behind";
    // The cheque being edited must not take over the failed read's scans, as a newly typed one
    // would.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Imagenes_Talones"), 0);
}

} // namespace

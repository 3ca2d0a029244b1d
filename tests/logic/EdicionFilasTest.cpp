/*
 * Runs EdicionFilas against the test database and a temporary image folder. The tests create rows
 * with the fixture's helpers, call the member under test, and then read the tables and image files
 * back directly, so that a reported result is checked together with what was really stored or
 * removed. Amounts go in as decimals and are stored as whole hundredths. Where a test loops over
 * cases, the rows share one database, so a case that stores something sets the starting point of
 * the next.
 */
#include "BaseDatos.h"
#include "EdicionFilas.h"
#include "EnviosEnCurso.h"
#include "RemesasCtrlFixture.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class EdicionFilasTest : public RemesasCtrlFixture {
protected:
    void SetUp() override
    {
        RemesasCtrlFixture::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works with
        // an image folder that could not be made.
        ASSERT_TRUE(imagenes.isValid());
    }

    /// An image file "<id>.jpg" in the image folder, as the capture leaves it.
    void imagen(qint64 idTalon) const
    {
        QFile f(QDir(imagenes.path()).filePath(QStringLiteral("%1.jpg").arg(idTalon)));
        // ASSERT macros return only from the function they stand in, so a failure here is recorded
        // but the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpg");
    }
    bool hayImagen(qint64 idTalon) const
    {
        return QFile::exists(QDir(imagenes.path()).filePath(QStringLiteral("%1.jpg").arg(idTalon)));
    }
    // Returns the stored integer, in hundredths: an amount saved as 12.34 is read here as 1234.
    static qint64 importe(qint64 idTalon)
    {
        return valor(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {idTalon}).toLongLong();
    }
    static int estado(qint64 idTalon)
    {
        return valor(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {idTalon}).toInt();
    }

    // The folder and its files go when the fixture object is destroyed, and gtest makes a new
    // fixture for each test, so no image is left for the next one.
    QTemporaryDir imagenes;
    EdicionFilas edicion;
};

TEST_F(EdicionFilasTest, BranchLabelsGiveTheTypeOptionTheCodeAndTheKeysLabel)
{
    struct Caso {
        QString texto;
        int opcion;
        const char* tipo;
    };
    // The four amount branches map to options 0 to 3. Other labels, including the text of a single
    // remittance, give -1 and an empty type instead of a failure.
    const Caso casos[] = {
        {gstrZelvMenor, 0, "ZVT"},     {gstrZelvMayor, 1, "ZVN"}, {gstrOtrasEntMenor, 2, "OET"},
        {gstrOtrasEntMayor, 3, "OEN"}, {gstrAltaDocumentos, -1, ""}, {gstrHistorico, -1, ""},
        {QStringLiteral("REMESA 7"), -1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(EdicionFilas::OpcionTipoRemesa(c.texto), c.opcion);
        EXPECT_EQ(EdicionFilas::TipoDeTextoNodo(c.texto), QString::fromLatin1(c.tipo));
    }
    // A key holds its label between two backslashes, with or without an id behind it: the 12 in
    // the first key is dropped, the second key has nothing to drop, and an empty key gives an
    // empty label.
    EXPECT_EQ(EdicionFilas::EtiquetaDeClave(QStringLiteral("\\") + gstrZelvMayor + QStringLiteral("\\12")), gstrZelvMayor);
    EXPECT_EQ(EdicionFilas::EtiquetaDeClave(QStringLiteral("\\HISTORICO\\")), QStringLiteral("HISTORICO"));
    EXPECT_EQ(EdicionFilas::EtiquetaDeClave(QString()), QString());
}

TEST_F(EdicionFilasTest, AnAmountFitsItsBranchByTheConfiguredThreshold)
{
    struct Caso {
        double importe;
        QString etiqueta;
        bool valido;
    };
    // 3000.00 belongs to the lower branches and 3000.01 to the upper ones. 3000.004 counts as
    // 3000.00, so the upper branch refuses it. The lower branches have no floor, as -5.00 shows.
    // gstrAltaDocumentos accepts 99999.00, whereas gstrHistorico and a remittance's text refuse
    // even 1.00.
    const Caso casos[] = {
        {3000.00, gstrZelvMenor, true},       {3000.01, gstrZelvMenor, false},
        {3000.00, gstrZelvMayor, false},      {3000.01, gstrZelvMayor, true},
        {3000.00, gstrOtrasEntMenor, true},   {3000.004, gstrOtrasEntMayor, false},
        {-5.00, gstrOtrasEntMenor, true},     {-5.00, gstrOtrasEntMayor, false},
        {99999.00, gstrAltaDocumentos, true}, {1.00, gstrHistorico, false},
        {1.00, QStringLiteral("REMESA 7"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.etiqueta.toStdString() + " " + std::to_string(c.importe));
        EXPECT_EQ(EdicionFilas::blnImporteValidoTipoRemesa(c.importe, c.etiqueta), c.valido);
    }
    // The threshold has the same unit as the amount, not hundredths: with 50000 set, 40000 fits
    // the lower branch. It is read at the time of the call, so a change takes effect at once.
    glngImporteTruncable = 50000;
    EXPECT_TRUE(EdicionFilas::blnImporteValidoTipoRemesa(40000, gstrZelvMenor));
}

TEST_F(EdicionFilasTest, AnAmountIsStoredOnlyWhenItIsNotZeroFitsItsBranchAndTheRemittanceIsUnsent)
{
    // Remittance 3 is given to company B02 and remittance 2 is put into a send, so that documents
    // 30 and 20 are refused for different reasons while document 10 stays editable.
    remesa(1);
    remesa(2);
    remesa(3, QStringLiteral("B02"));
    talon(10, 1, QVariant(), 1000);
    talon(20, 2, QVariant(), 1000);
    talon(30, 3, QVariant(), 1000);
    envio(1, {2});
    struct Caso {
        const char* nombre;
        double importe;
        qint64 talon;
        QString etiqueta;
        EdicionFilas::Importe estado;
        qint64 guardado;
    };
    // The order matters for document 10. It must still hold 1000 through the refused cases, then
    // becomes 300000 and finally 1234. 0.004 and -0.004 both show as 0.00 with two decimals and so
    // count as zero, although neither equals 0.0.
    const Caso casos[] = {
        {"zero", 0.0, 10, gstrZelvMenor, EdicionFilas::Importe::Cero, 1000},
        {"shows as zero", 0.004, 10, gstrZelvMenor, EdicionFilas::Importe::Cero, 1000},
        {"negative shows as zero", -0.004, 10, gstrZelvMenor, EdicionFilas::Importe::Cero, 1000},
        {"above the threshold in a <= branch", 3000.01, 10, gstrZelvMenor, EdicionFilas::Importe::FueraDeTipo, 1000},
        {"in a sent remittance", 25.00, 20, gstrZelvMenor, EdicionFilas::Importe::RemesaEnviada, 1000},
        {"another company's document", 25.00, 30, gstrZelvMenor, EdicionFilas::Importe::NoGuardado, 1000},
        {"the threshold itself", 3000.00, 10, gstrZelvMenor, EdicionFilas::Importe::Guardado, 300000},
        {"cents kept", 12.34, 10, gstrAltaDocumentos, EdicionFilas::Importe::Guardado, 1234},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const EdicionFilas::ResultadoImporte r = edicion.GuardarImporte(c.importe, double(c.talon), c.etiqueta);
        EXPECT_EQ(r.estado, c.estado);
        // A refusal is a normal outcome told by estado alone; fallo stays empty even when nothing
        // was stored because of a sent remittance or another company.
        EXPECT_FALSE(r.fallo);
        EXPECT_EQ(importe(c.talon), c.guardado);
    }
    // Document 10 holds 1234 after the last case, so 12.34 comes back. An id without a row gives
    // 0.0 and does not fail.
    EXPECT_DOUBLE_EQ(edicion.ImporteGuardado(10), 12.34);
    EXPECT_DOUBLE_EQ(edicion.ImporteGuardado(99), 0.0);
}

TEST_F(EdicionFilasTest, AnAmountThatCannotBeWrittenReportsTheFailure)
{
    remesa(1);
    talon(10, 1);
    // gstrAltaDocumentos is used because it does not refuse large amounts as out of branch; the
    // call gets past that check and 1e13 is reported as an overflow.
    const EdicionFilas::ResultadoImporte fuera = edicion.GuardarImporte(1e13, 10, gstrAltaDocumentos);
    EXPECT_EQ(fuera.estado, EdicionFilas::Importe::Fallo);
    ASSERT_TRUE(fuera.fallo);
    EXPECT_EQ(fuera.fallo->number(), ErrNum::Overflow);

    // Another workstation holds the file.
    BaseDatos::fijarTiempoEspera(20);
    // The short waiting time is set before the connections are opened, and a second connection to
    // the same file then plays the other workstation.
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    auto otra = BaseDatos::abrir(ruta, gstrPasswordBD);
    {
        TransaccionBD t(otra.get());
        // Setting Estado to itself changes no value but still counts as a write, so the open
        // transaction holds the lock while GuardarImporte tries to store. There is no commit; the
        // transaction ends with the block.
        otra->ejecutar(QStringLiteral("UPDATE Talones SET Estado = Estado"));
        const EdicionFilas::ResultadoImporte r = edicion.GuardarImporte(25.00, 10, gstrAltaDocumentos);
        EXPECT_EQ(r.estado, EdicionFilas::Importe::Fallo);
        ASSERT_TRUE(r.fallo);
        EXPECT_EQ(r.fallo->number(), ErrNum::RecordLocked);
    }
    // Read once the other transaction has ended: neither failed attempt may have altered the
    // stored amount.
    EXPECT_EQ(importe(10), 1000);
}

TEST_F(EdicionFilasTest, DescriptionsAreCheckedForBlankAndDuplicatesInTheCompanyFirst)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("ENERO"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("FEBRERO"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("ZVN"), QStringLiteral("MARZO"));
    remesa(4, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("ABRIL"));
    struct Caso {
        const char* nombre;
        QString descripcion;
        qint64 remesa;
        QString tipo;
        EdicionFilas::Descripcion resultado;
        const char* guardada;
    };
    // The cases build on each other: the first four must leave ENERO in place, the fifth replaces
    // it. MARZO belongs to remittance 3 of type ZVN, so it is a duplicate when the type is empty
    // and all types are compared, but free when only ZVT is. ABRIL is free for remittance 2
    // because its other holder belongs to B02. A remittance's own description is no duplicate of
    // itself.
    const Caso casos[] = {
        {"own description", QStringLiteral("ENERO"), 1, QStringLiteral("ZVT"), EdicionFilas::Descripcion::SinCambio, "ENERO"},
        {"same type", QStringLiteral("FEBRERO"), 1, QStringLiteral("ZVT"), EdicionFilas::Descripcion::Duplicada, "ENERO"},
        {"any type", QStringLiteral("MARZO"), 1, QString(), EdicionFilas::Descripcion::Duplicada, "ENERO"},
        {"blank", QString(), 1, QStringLiteral("ZVT"), EdicionFilas::Descripcion::EnBlanco, "ENERO"},
        {"another type", QStringLiteral("MARZO"), 1, QStringLiteral("ZVT"), EdicionFilas::Descripcion::Guardada, "MARZO"},
        {"another company's", QStringLiteral("ABRIL"), 2, QStringLiteral("ZVT"), EdicionFilas::Descripcion::Guardada, "ABRIL"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(edicion.GuardarDescripcion(c.descripcion, double(c.remesa), c.tipo), c.resultado);
        EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = ?"), {c.remesa}).toString(),
                  QString::fromLatin1(c.guardada));
    }
}

TEST_F(EdicionFilasTest, DeletingDocumentsTakesTheirImageFilesAndStopsAtAFailure)
{
    remesa(1);
    talon(10, 1);
    talon(11, 1);
    talon(12, 1);
    dependientes(10, 1);
    imagen(10);
    imagen(11);
    // A file whose id is not in the delete list must survive, so files have to be removed by id
    // and not by clearing the folder.
    imagen(99);
    const EdicionFilas::Resultado r = edicion.EliminarTalones({10, 11}, imagenes.path());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.hechos, 2);
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
    EXPECT_EQ(cuantas(QStringLiteral("Imagenes_Talones")), 0);
    EXPECT_FALSE(hayImagen(10));
    EXPECT_FALSE(hayImagen(11));
    EXPECT_TRUE(hayImagen(99));

    // A document of another company stays: the delete is refused there.
    remesa(3, QStringLiteral("B02"));
    talon(30, 3);
    imagen(30);
    // Document 12 is deleted and counted before 30 is refused, and that work is kept: hechos is 1
    // and the single row left is 30. Document 12 never had an image file, which does not count as
    // a failure.
    const EdicionFilas::Resultado otra = edicion.EliminarTalones({12, 30}, imagenes.path());
    EXPECT_EQ(otra.hechos, 1);
    ASSERT_FALSE(otra.ok());
    EXPECT_EQ(otra.fallo->description(), LoadResString(11391));
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
    EXPECT_TRUE(hayImagen(30));
}

TEST_F(EdicionFilasTest, DeletingRemittancesTakesTheImageFilesOfTheirDocuments)
{
    remesa(1);
    remesa(2);
    remesa(3);
    talon(10, 1);
    talon(20, 2);
    talon(30, 3);
    for (qint64 t : {10, 20, 30})
        imagen(t);
    // Image files are named after documents, not remittances: deleting remittances 1 and 2 must
    // lead to 10.jpg and 20.jpg, while 30.jpg stays with remittance 3.
    const EdicionFilas::Resultado r = edicion.EliminarRemesas({1, 2}, imagenes.path());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.hechos, 2);
    EXPECT_EQ(cuantas(QStringLiteral("Remesas")), 1);
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
    EXPECT_FALSE(hayImagen(10));
    EXPECT_FALSE(hayImagen(20));
    EXPECT_TRUE(hayImagen(30));
}

// A remittance of a send still in progress (recorded, its send file not
// named yet) stays until the send is done: its history row goes with it.
TEST_F(EdicionFilasTest, DeletingARemittanceOfASendInProgressIsRefusedWithItsName)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Primera"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("En curso"));
    talon(10, 1);
    talon(20, 2);
    imagen(20);
    {
        EnviosEnCurso::Fila f;
        f.token = QStringLiteral("en-curso");
        f.fecha = QDate(2026, 3, 16);
        f.remesas = QStringList{QStringLiteral("2")};
        f.descripciones = QStringList{QStringLiteral("En curso")};
        // Table and row are committed before the delete runs, so EliminarRemesas finds the send as
        // stored data and not inside a transaction still open.
        TransaccionBD t;
        EnviosEnCurso::crearTabla(*gdbDatos);
        EnviosEnCurso::insertar(*gdbDatos, f);
        t.commit();
    }
    // Remittance 1 is not part of the send and goes first, so hechos is already 1 when remittance
    // 2 stops the run. The refusal must leave its row, its document and its image file in place
    // together.
    const EdicionFilas::Resultado r = edicion.EliminarRemesas({1, 2}, imagenes.path());
    EXPECT_EQ(r.hechos, 1);
    ASSERT_TRUE(r.fallo.has_value());
    EXPECT_EQ(r.fallo->description(), LoadResString(11590).arg(QStringLiteral("En curso")));
    EXPECT_EQ(cuantas(QStringLiteral("Remesas"), QStringLiteral("IdRemesa = 2")), 1);
    EXPECT_EQ(cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa = 2")), 1);
    EXPECT_TRUE(hayImagen(20));
}

TEST_F(EdicionFilasTest, SwitchingOnAndOffLeavesDocumentsWithIncidencesAsTheyAre)
{
    remesa(1);
    talon(10, 1, QVariant(), 1000, 1);
    talon(11, 1, QVariant(), 1000, 2);
    talon(12, 1, QVariant(), 1000, 3);
    talon(13, 1, QVariant(), 1000, 4);
    // The documents start in states 1 to 4. Only 12, in state 3, is passed over; 13 moves from 4
    // to 2 and 11 already has the state asked for. Passing a document over is no failure, so ok()
    // still holds.
    EXPECT_TRUE(edicion.CambiarEstado({10, 11, 12, 13}, 2).ok());
    EXPECT_EQ(estado(10), 2);
    EXPECT_EQ(estado(11), 2);
    EXPECT_EQ(estado(12), 3);
    EXPECT_EQ(estado(13), 2);
    EXPECT_TRUE(edicion.CambiarEstado({10, 12}, 1).ok());
    EXPECT_EQ(estado(10), 1);
    EXPECT_EQ(estado(12), 3);
}

TEST_F(EdicionFilasTest, TheAmountKeyFilterKeepsOneLeadingSignAndAtMostFifteenCharacters)
{
    struct Caso {
        const char* nombre;
        // Key codes and characters share this number: 40 and 33 stand for the arrow and Page Up,
        // and are also the codes of an opening parenthesis and an exclamation mark, which
        // therefore pass as well.
        int tecla;
        const char* texto;
        int queda;
        const char* textoQueda;
    };
    // A result of 0 means that the key is swallowed. The minus sign is swallowed in both cases
    // because the filter itself puts it in front of the text: 12,50 turns into -12,50, and a
    // second sign changes nothing. At fifteen characters a digit is refused while 13 and 8 still
    // pass; at fourteen one more digit fits.
    const Caso casos[] = {
        {"digit", '7', "12", '7', "12"},
        {"comma is the separator", ',', "12", ',', "12"},
        {"point becomes the separator", '.', "12", ',', "12"},
        {"second separator", ',', "12,5", 0, "12,5"},
        {"letter", 'A', "12", 0, "12"},
        {"sign goes in front", '-', "12,50", 0, "-12,50"},
        {"second sign dropped", '-', "-12,50", 0, "-12,50"},
        {"arrow passes", 40, "12", 40, "12"},
        {"page up passes", 33, "12", 33, "12"},
        {"long text refuses a digit", '1', "123456789012345", 0, "123456789012345"},
        {"long text lets Enter", 13, "123456789012345", 13, "123456789012345"},
        {"long text lets Backspace", 8, "123456789012345", 8, "123456789012345"},
        {"fourteen characters take one more", '1', "12345678901234", '1', "12345678901234"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        int tecla = c.tecla;
        QString texto = QString::fromLatin1(c.texto);
        // Both arguments may be changed by the call, hence the local copies made from the constant
        // case.
        EdicionFilas::FiltrarTeclaImporte(tecla, texto);
        EXPECT_EQ(tecla, c.queda);
        EXPECT_EQ(texto, QString::fromLatin1(c.textoQueda));
    }
}

} // namespace

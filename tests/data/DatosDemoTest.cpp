// The demo-data tool, run on a copy of the seed as the demo installation
// does, read back through the data classes.

#include "CHistoricosDB.h"
#include "CClientesDB.h"
#include "COrdenantesDB.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "CUsuariosDB.h"
#include "DigitosControl.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

namespace {

// Has to pass the company code check, which the first test also applies to it.
const QString kEmpresa = QStringLiteral("B12345674");
const QString kPassword = QStringLiteral("Prueba.Demo-7");
// The same figure as "Importe remesa truncable" in the ini that SetUp writes; the two have to
// change together.
constexpr double kUmbral = 30000.0;

// Gives each test its own copy of the seed and an ini whose folders lie in the same temporary
// folder, so the built seed stays as it was. The usual order is ejecutar, which fills the copy
// from a separate process, and then abrir, which connects to the result. The connection has to be
// closed again before another run.
class DatosDemoTest : public ZviTest {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a missing copy or
    // folder.
    void SetUp() override
    {
        ZviTest::SetUp();
        bd = carpeta.file(QStringLiteral("inicio.mcr"));
        ASSERT_TRUE(QFile::copy(buildPath(QStringLiteral("tools/inicio.mcr")), bd)) << "the seed is built first";
        // The folders as the demo script makes them.
        for (const char* c : {"Historico", "Exportacion"})
            ASSERT_TRUE(QDir().mkpath(carpeta.file(QString::fromLatin1(c))));
        ini = carpeta.write(QStringLiteral("ZVIngresos.ini"),
                            QByteArray("[Datos ZVIngresos]\r\nImporte remesa truncable=30000\r\nHistorico=")
                                + QFile::encodeName(carpeta.file(QStringLiteral("Historico/")))
                                + QByteArray("\r\nFichero Exportacion=")
                                + QFile::encodeName(carpeta.file(QStringLiteral("Exportacion/")))
                                + QByteArray("\r\nPassword Demo=") + kPassword.toUtf8() + QByteArray("\r\n"));
    }
    void TearDown() override
    {
        // Closed before the connection object is released, and while the folder holding the
        // database still exists: carpeta is a member and goes only after TearDown.
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
        ZviTest::TearDown();
    }

    /// Runs the tool on the copy; its standard output.
    QString ejecutar()
    {
        QProcess p;
        p.start(buildPath(QStringLiteral("tools/demo-datos/demo-datos")), {QStringLiteral("--ini"), ini, bd});
        // -1 waits without a time limit, so a slow run is not cut short. The result is false when
        // the tool could not be started at all. These are EXPECTs because an ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(p.waitForFinished(-1));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // To be called after ejecutar. The key has to be in its global before the connection is
    // opened, and the current company is set so that the data classes look at the demo company's
    // rows.
    void abrir()
    {
        gstrPasswordBD = QStringLiteral("lomu47vis85"); // the seed's default key
        ASSERT_TRUE(gobjConexion->openConnection(bd));
        gstrIdOrdenante = kEmpresa;
    }

    // Reads from the current row to the end as doubles, the type these data classes use for ids.
    // No rows give an empty list, which lets the size serve as a row count.
    static QList<double> columna(Recordset rs, const QString& alias)
    {
        QList<double> valores;
        for (; !rs.Eof(); rs.MoveNext())
            valores << rs.value(alias).toDouble();
        return valores;
    }

    TempFolder carpeta;
    QString bd;
    QString ini;
};

TEST_F(DatosDemoTest, MakesACompanyWithItsClerkAccountsCustomersAndRemittancesOfEveryKind)
{
    EXPECT_TRUE(ejecutar().contains(QStringLiteral("añadidos")));
    abrir();

    COrdenantesDB ordenantes;
    ASSERT_TRUE(ordenantes.Existeordenante(kEmpresa));
    EXPECT_TRUE(Globals::blnValidarCIF(kEmpresa));
    EXPECT_EQ(ordenantes.Count_Cuentas_ordenante(kEmpresa), 2);

    // The clerk: linked, with his right on both accounts, and a password
    // kept only as a hash.
    CUsuariosDB usuarios;
    const qint32 cajero = usuarios.getIdUsuario(QStringLiteral("CAJERO"));
    ASSERT_GT(cajero, 0);
    EXPECT_TRUE(usuarios.blnEmpresaAsociadaAUsuario(kEmpresa, cajero));
    Recordset cuentas = ordenantes.GetCuentasordenantes(kEmpresa);
    // Counts the accounts on which the clerk has a right; 2, the number of accounts the company
    // has, means none was left out.
    int conDerecho = 0;
    for (; !cuentas.Eof(); cuentas.MoveNext())
        conDerecho += ordenantes.ExisteAsociacionUsuarioCuenta(cajero, kEmpresa,
                                                               cuentas.value(QStringLiteral("IdCuenta")).toString());
    EXPECT_EQ(conDerecho, 2);
    // Looks for the password anywhere in the stored text, so one kept with a prefix or suffix
    // would be caught as well.
    const QString guardada = usuarios.getUsuario(cajero).value(QStringLiteral("strPassword")).toString();
    EXPECT_FALSE(guardada.contains(kPassword));
    QString tecleada = kPassword;
    EXPECT_TRUE(usuarios.blnLogonDB(QStringLiteral("CAJERO"), tecleada));
    EXPECT_TRUE(usuarios.getUsuario(cajero).value(QStringLiteral("strActivo")).toBool());

    CClientesDB clientes;
    for (const char* codigo : {"CLI001", "CLI002", "CLI003", "CLI004"}) {
        EXPECT_TRUE(clientes.blnExisteCliente(QString::fromLatin1(codigo))) << codigo;
        EXPECT_GT(clientes.blnTieneCuentas(QString::fromLatin1(codigo)), 0) << codigo;
    }

    // One remittance of each kind, its documents on the right side of the
    // threshold, each with both images.
    struct Tipo {
        const char* codigo;
        // True when all the documents must be above the threshold, false when none may be. The
        // comparison is strict, so exactly 30000 counts as not above.
        bool sobreUmbral;
        // History rows expected for the remittance, one for each send.
        int enviadas;
    };
    // Types ZVT and OET hold the amounts up to the threshold, ZVN and OEN those above it. Only the
    // OET remittance has been sent.
    const Tipo tipos[] = {{"ZVT", false, 0}, {"ZVN", true, 0}, {"OET", false, 1}, {"OEN", true, 0}};
    CRemesasDB remesas;
    CTalonesDB talones;
    CHistoricosDB historicos;
    for (const Tipo& t : tipos) {
        const QList<double> ids = columna(remesas.GetRemesas(QString::fromLatin1(t.codigo)), QStringLiteral("IdRemesa"));
        // Stops here unless there is exactly one, since ids.first() below needs an element.
        ASSERT_EQ(ids.size(), 1) << t.codigo;
        const QList<double> importes = columna(talones.GetTalonesRemesa(ids.first()), QStringLiteral("importe"));
        EXPECT_GE(importes.size(), 2) << t.codigo;
        for (const double importe : importes)
            EXPECT_EQ(importe > kUmbral, t.sobreUmbral) << t.codigo << " " << importe;
        EXPECT_EQ(columna(historicos.GetHistoricosRemesa(ids.first()), QStringLiteral("lngIdHistorico")).size(),
                  t.enviadas)
            << t.codigo;
    }
    // The id arrives as a double; going through qint64 gives plain digits, where QString::number
    // on a double keeps six significant digits and may turn to an exponent.
    EXPECT_EQ(talones.CountTalones_remesa(QString::number(qint64(remesas.GetIdRemesaEmpresaSR()))), 2)
        << "documents being entered wait in the bag";

    const double ultimo = talones.GetMaxIdTalon();
    EXPECT_EQ(ultimo, 12);
    // Reads each id from 1 to 12, so the numbering must have no gaps. A null QImage means the
    // stored bytes could not be decoded, which a mere check for presence would miss.
    for (double id = 1; id <= ultimo; ++id) {
        const ImagenesTalon imagenes = talones.GetImagenesTalon(id);
        EXPECT_TRUE(imagenes.tieneImagenes()) << id;
        EXPECT_FALSE(QImage::fromData(imagenes.ImgTalonANV).isNull()) << id;
        EXPECT_FALSE(QImage::fromData(imagenes.ImgTalonREV).isNull()) << id;
    }
}

// The remittance the demo has sent was sent as an export sends: its send
// file and its history copy, alike, in the installation's folders, named by
// the day of the send, and the history row naming the copy.
TEST_F(DatosDemoTest, TheSentRemittanceHasItsSendFileAndItsHistoryCopy)
{
    ejecutar();
    abrir();
    Recordset rs = gdbDatos->consulta(
        QStringLiteral("SELECT H.Descripcion AS Descripcion, H.FechaGeneracion AS Fecha FROM Historicos H "
                       "JOIN Remesas_Historico RH ON RH.IdHistorico = H.IdHistorico "
                       "JOIN Remesas R ON R.IdRemesa = RH.IdRemesa WHERE R.IdTipo = 'OET'"));
    ASSERT_FALSE(rs.Eof());
    const QString copia = rs.value(QStringLiteral("Descripcion")).toString();
    // Keeps only the first ten characters, the yyyy-MM-dd part, so a time stored after the date
    // does not spoil the parsing.
    const QDate fecha = QDate::fromString(rs.value(QStringLiteral("Fecha")).toString().left(10), Qt::ISODate);
    ASSERT_TRUE(fecha.isValid());
    EXPECT_LT(fecha, QDate::currentDate()) << "sent before the demo is used";
    // A send on 10 March 2026 gives 100326, hence 100326.csb for the send file and hist100326.csb
    // for its copy.
    const QString dia = fecha.toString(QStringLiteral("ddMMyy"));
    EXPECT_EQ(QFileInfo(copia).absoluteFilePath(),
              QDir(carpeta.file(QStringLiteral("Historico"))).filePath(QStringLiteral("hist%1.csb").arg(dia)));
    const QStringList envios = QDir(carpeta.file(QStringLiteral("Exportacion"))).entryList(QDir::Files);
    // Exactly one file is allowed, and the ASSERT also covers envios.first() below.
    ASSERT_EQ(envios, QStringList{QStringLiteral("%1.csb").arg(dia)});

    QFile fCopia(copia);
    QFile fEnvio(QDir(carpeta.file(QStringLiteral("Exportacion"))).filePath(envios.first()));
    ASSERT_TRUE(fCopia.open(QIODevice::ReadOnly)) << copia.toStdString();
    ASSERT_TRUE(fEnvio.open(QIODevice::ReadOnly));
    const QByteArray envio = fEnvio.readAll();
    EXPECT_EQ(fCopia.readAll(), envio);
    // Splitting at LF leaves an empty piece after the final line end, so five pieces mean at least
    // four records.
    const QList<QByteArray> registros = envio.split('\n');
    ASSERT_GE(registros.size(), 5);
    EXPECT_TRUE(registros.last().isEmpty()) << "the last record ends its line";
    // Leaves out that empty last piece. The CR stays in each record after the split and the LF
    // does not, which makes 150 + 1 = 151.
    for (qsizetype i = 0; i + 1 < registros.size(); ++i)
        EXPECT_EQ(registros.at(i).size(), 151) << "record " << i << ": 150 characters and CR LF";
    EXPECT_TRUE(envio.contains(kEmpresa.toLatin1()));
}

// The highest ids stand in for the row counts: documents or remittances added under new ids would
// raise them. The first run writes one history row, so its highest id must still be 1.
TEST_F(DatosDemoTest, ASecondRunChangesNothing)
{
    ejecutar();
    abrir();
    const double talones = CTalonesDB().GetMaxIdTalon();
    const double remesas = CRemesasDB().GetMaxIdRemesa();
    // The second run is another process working on the same database file, so this one lets go of
    // it first.
    gobjConexion->closeConnection();

    EXPECT_TRUE(ejecutar().contains(QStringLiteral("ya existe")));
    abrir();
    EXPECT_EQ(CTalonesDB().GetMaxIdTalon(), talones);
    EXPECT_EQ(CRemesasDB().GetMaxIdRemesa(), remesas);
    EXPECT_EQ(CHistoricosDB().GetMaxIdHistorico(), 1);
}

} // namespace

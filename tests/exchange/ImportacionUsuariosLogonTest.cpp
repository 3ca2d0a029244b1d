// The users-and-companies import as the logon offers it: the Importar
// button, the start-up offer of a changed file, and the first logon of an
// imported user.
#include "../shell/ShellFixture.h"

#include "CClientesCtrl.h"
#include "CImportacionOrdenantes.h"
#include "Capturas.h"
#include "CarpetaPrograma.h"
#include "DatosDemo.h"
#include "DigitosControl.h"
#include "FrmConfirmPasword.h"
#include "IniFile.h"
#include "InstalarExchange.h"
#include "MuestrasImportacion.h"
#include "Recordset.h"
#include "VariablesGlobales.h"
#include "cConexion.h"
#include "Ventanas.h"
#include "frmZVI.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

const QString kTitulo = QStringLiteral("Importación de usuarios");
// Compared whole with the text of the box, so the line break between the two sentences counts.
const QString kOferta = QStringLiteral("Se ha encontrado un archivo de importación de usuarios\r\n"
                                       "¿Desea procesarlo en este momento?");
const QString kExito = QStringLiteral("Importación realizada con exito");

} // namespace

// Drives a real logon window against message boxes answered in advance. A test queues the replies,
// starts the import by loading the window or clicking a button, then reads the boxes shown, the
// user list and the stored CRC. The replies have to be queued first, because loading and clicking
// go through their boxes before they return.
class ImportacionUsuariosLogon : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        VentanasExchange::instalar();
        gstrFicheroCuentasValidas = carpeta.write(QStringLiteral("cuentas.ini"), "[CUENTAS]\r\n1=012\r\n");
        // The accounts file is named both in the global and in the ini, so it holds whichever of
        // the two the program reads.
        IniFile(rutaIni).write(QStringLiteral("Datos ZVIngresos"), QStringLiteral("Fichero Cuentas validas"),
                               gstrFicheroCuentasValidas);
        // Only the path is set here. With nothing under it the logon asks nothing; a test that
        // wants the start-up offer puts the file there before it calls cargar.
        programa = QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("eZelvarone_Empresa.INI"));
    }
    void TearDown() override
    {
        // The installer also set the main window's command.
        frmZVI::reiniciarComandos();
        ShellTest::TearDown();
    }
    // Loads and shows the logon as at program start, so the boxes of the start-up import come up
    // inside this call. The caller owns the window; tests that load it again destroy the old one
    // first.
    std::unique_ptr<frmLogon> cargar()
    {
        auto w = std::make_unique<frmLogon>();
        w->Cargar();
        EXPECT_FALSE(gblnSalir);
        w->show();
        return w;
    }
    // QSaveFile puts the content in place at commit, so a file already there is replaced as a
    // whole. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void escribir(const QString& ruta, const QByteArray& contenido)
    {
        QDir().mkpath(QFileInfo(ruta).path());
        QSaveFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        ASSERT_TRUE(f.commit());
    }
    // Read from the combo box and not from the table, so a test sees whether the window itself
    // took up the imported users.
    static QStringList codigos(frmLogon& w)
    {
        auto* cbo = w.findChild<QComboBox*>(QStringLiteral("cboUsuario"));
        QStringList r;
        for (int i = 0; i < cbo->count(); ++i)
            r << cbo->itemText(i);
        return r;
    }
    // Read from the ini anew at each call. Empty means that no import has succeeded yet.
    QString crcGuardado() const { return IniFile(rutaIni).read(QStringLiteral("Datos ZVIngresos"), QStringLiteral("CRC")); }

    QString programa;
};

TEST_F(ImportacionUsuariosLogon, ImportarImportsTheChosenFileAndReloadsTheUsers)
{
    const QString elegido = carpeta.write(QStringLiteral("otro.ini"), MuestrasImportacion::ficheroEmpresas());
    auto w = cargar();
    auto* importar = w->findChild<QPushButton*>(QStringLiteral("cmdImportar"));
    ASSERT_TRUE(importar->isEnabled());
    EXPECT_FALSE(codigos(*w).contains(QStringLiteral("ANA")));

    // The first reply is the path picked in the file dialog, the second closes the success box.
    MsgBox::nextText(elegido);
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(importar, Qt::LeftButton);
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(0).kind, MsgBox::Kind::OpenFile);
    EXPECT_EQ(shown().at(0).text, QStringLiteral("Selección de ficheros para importar usuarios"));
    EXPECT_EQ(shown().at(0).folder, gstrFicheroEmpresa);
    EXPECT_EQ(shown().at(1).text, kExito);
    EXPECT_EQ(shown().at(1).title, kTitulo);
    EXPECT_TRUE(codigos(*w).contains(QStringLiteral("ANA")));
    EXPECT_TRUE(codigos(*w).contains(QStringLiteral("LUIS")));
    // The CRC kept follows the file picked by hand, even though it lies elsewhere and has another
    // name than the start-up file.
    EXPECT_EQ(crcGuardado(), CImportacionOrdenantes().Comprobar_CRC(elegido)) << "the chosen file's CRC";

    // A cancelled dialog imports nothing and says nothing.
    MsgBox::reset();
    // An empty path stands for a cancelled dialog. The one box counted below is the dialog itself.
    MsgBox::nextText(QString());
    QTest::mouseClick(importar, Qt::LeftButton);
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(ImportacionUsuariosLogon, AFailedImportIsToldAndTheWindowGoesOn)
{
    // Makes the database refuse the first user inserted, so the import fails on a file that is
    // well formed. RAISE(ABORT) passes on its text, which has to reach the user in the box.
    gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER rechazo BEFORE INSERT ON Usuarios "
                                      "BEGIN SELECT RAISE(ABORT, 'usuario rechazado'); END"));
    const QString elegido = carpeta.write(QStringLiteral("otro.ini"), MuestrasImportacion::ficheroEmpresas());
    auto w = cargar();
    MsgBox::nextText(elegido);
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImportar")), Qt::LeftButton);
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown().at(1).text.startsWith(QStringLiteral("Error importando usuarios.")));
    EXPECT_TRUE(shown().at(1).text.contains(QStringLiteral("usuario rechazado")));
    EXPECT_EQ(shown().at(1).icon, vb::vbExclamation);
    EXPECT_EQ(shown().at(1).title, kTitulo);
    // A failed import must keep no CRC, or the start-up check would take the file as already
    // imported.
    EXPECT_EQ(crcGuardado(), QString());
    EXPECT_TRUE(w->isVisible());
}

// The program folder's file is offered when its CRC differs from the one
// kept, and not again once it was imported; a changed file is offered anew.
TEST_F(ImportacionUsuariosLogon, TheStartUpOfferComesOnlyForAChangedFile)
{
    // The window made here is destroyed at the end of the statement, before the file is put in
    // place.
    EXPECT_TRUE(cargar() != nullptr);
    EXPECT_TRUE(shown().isEmpty()) << "no file, no question";

    escribir(programa, MuestrasImportacion::ficheroEmpresas());
    // A No stores no CRC, so the next load has to offer the same file again.
    MsgBox::nextAnswer(vb::vbNo);
    auto w = cargar();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, kOferta);
    EXPECT_EQ(shown().at(0).title, kTitulo);
    EXPECT_FALSE(codigos(*w).contains(QStringLiteral("ANA")));
    w.reset();

    // Forgets the boxes of the load before, so that the counts below are those of a single load.
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbYes);
    // Yes answers the offer, OK the success box that follows it.
    MsgBox::nextAnswer(vb::vbOK);
    w = cargar();
    ASSERT_EQ(shown().size(), 2) << "asked again after a No";
    EXPECT_EQ(shown().at(1).text, kExito);
    EXPECT_TRUE(codigos(*w).contains(QStringLiteral("ANA")));
    w.reset();

    MsgBox::reset();
    w = cargar();
    EXPECT_TRUE(shown().isEmpty()) << "not again after the import";
    w.reset();

    // One more user at the end is enough to change the CRC, although the lines already imported
    // are the same.
    escribir(programa, MuestrasImportacion::ficheroEmpresas()
                           + MuestrasImportacion::registro(QStringLiteral("EVA"), QStringLiteral("Eva"),
                                                           QStringLiteral("B76543214"), QStringLiteral("Ferretería del Sur, S.L."),
                                                           QStringLiteral("21000418"), QStringLiteral("450200051")));
    MsgBox::nextAnswer(vb::vbNo);
    w = cargar();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, kOferta);
}

// Whatever stands under the file's name and cannot be read or imported is
// told in the import's failure box, and the logon goes on with the users
// already stored.
TEST_F(ImportacionUsuariosLogon, AFileThatCannotBeReadOrImportedAtStartUpIsToldAndTheLogonGoesOn)
{
    const QString fallo = QStringLiteral("Error importando usuarios.");
    struct Caso {
        const char* nombre;
        // Puts the obstacle under the file's name and queues any reply needed ahead of the failure
        // box.
        std::function<void()> crear;
        QString texto; ///< the box, or its start when `empieza`
        bool empieza;
    };
    // The lambdas run later, inside the loop, but the expected texts are built here, which works
    // because SetUp has already filled `programa`. Opening a pipe that nobody writes to blocks, so
    // a logon that tried to read it would hang in that case instead of showing a box.
    const Caso casos[] = {
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(programa)); },
         fallo + QStringLiteral("75 '%1' es una carpeta, no un archivo").arg(programa), false},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(programa).constData(), 0600), 0); },
         fallo + QStringLiteral("75 '%1' no es un archivo normal").arg(programa), false},
        {"a file whose import fails",
         [&] {
             // This file can be read, so the offer comes first and the import fails only after the
             // Yes. The trigger stays in the database: a case placed after this one could not
             // import new users.
             escribir(programa, MuestrasImportacion::ficheroEmpresas());
             gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER rechazo BEFORE INSERT ON Usuarios "
                                               "BEGIN SELECT RAISE(ABORT, 'usuario rechazado'); END"));
             MsgBox::nextAnswer(vb::vbYes);
         },
         fallo, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // cargar expects false, so a value left by the previous case must not carry over.
        gblnSalir = false;
        MsgBox::reset();
        // Has to run after the reset and before the next reply is queued: the failing import needs
        // its Yes for the offer ahead of the OK for the failure box.
        c.crear();
        MsgBox::nextAnswer(vb::vbOK);
        auto w = cargar();
        ASSERT_FALSE(shown().isEmpty());
        // The last box and not the first, since the failing import shows the offer before it.
        const MsgBox::Shown& caja = shown().last();
        if (c.empieza)
            EXPECT_TRUE(caja.text.startsWith(c.texto)) << caja.text.toStdString();
        else
            EXPECT_EQ(caja.text, c.texto);
        EXPECT_EQ(caja.icon, vb::vbExclamation);
        EXPECT_EQ(caja.title, kTitulo);
        EXPECT_TRUE(w->isVisible()) << "the logon goes on";
        EXPECT_TRUE(codigos(*w).contains(kCodUsuario)) << "the users already stored are listed";
        EXPECT_EQ(crcGuardado(), QString());
        w.reset();
        // Frees the path for the next case. A folder has to go with removeRecursively; the pipe
        // and the plain file both go with remove.
        QFileInfo(programa).isDir() ? QDir(programa).removeRecursively() : QFile::remove(programa);
    }
}

// An imported user has no password: his first logon, with an empty
// password, makes him choose one.
TEST_F(ImportacionUsuariosLogon, ANewUserChoosesAPasswordAtHisFirstLogon)
{
    escribir(programa, MuestrasImportacion::ficheroEmpresas());
    // Brings ANA in through the start-up offer: Yes for the offer, OK for the success box.
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    auto w = cargar();
    auto* cbo = w->findChild<QComboBox*>(QStringLiteral("cboUsuario"));
    cbo->setCurrentIndex(cbo->findText(QStringLiteral("ANA")));
    bool pedida = false;
    // Set before the click, because the dialog opens and closes within it. The handler notes that
    // the dialog came up and turns it down, which must leave the user outside.
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [&](QDialog&) {
        pedida = true;
        return int(QDialog::Rejected);
    });
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
    EXPECT_TRUE(pedida);
    EXPECT_TRUE(shown().last().text.startsWith(QStringLiteral("Usuario ó Password incorrectos.")))
        << "no way in without choosing one";
}

// The sample files of the tests, kept under build/muestras/ for a try by
// hand in the demo (Importar Usuarios, Herramientas > Importación de ficheros).
TEST_F(ImportacionUsuariosLogon, SampleFilesImportAndAreKept)
{
    const QString usuarios = buildPath(QStringLiteral("muestras/eZelvarone_Empresa.INI"));
    const QString clientes = buildPath(QStringLiteral("muestras/PROVEEDO.dat"));
    // Written anew on each run and imported from that same place, so the files kept for the demo
    // are the very ones tested here.
    escribir(usuarios, MuestrasImportacion::ficheroEmpresas());
    escribir(clientes, MuestrasImportacion::ficheroClientes());
    MsgBox::nextAnswer(vb::vbOK);
    CImportacionOrdenantes().Importacion(usuarios);
    EXPECT_EQ(shown().last().text, kExito);
    QString texto;
    // The customer import reports through the callback, piece by piece. The pieces are joined and
    // only the end is compared, as the closing line tells the outcome.
    CClientesCtrl().Importacion(clientes, [&](const QString& t) { texto += t; });
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Importación realizada con éxito."))) << texto.toStdString();
}

// Imported by hand into the demo, the sample users file adds its own
// companies and leaves the demo's as they were: its tax ids are valid and
// none of them is the demo's.
TEST_F(ImportacionUsuariosLogon, TheSampleUsersFileLeavesTheDemoCompaniesAsTheyAre)
{
    // Kept over the load of the demo data and put back, so the import below runs under the
    // fixture's user whatever the load sets.
    const qint32 usuario = glngIdUsuario;
    Capturas::cargarDatosDemo();
    glngIdUsuario = usuario;
    // Maps each company's id to its name, read afresh at each call, to compare the table before
    // and after the import.
    const auto empresas = [] {
        QMap<QString, QString> r;
        for (Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Idordenante, Nombre FROM Ordenantes")); !rs.Eof();
             rs.MoveNext())
            r.insert(rs.value(0).toString(), rs.value(1).toString());
        return r;
    };
    const QMap<QString, QString> antes = empresas();
    // Without the demo's company in the table the comparison at the end would have nothing to
    // protect.
    ASSERT_TRUE(antes.contains(DatosDemo::empresa()));

    // A set, because a company named on several lines is to be added to the table once.
    QSet<QString> ids;
    for (const QByteArray& linea : MuestrasImportacion::ficheroEmpresas().split('\n')) {
        // Splitting at line breaks leaves an empty piece after a final one.
        if (linea.trimmed().isEmpty())
            continue;
        // The id takes the 10 bytes from index 49. A tax id has 9 characters, so trimmed takes off
        // the padding.
        const QString id = QString::fromLatin1(linea.mid(49, 10)).trimmed();
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(Globals::blnValidarCIF(id) || Globals::blnValidarNIF(id)) << "a valid tax id";
        EXPECT_FALSE(antes.contains(id)) << "not one of the demo's companies";
        ids.insert(id);
    }
    // The total at the end rests on this: exactly two companies are to be added to those of the
    // demo.
    ASSERT_EQ(ids.size(), 2);

    const QString muestra = carpeta.write(QStringLiteral("muestra.ini"), MuestrasImportacion::ficheroEmpresas());
    MsgBox::nextAnswer(vb::vbOK);
    CImportacionOrdenantes().Importacion(muestra);
    EXPECT_EQ(shown().last().text, kExito);
    const QMap<QString, QString> despues = empresas();
    // value gives an empty name for an id that is gone, so a named company that was deleted fails
    // here as well as one that was renamed.
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        EXPECT_EQ(despues.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(despues.size(), antes.size() + ids.size()) << "the sample's companies are added";
}

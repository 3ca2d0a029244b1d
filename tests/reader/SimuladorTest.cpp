/*
 * Loads the simulated reader plugin from a temporary program folder and checks what it delivers
 * for each kind of script line. A test writes Config.ini and a script with config() and guion(),
 * then builds the reader with crear(), whose handlers append to eventos. leer() asks for one
 * reading and spins the event loop until a data or error event lands there. Settings and script
 * have to be on disk before crear(), and the reader has to be gone before the next one is made
 * when a test checks that the script position survives.
 */
#include "Comunica.h"
#include "Configuracion.h"
#include "Failure.h"
#include "IniFile.h"
#include "Lectora.h"
#include "VariablesGlobales.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QDialog>
#include <QTimer>

#include <memory>

namespace {

// Raised for a script line that cannot be parsed or fails a field check; the line is used up and
// the next reading takes the following one.
constexpr qint32 ErrLinea = 9002;
constexpr qint32 ErrImagenes = 9003;
// Raised when Leer is called while the reader is off; no script line is consumed by that refusal.
constexpr qint32 ErrNoActiva = 9005;
// Raised by a reading once the script has no lines left. The timer-driven feed ends without it.
constexpr qint32 ErrSinDocumentos = 9006;
// Raised both for a script that does not exist and for a script name that leaves the model's
// folder.
constexpr qint32 ErrGuion = 9001;

// Ends in a newline so that scripts can be built by concatenation. The image names come from
// Entidad and NumDoc: 9163 and 1000017 give ANV91631000017.TIF.
const QByteArray kCheque =
    "DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=1250,00;NumDoc=1000017;TipoDoc=4200;FechaVto=\n";
const QByteArray kPagare =
    "DATOS;Entidad=2100;Oficina=0418;Cuenta=0200051332;Importe=5000,00;NumDoc=3000018;TipoDoc=8201;"
    "FechaVto=30/04/2026\n";

// What the windows would see of one event, and whether the files of a data
// event existed while its handler ran.
struct Evento {
    QString tipo;
    Coleccion dato;
    // Stays 0 unless tipo is "error", as onOff stays false unless tipo is "activa"; check tipo
    // before relying on either.
    qint32 error = 0;
    QString descripcion;
    bool onOff = false;
    QStringList ficherosPresentes;
};

} // namespace

class Simulador : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        // The plugin, its Config.ini and its scripts are then looked up under the temporary
        // folder, so a test can rewrite them without touching the build tree.
        Tools::fijarCarpetaPrograma(dir.path());
        QDir().mkpath(img());
        const QString destino = dir.file(QStringLiteral("Lectoras/Simulador/Ravolect.so"));
        QDir().mkpath(QFileInfo(destino).absolutePath());
        // A fatal failure in SetUp makes the framework skip the test body, so a missing plugin
        // shows up as this message and not as a null reader later.
        ASSERT_TRUE(QFile::copy(buildPath(QStringLiteral("bin/Lectoras/Simulador/Ravolect.so")), destino))
            << "build the lectora_simulador target first";
        config(QStringLiteral("JPG"), 0);
    }
    void TearDown() override
    {
        // The reader goes first, while the folder it works in and the eventos list its handlers
        // write to still exist.
        lectora.reset();
        // The opener installed by the set-up dialog test captures locals of that test by
        // reference, so it must not outlive it.
        Globals::fijarAbridorModal({});
        Tools::fijarCarpetaPrograma(QString());
        ZviTest::TearDown();
    }

    QString img() const { return dir.file(QStringLiteral("img")); }
    QString imagen(const QString& nombre) const { return QDir(img()).filePath(nombre); }

    // Rewrites the whole file, so a later call replaces the defaults SetUp wrote. A ritmo of 0
    // leaves the tests to ask for each document; 250 starts a timer with that interval in
    // milliseconds.
    void config(const QString& aux, int ritmo, const QString& guion = QStringLiteral("guion.txt"))
    {
        dir.write(QStringLiteral("Lectoras/Simulador/Config.ini"),
                  QStringLiteral("[LectoraUSB]\r\nDirectorioImg=%1\r\nTipoImagenAUX=%2\r\n\r\n[Simulador]\r\n"
                                 "Guion=%3\r\nRitmo=%4\r\nActiva=1\r\n")
                      .arg(img(), aux, guion)
                      .arg(ritmo)
                      .toLatin1());
    }
    void guion(const QByteArray& texto, const QString& nombre = QStringLiteral("guion.txt"))
    {
        dir.write(QStringLiteral("Lectoras/Simulador/") + nombre, texto);
    }

    // Creates the reader and records its events; `esperados` are the files a
    // data handler checks.
    void crear(const QStringList& esperados = {})
    {
        // reset() receives a reader that is already built, so an older one is destroyed only after
        // the new one exists. Tests that need the opposite order call lectora.reset() themselves
        // first.
        lectora.reset(Globals::CrearLectora(QStringLiteral("Simulador"), nullptr));
        // The reader is also the context object, so the connection dies with it. esperados is
        // captured by value because the handler runs long after crear() has returned.
        QObject::connect(lectora.get(), &Comunica::LectoraDatos, lectora.get(), [this, esperados](const Coleccion& d) {
            Evento e;
            e.tipo = QStringLiteral("datos");
            e.dato = d;
            // Existence is tested inside the handler, which proves the files were there when the
            // event arrived. Names are kept in the order of esperados, so comparing the two lists
            // demands every file.
            for (const QString& f : esperados)
                if (QFile::exists(imagen(f)))
                    e.ficherosPresentes << f;
            eventos << e;
        });
        QObject::connect(lectora.get(), &Comunica::LectoraError, lectora.get(), [this](qint32 n, const QString& d) {
            Evento e;
            e.tipo = QStringLiteral("error");
            e.error = n;
            e.descripcion = d;
            eventos << e;
        });
        QObject::connect(lectora.get(), &Comunica::LectoraActiva, lectora.get(), [this](bool on) {
            Evento e;
            e.tipo = QStringLiteral("activa");
            e.onOff = on;
            eventos << e;
        });
    }

    // One reading: Leer returns at once, the outcome arrives from the loop.
    const Evento& leer()
    {
        // Remembering the count separates this reading's events from earlier ones. The returned
        // reference points into eventos, so finish with it before the next leer() appends and
        // possibly reallocates.
        const qsizetype antes = eventos.size();
        lectora->Leer();
        EXPECT_EQ(eventos.size(), antes) << "Leer must return before the outcome";
        // At most 200 turns of the loop, so a reader that never answers fails the test and does
        // not hang it.
        for (int i = 0; i < 200 && !terminado(antes); ++i)
            QCoreApplication::processEvents();
        // ASSERT macros need a void function and this one returns a value; the framework reports
        // the exception as a failure of the test.
        if (!terminado(antes))
            throw std::runtime_error("no outcome");
        return eventos.last();
    }
    // Lets every event the model raised reach the handlers.
    void entregarTodo()
    {
        // For tests that step the model directly and so have no single outcome to wait for; it
        // stops once the reader holds nothing more to deliver.
        for (int i = 0; i < 200 && lectora->pendientes() > 0; ++i)
            QCoreApplication::processEvents();
    }
    bool terminado(qsizetype antes) const
    {
        // An "activa" event does not end a reading: for ACTIVA;OnOff=0 followed by a DATOS line,
        // the first event is passed over and the second one counts.
        for (qsizetype i = antes; i < eventos.size(); ++i)
            if (eventos[i].tipo != QLatin1String("activa"))
                return true;
        return false;
    }

    // The model object inside the plugin is reachable only by its object name; its slots are then
    // invoked by name, without needing its header.
    QObject* motor() { return lectora->findChild<QObject*>(QStringLiteral("Simulador")); }

    TempFolder dir;
    std::unique_ptr<Comunica> lectora;
    QList<Evento> eventos;
};

TEST_F(Simulador, GoodReadWritesImagesBeforeTheEvent)
{
    // The comment and the blank line produce no event: the first reading already yields the
    // cheque.
    guion("# comentario\n\n" + kCheque + kPagare);
    const QStringList ficheros{QStringLiteral("ANV91631000017.TIF"), QStringLiteral("REV91631000017.TIF"),
                               QStringLiteral("ANV91631000017.jpg")};
    crear(ficheros);
    const Evento& e = leer();
    ASSERT_EQ(e.tipo, QStringLiteral("datos"));
    EXPECT_EQ(e.ficherosPresentes, ficheros);
    EXPECT_EQ(e.dato.keys(), (QStringList{QStringLiteral("Entidad"), QStringLiteral("Oficina"), QStringLiteral("Cuenta"),
                                          QStringLiteral("Importe"), QStringLiteral("NumDoc"), QStringLiteral("TipoDoc"),
                                          QStringLiteral("FechaVto")}));
    // Lower case on purpose: the key in the script is "Entidad", so the lookup has to ignore case.
    EXPECT_EQ(e.dato.text(QStringLiteral("entidad")), QStringLiteral("9163"));
    EXPECT_EQ(e.dato.text(QStringLiteral("Oficina")), QStringLiteral("0001"));
    EXPECT_EQ(e.dato.text(QStringLiteral("Cuenta")), QStringLiteral("0123456789"));
    EXPECT_EQ(e.dato.text(QStringLiteral("Importe")), QStringLiteral("1250,00"));
    EXPECT_EQ(e.dato.text(QStringLiteral("TipoDoc")), QStringLiteral("4200"));
    // "FechaVto=" with nothing after it is valid. The key is still among those listed above, with
    // an empty text.
    EXPECT_EQ(e.dato.text(QStringLiteral("FechaVto")), QString());

    const QImage anverso(imagen(QStringLiteral("ANV91631000017.TIF")));
    EXPECT_FALSE(anverso.isNull());
    EXPECT_GT(anverso.width(), anverso.height());
    EXPECT_FALSE(QImage(imagen(QStringLiteral("ANV91631000017.jpg"))).isNull());

    const Evento& p = leer();
    EXPECT_EQ(p.dato.text(QStringLiteral("FechaVto")), QStringLiteral("30/04/2026"));
    EXPECT_TRUE(QFile::exists(imagen(QStringLiteral("REV21003000018.TIF"))));
}

TEST_F(Simulador, NoAuxiliaryImageWithoutTipoImagenAUX)
{
    // An empty TipoImagenAUX turns off the third file for documents and for failed reads alike,
    // while the TIF scans are still written.
    config(QString(), 0);
    guion(kCheque + "FALLO;IDERR=4\n");
    crear();
    leer();
    leer();
    EXPECT_TRUE(QFile::exists(imagen(QStringLiteral("ANV91631000017.TIF"))));
    EXPECT_FALSE(QFile::exists(imagen(QStringLiteral("ANV91631000017.jpg"))));
    EXPECT_TRUE(QFile::exists(imagen(QStringLiteral("ERRANV4.TIF"))));
    EXPECT_FALSE(QFile::exists(imagen(QStringLiteral("ERRANV4.JPG"))));
}

TEST_F(Simulador, FailedReadIsTwoItemsAndErrorScans)
{
    guion("FALLO;IDERR=3\n");
    // Error scans are named after the IDERR number, so 3 gives ERRANV3 and ERRREV3. The auxiliary
    // extension is upper case here and lower case for a good document.
    const QStringList ficheros{QStringLiteral("ERRANV3.TIF"), QStringLiteral("ERRREV3.TIF"), QStringLiteral("ERRANV3.JPG")};
    crear(ficheros);
    const Evento& e = leer();
    ASSERT_EQ(e.tipo, QStringLiteral("datos"));
    // A document carries seven items and a failed read two, which is how the demo script test
    // tells them apart.
    EXPECT_EQ(e.dato.Count(), 2);
    EXPECT_EQ(e.dato.Item(QStringLiteral("IDERR")).toInt(), 3);
    EXPECT_EQ(e.ficherosPresentes, ficheros);
}

TEST_F(Simulador, MalformedLinesAreReaderErrors)
{
    // Each row is one bad script line and a fragment its error description must contain, so that
    // the right check is seen to refuse it.
    const struct {
        const char* caso;
        QByteArray linea;
        const char* menciona;
    } rows[] = {
        {"unknown kind", "LEER;x=1", "tipo de línea"},
        {"field without =", "FALLO;3", "clave=valor"},
        {"missing key", "DATOS;Entidad=9163;Oficina=0001", "falta la clave"},
        {"unknown key", "FALLO;IDERR=3;Otro=1", "clave desconocida"},
        {"repeated key", "FALLO;IDERR=3;iderr=4", "clave repetida"},
        {"short entity", "DATOS;Entidad=916;Oficina=0001;Cuenta=0123456789;Importe=1;NumDoc=1000017;TipoDoc=;FechaVto=",
         "Entidad"},
        {"path in the number",
         "DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=1;NumDoc=../../x;TipoDoc=;FechaVto=", "NumDoc"},
        {"bad amount", "DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=12a;NumDoc=1000017;TipoDoc=;FechaVto=",
         "Importe"},
        {"amount of eleven integer digits",
         "DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=10.000.000.000,00;NumDoc=1000017;TipoDoc=;"
         "FechaVto=",
         "Importe"},
        {"impossible date",
         "DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=1;NumDoc=1000017;TipoDoc=;FechaVto=31/02/2026",
         "FechaVto"},
        {"failed read zero", "FALLO;IDERR=0", "IDERR"},
        {"error without number", "ERROR;Error=x;Descripcion=y", "Error"},
        {"on/off word", "ACTIVA;OnOff=si", "OnOff"},
    };
    QByteArray texto;
    for (const auto& row : rows)
        texto += row.linea + '\n';
    // Valid lines follow the bad ones to show that an error consumes its own line only.
    texto += kCheque;
    texto += "DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=9.999.999.999,99;NumDoc=1000025;TipoDoc=;"
             "FechaVto=\n";
    guion(texto);
    crear();
    int linea = 0;
    for (const auto& row : rows) {
        // Row n was written as script line n, and the description has to quote that same number,
        // counting from 1.
        ++linea;
        const Evento& e = leer();
        EXPECT_EQ(e.tipo, QStringLiteral("error")) << row.caso;
        EXPECT_EQ(e.error, ErrLinea) << row.caso;
        EXPECT_TRUE(e.descripcion.startsWith(QStringLiteral("Línea %1 del guion: ").arg(linea))) << row.caso;
        EXPECT_TRUE(e.descripcion.contains(QString::fromUtf8(row.menciona))) << row.caso << ": "
                                                                             << e.descripcion.toStdString();
    }
    // None of the refused lines may leave a scan behind, the one with a path in NumDoc included.
    // This has to be checked before the next reading writes images.
    EXPECT_EQ(QDir(img()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(leer().tipo, QStringLiteral("datos")); // the script goes on after a bad line
    const Evento& mayor = leer();
    EXPECT_EQ(mayor.tipo, QStringLiteral("datos")) << "the largest amount the program takes";
    EXPECT_EQ(mayor.dato.text(QStringLiteral("Importe")), QStringLiteral("9.999.999.999,99"));
}

TEST_F(Simulador, ErrorsOnOffAndEndOfScript)
{
    guion("ERROR;Error=12;Descripcion=Atasco de documento\nACTIVA;OnOff=0\n" + kCheque + "ACTIVA;OnOff=1\n");
    crear();
    EXPECT_TRUE(lectora->blnLectoraActiva());
    const Evento& e = leer();
    EXPECT_EQ(e.error, 12);
    EXPECT_EQ(e.descripcion, QStringLiteral("Atasco de documento"));

    // The reader goes off on its own line, then delivers the next document.
    const Evento& d = leer();
    // One Leer played two lines: ACTIVA;OnOff=0 became eventos[1] and the cheque eventos[2], after
    // the jam at eventos[0].
    EXPECT_EQ(d.tipo, QStringLiteral("datos"));
    ASSERT_GE(eventos.size(), 3);
    EXPECT_EQ(eventos[1].tipo, QStringLiteral("activa"));
    EXPECT_FALSE(eventos[1].onOff);
    EXPECT_FALSE(lectora->blnLectoraActiva());
    EXPECT_EQ(leer().error, ErrNoActiva);

    // Off: reading is refused; the pending "on" line is played by a step.
    QMetaObject::invokeMethod(motor(), "paso");
    entregarTodo();
    EXPECT_TRUE(lectora->blnLectoraActiva());
    // The step played the "on" line and then ran into the end of the script, so the last two
    // events are the change of state and the error.
    EXPECT_EQ(eventos[eventos.size() - 2].tipo, QStringLiteral("activa"));
    EXPECT_EQ(eventos.last().error, ErrSinDocumentos);
}

TEST_F(Simulador, ImageFolderMissingGivesErrorAndNoData)
{
    QDir(img()).removeRecursively();
    guion(kCheque);
    crear();
    const Evento& e = leer();
    EXPECT_EQ(e.tipo, QStringLiteral("error"));
    EXPECT_EQ(e.error, ErrImagenes);
}

TEST_F(Simulador, ImageFolderFallsBackToRutaImagenes)
{
    // There is no [Simulador] section either, so reading kCheque from guion.txt also shows that
    // this is the default script name.
    dir.write(QStringLiteral("Lectoras/Simulador/Config.ini"), "[LectoraUSB]\r\nDirectorioImg=\r\n");
    gstrRutaImagenes = img();
    guion(kCheque);
    crear();
    EXPECT_EQ(leer().tipo, QStringLiteral("datos"));
    EXPECT_TRUE(QFile::exists(imagen(QStringLiteral("REV91631000017.TIF"))));
}

TEST_F(Simulador, MissingOrUnsafeScriptName)
{
    for (const QString& nombre : {QStringLiteral("noexiste.txt"), QStringLiteral("../guion.txt")}) {
        // Puts a readable script exactly where "../guion.txt" points, so the second name can fail
        // only because it leaves the folder, not because the file is absent.
        dir.write(QStringLiteral("Lectoras/guion.txt"), kCheque);
        config(QString(), 0, nombre);
        eventos.clear();
        crear();
        const Evento& e = leer();
        EXPECT_EQ(e.error, ErrGuion) << nombre.toStdString();
    }
}

// Readers without a reading button feed the script on their own.
TEST_F(Simulador, FeedsTheWholeScriptAtItsPace)
{
    config(QString(), 250);
    guion(kCheque + "ACTIVA;OnOff=0\n" + kPagare);
    crear();
    auto* timer = lectora->findChild<QTimer*>(QStringLiteral("tmrAlimentador"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 250);
    // Calls the timer's work three times, once per script line, instead of waiting three intervals
    // of 250 ms.
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(motor(), "alimentar");
    entregarTodo();
    // Exactly three: the promissory note still arrives after the reader went off, and the end of
    // the script adds no error event here.
    ASSERT_EQ(eventos.size(), 3);
    EXPECT_EQ(eventos[0].dato.text(QStringLiteral("NumDoc")), QStringLiteral("1000017"));
    EXPECT_EQ(eventos[1].tipo, QStringLiteral("activa"));
    EXPECT_EQ(eventos[2].dato.text(QStringLiteral("NumDoc")), QStringLiteral("3000018"));
    EXPECT_FALSE(timer->isActive()); // script over: stops quietly
}

// A window makes a reader of its own each time it opens (the cheque entry
// after every document bulk capture opens in it): the tray goes on where the
// last reader left it, and a document is never delivered twice.
TEST_F(Simulador, ANewReaderGoesOnWhereTheLastOneLeftTheScript)
{
    guion(kCheque + "FALLO;IDERR=5\n" + kPagare);
    crear();
    EXPECT_EQ(leer().dato.text(QStringLiteral("NumDoc")), QStringLiteral("1000017"));
    // The first reader is destroyed before the second is made, as when one window closes and
    // another opens later.
    lectora.reset();
    crear();
    const Evento& fallo = leer();
    ASSERT_EQ(fallo.tipo, QStringLiteral("datos"));
    ASSERT_TRUE(fallo.dato.contains(QStringLiteral("IDERR")))
        << "the next document, not " << fallo.dato.text(QStringLiteral("NumDoc")).toStdString() << " again";
    EXPECT_EQ(fallo.dato.Item(QStringLiteral("IDERR")).toInt(), 5);
    lectora.reset();
    crear();
    EXPECT_EQ(leer().dato.text(QStringLiteral("NumDoc")), QStringLiteral("3000018"));
    lectora.reset();
    crear();
    EXPECT_EQ(leer().error, ErrSinDocumentos) << "the tray is empty";
    // Another script is another tray, from its first document.
    lectora.reset();
    // The file name is unchanged and only its content differs, so the remembered position belongs
    // to the content and not to the name.
    guion(kPagare + kCheque);
    crear();
    EXPECT_EQ(leer().dato.text(QStringLiteral("NumDoc")), QStringLiteral("3000018"));
}

TEST_F(Simulador, ConfigurarSavesItsDialogIntoConfigIni)
{
    guion(kCheque);
    guion(kPagare, QStringLiteral("otro.txt"));
    crear();
    bool visto = false;
    // The set-up dialog opens through the program's seam, driven here.
    Globals::fijarAbridorModal([&](QDialog& dlg) {
        visto = dlg.objectName() == QLatin1String("frmConfigSimulador");
        auto* txt = dlg.findChild<QLineEdit*>(QStringLiteral("txtGuion"));
        txt->setText(QStringLiteral("../fuera.txt"));
        dlg.findChild<QPushButton*>(QStringLiteral("cmdAceptar"))->click(); // refused: not a plain name
        // A refused name leaves the dialog unaccepted, so the same dialog can be corrected and
        // confirmed below.
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        txt->setText(QStringLiteral("otro.txt"));
        dlg.findChild<QSpinBox*>(QStringLiteral("spnRitmo"))->setValue(0);
        dlg.findChild<QPushButton*>(QStringLiteral("cmdAceptar"))->click();
        return dlg.result();
    });
    lectora->Configurar();
    EXPECT_TRUE(visto);
    EXPECT_EQ(IniFile(dir.file(QStringLiteral("Lectoras/Simulador/Config.ini")))
                  .read(QStringLiteral("Simulador"), QStringLiteral("Guion")),
              QStringLiteral("otro.txt"));
    // The same reader, not recreated, now plays otro.txt: 3000018 is the first document of that
    // script.
    EXPECT_EQ(leer().dato.text(QStringLiteral("NumDoc")), QStringLiteral("3000018"));
}

// The build tree's model with its demo script: a dozen documents, one failed.
TEST_F(Simulador, DemoScriptPlaysFromTheBuildTree)
{
    Tools::fijarCarpetaPrograma(buildPath(QStringLiteral("bin")));
    gstrRutaImagenes = img();
    EXPECT_TRUE(Globals::blnHayLectoras());
    EXPECT_TRUE(Globals::blnExisteConfigLectora(QStringLiteral("Simulador")));
    crear();
    int documentos = 0, fallos = 0, propios = 0, cheques = 0, pagares = 0;
    // Ends at the first error event. Any number other than ErrSinDocumentos fails the test but
    // still leaves the loop.
    for (;;) {
        const Evento& e = leer();
        if (e.tipo == QLatin1String("error")) {
            EXPECT_EQ(e.error, ErrSinDocumentos) << e.descripcion.toStdString();
            break;
        }
        if (e.dato.Count() == 2) {
            ++fallos;
            continue;
        }
        ++documentos;
        // The comparisons yield 0 or 1 and are added up. Prefixes 42 and 82 match the types 4200
        // and 8201 used in kCheque and kPagare.
        propios += e.dato.text(QStringLiteral("Entidad")) == QLatin1String("9163");
        cheques += e.dato.text(QStringLiteral("TipoDoc")).startsWith(QLatin1String("42"));
        pagares += e.dato.text(QStringLiteral("TipoDoc")).startsWith(QLatin1String("82"));
    }
    EXPECT_EQ(fallos, 1);
    EXPECT_GE(documentos, 10);
    EXPECT_GT(propios, 0);
    // Together with the check above, the demo must hold documents of entity 9163 and of at least
    // one other.
    EXPECT_LT(propios, documentos);
    EXPECT_GT(cheques, 0);
    EXPECT_GT(pagares, 0);
}

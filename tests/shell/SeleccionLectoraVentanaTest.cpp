/*
 * Tests how a cheque reader model is chosen, recorded and set up, through the menu commands and
 * through the selection window itself. A test first builds model folders below the program's
 * Lectoras folder and writes the recorded choice, then drives ComandosLectora or frmSelLectora and
 * checks the list, the recorded choice, gstrLectora and the boxes shown. Answers to message boxes
 * are queued with MsgBox::nextAnswer, so they must be queued before the click that raises the
 * boxes, in the order the boxes appear. Leaving the application goes through a callback, which
 * lets a test count exits while the test process runs on. Tests of the set-up command replace the
 * reader factory, so the reader made there is one of the classes defined here.
 */
#include "ComandosLectora.h"
#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "Coleccion.h"
#include "Lectora.h"
#include "SeleccionLectora.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "frmSelLectora.h"

#include "VentanaTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// A test reader that counts the set-up dialogs it opened.
class LectoraContada : public LectoraPrueba {
public:
    LectoraContada(int& contador, QObject* parent) : LectoraPrueba(parent), m_configuraciones(contador) {}
    void Configurar() override { ++m_configuraciones; }

private:
    // A reference to the test's own counter: the command makes and releases the reader itself, so
    // a count kept in the reader would be gone by the time the test looks. The counter must
    // outlive the reader.
    int& m_configuraciones;
};

// Fixture for these tests. It starts from VentanaTest's program folder and adds models to it, so a
// test that adds none sees no complete model.
class SeleccionLectoraVentana : public VentanaTest {
protected:
    QString lectoras() const { return Tools::strCarpetaPrograma() + QStringLiteral("/Lectoras"); }

    // A model folder holding the files named, the plugin a copy of the
    // simulated reader's (or a file that is no plugin).
    void modelo(const QString& nombre, bool plugin, bool config, const QString& imagenes = QString(),
                bool pluginRoto = false)
    {
        const QString dir = lectoras() + QLatin1Char('/') + nombre;
        QDir().mkpath(dir);
        if (plugin && !pluginRoto) {
            // QFile::copy does not overwrite, so asking twice for the same model with a plugin
            // fails here. The assertion leaves only this helper; the test itself goes on with the
            // failure recorded.
            ASSERT_TRUE(QFile::copy(buildPath(QStringLiteral("bin/Lectoras/Simulador/Ravolect.so")),
                                    dir + QStringLiteral("/Ravolect.so")));
        }
        // The file has the plugin's name but not its content, so the model counts as complete and
        // is listed, and the failure comes only when the plugin is loaded.
        if (plugin && pluginRoto)
            carpeta.write(QStringLiteral("programa/Lectoras/") + nombre + QStringLiteral("/Ravolect.so"), "no");
        // Without a folder of its own the model points at the fixture's rutaImagenes; a test
        // passes another path when it needs a folder that is missing.
        if (config)
            carpeta.write(QStringLiteral("programa/Lectoras/") + nombre + QStringLiteral("/Config.ini"),
                          "[LectoraUSB]\r\nDirectorioImg=" + QFile::encodeName(imagenes.isEmpty() ? rutaImagenes : imagenes)
                              + "\r\n");
    }

    // Writing and reading the choice go through SeleccionLectora, so the tests need not know where
    // or how it is stored.
    static void fijarRegistro(const QString& modelo) { SeleccionLectora::escribirElegida(modelo); }
    static QString registro() { return SeleccionLectora::leerElegida(); }

    // Turns the list into text, a ticked line getting an asterisk: Alfa unticked and Beta ticked
    // give "Alfa", "Beta*". One comparison then covers the names, their order and the ticks.
    static QStringList lineas(const frmSelLectora& w)
    {
        QStringList out;
        for (int i = 0; i < w.List1->count(); ++i)
            out << w.List1->item(i)->text() + (w.List1->item(i)->checkState() == Qt::Checked ? "*" : "");
        return out;
    }
    // Changing the check state makes the list widget emit itemChanged, as a click on the box
    // would, so the window's own rule runs before this returns.
    static void marcar(frmSelLectora& w, int fila, bool si)
    {
        w.List1->item(fila)->setCheckState(si ? Qt::Checked : Qt::Unchecked);
    }

    // The restart question, answered.
    static void reinicio(int respuesta)
    {
        // The answer is captured by value because the function runs later, when the box is shown,
        // and by then reinicio has returned.
        MsgBox::nextAnswer([respuesta](const MsgBox::Shown& s) {
            // The notice is one sentence, on one line; the question on its own.
            EXPECT_EQ(s.text, LoadResString(11370) + QLatin1Char(' ') + LoadResString(11371)
                                  + QStringLiteral("\r\n¿Desea salir de la aplicación?"));
            // The pair \r\n stands first in the pattern so that it counts as one break. Split as
            // two, it would leave an empty piece between them, which ends in neither a full stop
            // nor a question mark.
            for (const QString& linea : s.text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                EXPECT_TRUE(linea.endsWith(QLatin1Char('.')) || linea.endsWith(QLatin1Char('?')))
                    << linea.toStdString();
            EXPECT_EQ(s.title, QStringLiteral("Talvenor"));
            EXPECT_EQ(s.icon, vb::vbQuestion);
            EXPECT_EQ(s.buttons, (QList<int>{vb::vbYes, vb::vbNo}));
            return respuesta;
        });
    }

    // Counts the calls to salir, so a test can tell that the run was asked to end, or that it was
    // not.
    int salidas = 0;
    frmSelLectora::Salir salir = [this] { ++salidas; };
};

} // namespace

TEST_F(SeleccionLectoraVentana, WithoutACompleteModelTheMenuSaysSoAndOpensNothing)
{
    // The first pass adds no model, the second adds two half models, one lacking its plugin and
    // the other its Config.ini. Both must end in the same message.
    for (int paso = 0; paso < 2; ++paso) {
        SCOPED_TRACE(paso);
        if (paso == 1) {
            modelo(QStringLiteral("SoloConfig"), false, true);
            modelo(QStringLiteral("SoloPlugin"), true, false);
        }
        QWidget principal;
        ComandosLectora comandos(&principal, nullptr, salir);
        MsgBox::nextAnswer([](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, LoadResString(11366) + QChar(13) + LoadResString(11367));
            EXPECT_EQ(s.title, QStringLiteral("Talvenor"));
            EXPECT_EQ(s.icon, vb::vbExclamation);
            return vb::vbOK;
        });
        comandos.mnuHerram_SelLectora_Click();
        ASSERT_EQ(shown().size(), 1);
        // The list of what was shown holds opened windows as well as messages, so the kind proves
        // that the one entry is not the selection window.
        EXPECT_EQ(shown()[0].kind, MsgBox::Kind::Message);
        // Empties the record of boxes, or the second pass would count two entries and fail.
        MsgBox::reset();
    }
}

TEST_F(SeleccionLectoraVentana, TheMenuOpensTheWindowOverTheCompleteModels)
{
    modelo(QStringLiteral("Simulador"), true, true);
    QWidget principal;
    ComandosLectora comandos(&principal, nullptr, salir);
    QStringList vistas;
    // The handler runs when the menu opens the window. It copies the lines out as text, because
    // the window need not outlive the command, and rejects the dialog so that nothing is chosen.
    Ventanas::alAbrir(QStringLiteral("frmSelLectora"), [&](QDialog& d) {
        vistas = lineas(static_cast<frmSelLectora&>(d));
        d.reject();
        return d.result();
    });
    comandos.mnuHerram_SelLectora_Click();
    // No asterisk: no choice was recorded beforehand, and a lone model is not ticked by itself.
    EXPECT_EQ(vistas, QStringList{QStringLiteral("Simulador")});
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].title, QStringLiteral("Selección de Lectora de Cheques"));
}

TEST_F(SeleccionLectoraVentana, OnlyCompleteModelsWithPlainNamesAreListedAndTheChosenOneIsTicked)
{
    // Beta is made before Alfa, so the expected order Alfa, Beta shows that the list does not
    // follow the order of creation.
    modelo(QStringLiteral("Beta"), true, true);
    modelo(QStringLiteral("Alfa"), true, true);
    modelo(QStringLiteral("SoloConfig"), false, true);
    modelo(QStringLiteral("SoloPlugin"), true, false);
    // Complete on disk but left out for the quotation mark in its name; nombreValido refuses such
    // names.
    modelo(QStringLiteral("Con\"comillas"), true, true);
    struct Caso {
        const char* registro;
        QStringList lineas;
        const char* etiqueta;
    };
    // A recorded name is ticked only when it equals a listed one. "SoloConfig" exists but is
    // incomplete, and "../Lectoras/Beta" leads to Beta's folder but is not its name, so neither
    // ticks a line and the label stays empty.
    const Caso casos[]{
        {"Beta", {"Alfa", "Beta*"}, "Beta"},
        {"", {"Alfa", "Beta"}, ""},
        {"SoloConfig", {"Alfa", "Beta"}, ""},
        {"beta", {"Alfa", "Beta"}, ""}, // exactly, letter case included
        {"../Lectoras/Beta", {"Alfa", "Beta"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.registro);
        fijarRegistro(QString::fromUtf8(c.registro));
        // A value that matches no case, so the check below passes only if the constructor replaced
        // it with the recorded one.
        gstrLectora = QStringLiteral("otra cosa");
        frmSelLectora w(salir);
        EXPECT_EQ(gstrLectora, QString::fromUtf8(c.registro)); // read again at every opening
        EXPECT_EQ(lineas(w), c.lineas);
        EXPECT_EQ(w.Label3->text(), QString::fromUtf8(c.etiqueta));
    }
    frmSelLectora w(salir);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Selección de Lectora de Cheques"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Seleccione el tipo de Lectora que desea utilizar:"));
    EXPECT_EQ(w.Frame1->title(), QStringLiteral("Lectora seleccionada"));
    EXPECT_EQ(w.CmdxAceptar->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(w.cmdxCancelar->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(w.Label3->palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

TEST_F(SeleccionLectoraVentana, OneTickAtATime)
{
    for (const char* m : {"Alfa", "Beta", "Gamma"})
        modelo(QString::fromUtf8(m), true, true);
    fijarRegistro(QStringLiteral("Alfa"));
    frmSelLectora w(salir);
    w.show();
    // Row 1 is Beta. Ticking it has to untick Alfa, ticked from the recorded choice, and also make
    // Beta the current line.
    marcar(w, 1, true);
    EXPECT_EQ(lineas(w), (QStringList{"Alfa", "Beta*", "Gamma"}));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("Beta"));
    EXPECT_EQ(w.List1->currentRow(), 1);
    // Unticking the chosen line puts no other in its place: having no choice is allowed until
    // Aceptar is pressed.
    marcar(w, 1, false);
    EXPECT_EQ(lineas(w), (QStringList{"Alfa", "Beta", "Gamma"}));
    EXPECT_TRUE(w.Label3->text().isEmpty());

    // A double-click applies the rule to the current line.
    marcar(w, 2, true);
    // Gamma is ticked while the current line, Alfa, is not. The double-click follows Alfa's state,
    // so it clears Gamma and the label instead of choosing Alfa.
    w.List1->setCurrentRow(0);
    emit w.List1->itemDoubleClicked(w.List1->item(0));
    EXPECT_EQ(lineas(w), (QStringList{"Alfa", "Beta", "Gamma"}));
    EXPECT_TRUE(w.Label3->text().isEmpty());
    marcar(w, 0, true);
    // The signal is emitted by hand and toggles nothing. Alfa is already ticked this time, so the
    // same rule keeps it and names it in the label.
    emit w.List1->itemDoubleClicked(w.List1->item(0));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("Alfa"));
}

TEST_F(SeleccionLectoraVentana, AcceptWithNothingTickedIsAConfigurationError)
{
    modelo(QStringLiteral("Alfa"), true, true);
    frmSelLectora w(salir);
    w.show();
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, QStringLiteral("Error de Configuración de Lectora."));
        EXPECT_EQ(s.title, QStringLiteral("Selección de Lectora de Cheques"));
        EXPECT_EQ(s.icon, vb::vbExclamation);
        return vb::vbOK;
    });
    // The window must stay open after the message, so that a model can still be ticked, and
    // nothing may be recorded.
    QTest::mouseClick(w.CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(registro(), QString());
}

TEST_F(SeleccionLectoraVentana, AMissingImageFolderIsOfferedAndTheChoiceIsRecordedEither)
{
    // The answer becomes part of the folder and model names, so the folder created for one answer
    // cannot hide the question for the other. Here vbNo is 7 and vbYes is 6, giving Alfa7 first
    // and then Alfa6.
    for (const int respuesta : {vb::vbNo, vb::vbYes}) {
        SCOPED_TRACE(respuesta);
        const QString imagenes = carpeta.file(QStringLiteral("imgs%1").arg(respuesta));
        modelo(QStringLiteral("Alfa%1").arg(respuesta), true, true, imagenes);
        fijarRegistro(QString());
        gstrLectora = QStringLiteral("Prueba");
        frmSelLectora w(salir);
        w.show();
        // The row is looked up by name because the second pass lists the models of both passes,
        // and a fixed row could be the wrong one.
        marcar(w, w.List1->row(w.List1->findItems(QStringLiteral("Alfa%1").arg(respuesta), Qt::MatchExactly).first()), true);
        // Queued before the restart question because Aceptar asks about the image folder first;
        // swapped, each check would meet the other box's text.
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, QStringLiteral("No existe el directorio para ubicar las imágenes. ¿Desea crearlo?"));
            EXPECT_EQ(s.title, QStringLiteral("Selección de Lectora de Cheques"));
            EXPECT_EQ(s.icon, vb::vbQuestion);
            EXPECT_EQ(s.buttons, (QList<int>{vb::vbYes, vb::vbNo}));
            return respuesta;
        });
        reinicio(vb::vbNo);
        QTest::mouseClick(w.CmdxAceptar, Qt::LeftButton);
        // Refusing the folder does not stop the choice: the model is recorded and the window
        // closes with either answer, and only the folder differs.
        EXPECT_EQ(QFileInfo(imagenes).isDir(), respuesta == vb::vbYes);
        EXPECT_EQ(registro(), QStringLiteral("Alfa%1").arg(respuesta));
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(gstrLectora, QString()); // as read at the window's load; the run goes on with it
        EXPECT_EQ(salidas, 0);
        // The restart was declined, so the database connection has to be still there.
        EXPECT_TRUE(gobjConexion.creada());
        MsgBox::reset();
    }
    // The next opening shows the new model ticked.
    frmSelLectora otra(salir);
    // The second pass, answered with vbYes, recorded its model last, hence the 6.
    EXPECT_EQ(otra.Label3->text(), QStringLiteral("Alfa6"));
}

TEST_F(SeleccionLectoraVentana, AFolderThatCannotBeCreatedIsReportedAndTheWindowStaysOpen)
{
    // The parent folder "no" does not exist either, so answering Yes to creating the folder leads
    // to a path error rather than a new folder.
    modelo(QStringLiteral("Alfa"), true, true, carpeta.file(QStringLiteral("no/existe")));
    frmSelLectora w(salir);
    w.show();
    marcar(w, 0, true);
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        // The box shows the error number and its description run together, with no space between
        // 76 and the text.
        EXPECT_EQ(s.text, QStringLiteral("76No se ha encontrado la ruta de acceso"));
        EXPECT_EQ(s.icon, vb::vbExclamation);
        EXPECT_EQ(s.title, QStringLiteral("Selección de Lectora de Cheques"));
        return vb::vbOK;
    });
    QTest::mouseClick(w.CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(registro(), QString());
}

TEST_F(SeleccionLectoraVentana, AModelWhosePluginDoesNotLoadIsNotRecorded)
{
    modelo(QStringLiteral("Rota"), true, true, QString(), true);
    // A recorded name with no folder of its own: no line starts ticked, and the name must survive
    // the failed load unchanged. The plugin therefore has to be loaded before the choice is
    // written.
    fijarRegistro(QStringLiteral("Anterior"));
    frmSelLectora w(salir);
    w.show();
    marcar(w, 0, true);
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, QStringLiteral("429El componente ActiveX no puede crear el objeto"));
        EXPECT_EQ(s.icon, vb::vbExclamation);
        return vb::vbOK;
    });
    QTest::mouseClick(w.CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(registro(), QStringLiteral("Anterior"));
}

TEST_F(SeleccionLectoraVentana, AcceptingTheModelAlreadyChosenRecordsItAgain)
{
    modelo(QStringLiteral("Alfa"), true, true);
    fijarRegistro(QStringLiteral("Alfa"));
    frmSelLectora w(salir);
    w.show();
    // No line is ticked by hand, since the recorded model is ticked when the window loads. Its
    // image folder exists, so the restart question is the only one.
    reinicio(vb::vbNo);
    QTest::mouseClick(w.CmdxAceptar, Qt::LeftButton); // the same model again: recorded again
    EXPECT_EQ(registro(), QStringLiteral("Alfa"));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SeleccionLectoraVentana, RestartingClosesAndCompactsTheDatabaseBeforeTheRunEnds)
{
    modelo(QStringLiteral("Alfa"), true, true);
    fijarRegistro(QStringLiteral("Alfa"));
    bool cerradaAlSalir = false;
    // The state is taken inside the callback because the order is what matters: the connection
    // must already be gone when the exit is asked for. Looking after the click could not tell
    // which came first.
    frmSelLectora w([&] {
        ++salidas;
        cerradaAlSalir = gdbDatos == nullptr && !gobjConexion.creada();
    });
    w.show();
    reinicio(vb::vbYes);
    QTest::mouseClick(w.CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(salidas, 1);
    EXPECT_TRUE(cerradaAlSalir);
    EXPECT_FALSE(w.isVisible());
    // The database file must still be at its own path once it has been closed and compacted.
    EXPECT_TRUE(QFile::exists(rutaBD));
    EXPECT_EQ(registro(), QStringLiteral("Alfa"));
}

TEST_F(SeleccionLectoraVentana, CancelLeavesEverythingAsItWas)
{
    modelo(QStringLiteral("Alfa"), true, true);
    modelo(QStringLiteral("Beta"), true, true);
    fijarRegistro(QStringLiteral("Alfa"));
    frmSelLectora w(salir);
    w.show();
    // Ticking Beta changes only the window. Neither the recorded choice nor gstrLectora may follow
    // it before Aceptar.
    marcar(w, 1, true);
    QTest::mouseClick(w.cmdxCancelar, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(registro(), QStringLiteral("Alfa"));
    EXPECT_EQ(gstrLectora, QStringLiteral("Alfa"));
}

TEST_F(SeleccionLectoraVentana, TheConfigurationMenuOpensTheModelsDialogOrFindsTheInstallBroken)
{
    struct Caso {
        const char* nombre;
        bool hayComponente;
        bool hayConfig;
        int configuraciones;
        bool rota;
    };
    // The component is tried before the configuration: with both lacking, the command ends
    // quietly. Only a component without its Config.ini counts as a broken install, which shows one
    // box, disables the menu action and clears the recorded choice.
    const Caso casos[]{
        {"installed", true, true, 1, false},
        {"no component", false, true, 0, false},
        {"no component, no configuration", false, false, 0, false},
        {"configuration deleted since start", true, false, 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Removes the model left by the previous case, whose Config.ini would otherwise make the
        // last case look installed.
        QDir(lectoras()).removeRecursively();
        // No plugin file is needed, because the reader comes from the factory set below and not
        // from the folder.
        if (c.hayConfig)
            modelo(QStringLiteral("Prueba"), false, true);
        gstrLectora = QStringLiteral("Prueba");
        fijarRegistro(QStringLiteral("Prueba"));
        int configuraciones = 0;
        int hechas = 0;
        // Returning null plays the part of a component that cannot be created.
        Globals::fijarFabricaLectora([&](const QString&, QObject* parent) -> Comunica* {
            if (!c.hayComponente)
                return nullptr;
            ++hechas;
            return new LectoraContada(configuraciones, parent);
        });
        QWidget principal;
        QAction config(&principal);
        ComandosLectora comandos(&principal, &config, salir);
        QPointer<Comunica> objLectora;
        if (c.rota) {
            MsgBox::nextAnswer([](const MsgBox::Shown& s) {
                EXPECT_EQ(s.text, LoadResString(11379));
                EXPECT_EQ(s.title, QStringLiteral("Talvenor"));
                EXPECT_EQ(s.icon, vb::vbExclamation);
                return vb::vbOK;
            });
        }
        comandos.mnuHerram_ConfigLectora_Click(objLectora);
        EXPECT_EQ(configuraciones, c.configuraciones);
        // The command does not leave behind the reader it made for the set-up: the caller's
        // pointer is null afterwards, in the successful case too.
        EXPECT_TRUE(objLectora.isNull());
        EXPECT_EQ(shown().size(), c.rota ? 1 : 0);
        EXPECT_EQ(config.isEnabled(), !c.rota);
        EXPECT_EQ(registro(), c.rota ? QString() : QStringLiteral("Prueba"));
        // Even when the recorded choice is cleared, the name held in memory for this run stays.
        EXPECT_EQ(gstrLectora, QStringLiteral("Prueba"));
        MsgBox::reset();
    }
}

TEST_F(SeleccionLectoraVentana, AReadMadeWhileTheReaderIsSetUpIsRefusedWithItsScans)
{
    // A reader that reads while its set-up dialog is open: a good read and a
    // failed one, their scans in the model's image folder.
    class LectoraQueLee : public LectoraPrueba {
    public:
        using LectoraPrueba::LectoraPrueba;
        // Delivers both reads before returning, so they arrive while the command is still inside
        // the set-up call. Add takes the value first and its key second.
        void Configurar() override
        {
            Coleccion d;
            d.Add(QStringLiteral("2100"), QStringLiteral("Entidad"));
            d.Add(QStringLiteral("0000077"), QStringLiteral("NumDoc"));
            d.Add(QStringLiteral("125,50"), QStringLiteral("Importe"));
            documento(d);
            Coleccion fallida;
            fallida.Add(4, QStringLiteral("IDERR"));
            fallida.Add(QStringLiteral("Lectura incorrecta"), QStringLiteral("Descripcion"));
            documento(fallida);
        }
    };
    modelo(QStringLiteral("Prueba"), false, true);
    gstrLectora = QStringLiteral("Prueba");
    fijarRegistro(QStringLiteral("Prueba"));
    // The names follow the reads above: ANV or REV, then entity 2100 and number 0000077, give
    // ANV21000000077.TIF. A failed read is named by its IDERR, here 4.
    const QStringList escaneos{QStringLiteral("ANV21000000077.TIF"), QStringLiteral("REV21000000077.TIF"),
                               QStringLiteral("ERRANV4.TIF"), QStringLiteral("ERRREV4.TIF")};
    // The scans must exist beforehand, or finding them gone at the end would prove nothing.
    for (const QString& nombre : escaneos) {
        QFile f(QDir(rutaImagenes).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("II*");
    }
    Globals::fijarFabricaLectora([](const QString&, QObject* parent) -> Comunica* { return new LectoraQueLee(parent); });
    QWidget principal;
    QAction config(&principal);
    ComandosLectora comandos(&principal, &config, salir);
    QPointer<Comunica> objLectora;
    MsgBox::nextAnswer(vb::vbOK);

    comandos.mnuHerram_ConfigLectora_Click(objLectora);
    // Lets work queued on the event loop run before the checks, in case the refusal is told after
    // the command returns.
    QApplication::processEvents();

    EXPECT_TRUE(objLectora.isNull());
    // Refused together: one box names each.
    ASSERT_EQ(shown().size(), 1);
    const QStringList lineas = shown()[0].text.split(QChar(13));
    ASSERT_EQ(lineas.size(), 4) << shown()[0].text.toStdString();
    // The heading carries the number of refused reads, two, so the failed read counts as well as
    // the good one.
    EXPECT_EQ(lineas[0], LoadResString(11533).arg(2));
    EXPECT_TRUE(lineas[1].contains(QStringLiteral("0000077"))) << lineas[1].toStdString();
    EXPECT_TRUE(lineas[1].contains(QStringLiteral("125,50"))) << lineas[1].toStdString();
    EXPECT_EQ(lineas[2], LoadResString(11536));
    for (const QString& nombre : escaneos)
        EXPECT_FALSE(QFile::exists(QDir(rutaImagenes).filePath(nombre))) << nombre.toStdString();
}

// A reader that holds a document when it is made (a cheque left in the
// device) delivers it at once: the reader the command makes only to see
// whether the component is there lets it go refused too, never untold.
TEST_F(SeleccionLectoraVentana, AReadAReaderHoldsWhenMadeIsRefusedWhicheverReaderTheCommandMakes)
{
    // Delivers its document from the constructor, before the factory has handed the reader back to
    // whoever asked for it.
    class LectoraConDocumento : public LectoraPrueba {
    public:
        LectoraConDocumento(const QString& numero, QObject* parent)
            : LectoraPrueba(parent)
        {
            Coleccion d;
            d.Add(QStringLiteral("2100"), QStringLiteral("Entidad"));
            d.Add(numero, QStringLiteral("NumDoc"));
            d.Add(QStringLiteral("125,50"), QStringLiteral("Importe"));
            documento(d);
        }
    };
    modelo(QStringLiteral("Prueba"), false, true);
    gstrLectora = QStringLiteral("Prueba");
    fijarRegistro(QStringLiteral("Prueba"));
    int hechas = 0;
    QStringList escaneos;
    Globals::fijarFabricaLectora([&](const QString&, QObject* parent) -> Comunica* {
        // Numbers each reader's document apart, 0000071 for the first and 0000072 for the second,
        // so every reader has its own pair of scans to be checked.
        const QString numero = QStringLiteral("000007") + QString::number(++hechas);
        for (const char* lado : {"ANV", "REV"}) {
            escaneos << QLatin1String(lado) + QStringLiteral("2100") + numero + QStringLiteral(".TIF");
            QFile f(QDir(rutaImagenes).filePath(escaneos.last()));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("II*");
        }
        return new LectoraConDocumento(numero, parent);
    });
    QWidget principal;
    QAction config(&principal);
    ComandosLectora comandos(&principal, &config, salir);
    QPointer<Comunica> objLectora;
    // One answer for each reader made: the reads come from two separate readers and are refused in
    // two boxes, not together in one.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);

    comandos.mnuHerram_ConfigLectora_Click(objLectora);
    QApplication::processEvents();

    // Fixes the premise of the test: one reader only to see that the component is there, another
    // for the set-up. With a single reader the checks below would miss the first one.
    ASSERT_EQ(hechas, 2);
    EXPECT_EQ(shown().size(), 2) << "every read made is refused by name";
    for (const QString& nombre : escaneos)
        EXPECT_FALSE(QFile::exists(QDir(rutaImagenes).filePath(nombre))) << nombre.toStdString();
}

TEST_F(SeleccionLectoraVentana, ModelNamesAreOnePlainFolderName)
{
    modelo(QStringLiteral("Alfa"), true, true);
    // "../Lectoras/Alfa" and "Alfa/" lead to a folder that exists and is complete, so they are
    // refused for their form and not because nothing is found. configuracion answers such names
    // with an empty result instead of a path.
    for (const char* nombre : {"", ".", "..", "../Lectoras/Alfa", "Alfa/", "a\\b", "Al\"fa", "/tmp"}) {
        SCOPED_TRACE(nombre);
        EXPECT_FALSE(SeleccionLectora::nombreValido(QString::fromUtf8(nombre)));
        EXPECT_TRUE(SeleccionLectora::configuracion(QString::fromUtf8(nombre)).isEmpty());
    }
    EXPECT_TRUE(SeleccionLectora::nombreValido(QStringLiteral("Alfa")));
    EXPECT_FALSE(SeleccionLectora::configuracion(QStringLiteral("Alfa")).isEmpty());
    // Recording checks the name as well and throws before anything is written, so the recorded
    // choice is still empty afterwards.
    EXPECT_THROW(SeleccionLectora::registrar(QString(), QStringLiteral("../Lectoras/Alfa")), Failure);
    EXPECT_EQ(registro(), QString());
}

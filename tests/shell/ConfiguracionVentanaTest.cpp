/*
 * Drives the configuration window with key presses and mouse clicks and checks what OK, Esc and
 * closing do to the inactivity limit. That limit is compared in three places: the text box, the
 * global glngMinutosInactividad and the InactivityTimer value of the registry. Tests that need a
 * running control build one with principal and hand it to the window, so that a stored limit can
 * be seen reaching the timer and the input watch. Answers to message boxes are set before the
 * action that opens them, and shown() tells afterwards how many appeared.
 */
#include "ClassRegistry.h"
#include "ControlInactividad.h"
#include "FrmConfiguracion.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "modCapturar.h"

#include "VentanaTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ConfiguracionVentana : public VentanaTest {
protected:
    // The input watch belongs to the whole process, not to a window.
    // TheSameLimitWritesAndTouchesNothing ends with it still running, so it is stopped here before
    // it can reach the next test.
    void TearDown() override
    {
        const qint32 uno = 1;
        modCapturar::FinalizarCaptura(nullptr, uno);
        VentanaTest::TearDown();
    }

    // The main window's inactivity control running with `limite`.
    ControlInactividad* principal(qint32 limite)
    {
        // The limit has to be set before activar, which starts the timer and the watch only for a
        // limit above 0; principal(0) therefore gives a control that is off. The two empty
        // callbacks are the countdown and the shutdown, and no test here fires a tick that would
        // need them.
        glngMinutosInactividad = limite;
        auto* c = new ControlInactividad(&ventana, ControlInactividad::Ventana::Principal, {}, {});
        c->activar();
        return c;
    }

    static QString registrado()
    {
        // A value that was not written reads back as an empty string, which the tests use as the
        // sign that OK stored nothing.
        return ClassRegistry()
            .QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), QStringLiteral("InactivityTimer"))
            .toString();
    }

    static void escribir(FrmConfiguracion& w, const QString& texto)
    {
        // Selecting all and deleting empties the box whatever it held, and an empty texto leaves
        // it so. The text goes in as key presses because the window's change flag reacts to keys.
        w.txtInactividad->selectAll();
        QTest::keyClick(w.txtInactividad, Qt::Key_Backspace);
        QTest::keyClicks(w.txtInactividad, texto);
    }

    static void pregunta(int respuesta)
    {
        // Serves one message box, so it is called once for each question expected. The checks run
        // only if the box appears, which is why the caller also counts shown().
        MsgBox::nextAnswer([respuesta](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
            EXPECT_EQ(s.title, QStringLiteral("Configuración"));
            EXPECT_EQ(s.icon, vb::vbQuestion);
            EXPECT_EQ(s.buttons, (QList<int>{vb::vbYes, vb::vbNo}));
            return respuesta;
        });
    }

    QWidget ventana;
};

} // namespace

TEST_F(ConfiguracionVentana, ShowsTheFoldersAndTheLimit)
{
    glngMinutosInactividad = 7;
    FrmConfiguracion w(nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Configuración"));
    EXPECT_EQ(w.LblConfiguracion->text(), LoadResString(10539));
    EXPECT_EQ(w.Texto->text(), QStringLiteral("Configuración de la aplicación"));
    EXPECT_EQ(w.LblExport->text(), QStringLiteral("Directorio por defecto Exportación"));
    EXPECT_EQ(w.lblRutaExport->text(), gstrDirExportacion);
    EXPECT_EQ(w.LblHist->text(), QStringLiteral("Directorio por defecto Históricos"));
    EXPECT_EQ(w.lblRutaHist->text(), gstrDirHistorico);
    EXPECT_EQ(w.LblBackup->text(), QStringLiteral("Directorio por defecto Copia de Seguridad"));
    EXPECT_EQ(w.LblDirBackup->text(), gstrRutaCopiaBD);
    // Two empty strings would pass the comparison above, so the backup path must also hold
    // something.
    EXPECT_FALSE(gstrRutaCopiaBD.isEmpty());
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Control de Inactividad"));
    EXPECT_EQ(w.txtInactividad->text(), QStringLiteral("7"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Minutos"));
    EXPECT_EQ(w.cmdAceptar->text(), QStringLiteral("&Aceptar"));
    // Filling the box with the stored limit must not count as a change, or closing an untouched
    // window would ask.
    EXPECT_FALSE(w.blnModificado);
}

TEST_F(ConfiguracionVentana, LettersAreDroppedButCountAsAChange)
{
    glngMinutosInactividad = 5;
    FrmConfiguracion w(nullptr);
    w.show();
    w.txtInactividad->setFocus();
    QTest::keyClicks(w.txtInactividad, QStringLiteral("ab"));
    EXPECT_EQ(w.txtInactividad->text(), QStringLiteral("5"));
    EXPECT_TRUE(w.blnModificado);

    // Esc from the box (the window previews keys) asks; No keeps it open.
    pregunta(vb::vbNo);
    QTest::keyClick(w.txtInactividad, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    pregunta(vb::vbNo);
    w.close();
    EXPECT_TRUE(w.isVisible());
    pregunta(vb::vbYes);
    // Esc comes from the button this time, so the preview of keys is checked outside the text box
    // too. Yes leaves without storing: the registry value stays empty and the limit stays 5.
    QTest::keyClick(w.cmdAceptar, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(registrado(), QString());
    EXPECT_EQ(glngMinutosInactividad, 5);

    // OK closes without asking.
    FrmConfiguracion otra(nullptr);
    otra.show();
    QTest::keyClicks(otra.txtInactividad, QStringLiteral("x"));
    QTest::mouseClick(otra.cmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(otra.isVisible());
    // Two questions answered No and one answered Yes; the second window added none.
    EXPECT_EQ(shown().size(), 3);
}

TEST_F(ConfiguracionVentana, ClosingDuringTheInactivityShutdownNeverAsks)
{
    FrmConfiguracion w(nullptr);
    w.show();
    QTest::keyClicks(w.txtInactividad, QStringLiteral("3"));
    // A count of -1 is what a finished countdown leaves behind. With it the window closes without
    // the question, although the 3 typed above is a change.
    glngContadorInactividad = -1;
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ConfiguracionVentana, ANonNumericLimitIsRefused)
{
    glngMinutosInactividad = 5;
    FrmConfiguracion w(nullptr);
    w.show();
    // Letters never reach the text, so an emptied box is the way to get a value that is not
    // numeric.
    escribir(w, QString());
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, QStringLiteral("El valor del control de inactividad debe ser numerico"));
        EXPECT_EQ(s.title, QStringLiteral("Error"));
        EXPECT_EQ(s.icon, vb::vbInformation);
        return vb::vbOK;
    });
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(registrado(), QString());
    EXPECT_EQ(glngMinutosInactividad, 5);
    // The space never presses OK.
    QTest::keyClick(w.cmdAceptar, Qt::Key_Space);
    // The box is still empty, so a space that pressed OK would have shown the refusal a second
    // time.
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(ConfiguracionVentana, TheSameLimitWritesAndTouchesNothing)
{
    ControlInactividad* c = principal(5);
    FrmConfiguracion w(c);
    w.show();
    escribir(w, QStringLiteral("5"));
    glngContadorInactividad = 3; // the watch saw the keys; the count is not restarted by OK
    // Called directly because a mouse click could be taken as activity by the watch and change the
    // count of 3.
    w.cmdAceptar_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(registrado(), QString());
    EXPECT_EQ(glngContadorInactividad, 3);
    EXPECT_TRUE(c->TmrInactividad()->isActive());
    EXPECT_TRUE(modCapturar::CapturaActiva());
}

TEST_F(ConfiguracionVentana, ANewLimitIsStoredAndAppliedAtOnce)
{
    // One change of limit: antes is in force before, escrito is typed, despues is the limit
    // afterwards and activo tells whether timer and watch then run. The typed text and the number
    // can differ: 007 is stored as 007 and applied as 7.
    struct Caso {
        const char* nombre;
        qint32 antes;
        const char* escrito;
        qint32 despues;
        bool activo;
    };
    const Caso casos[]{
        {"off", 5, "0", 0, false},
        {"on again", 0, "5", 5, true},
        {"a new limit while running", 5, "10", 10, true},
        {"leading zeros stored as typed", 0, "007", 7, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ControlInactividad* c = principal(caso.antes);
        // Where antes is 0 the watch is off, so there only OK can bring this count back to 0.
        glngContadorInactividad = 2;
        FrmConfiguracion w(c);
        w.show();
        escribir(w, QString::fromUtf8(caso.escrito));
        QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(registrado(), QString::fromUtf8(caso.escrito));
        EXPECT_EQ(glngMinutosInactividad, caso.despues);
        EXPECT_EQ(glngContadorInactividad, 0);
        EXPECT_EQ(c->TmrInactividad()->isActive(), caso.activo);
        EXPECT_EQ(modCapturar::CapturaActiva(), caso.activo);
        EXPECT_TRUE(shown().isEmpty());
        // Stopped and deleted here so that neither timer nor watch runs on into the next case.
        c->desactivar();
        delete c;
    }
}

TEST_F(ConfiguracionVentana, EnterInTheLimitBoxRunsAceptar)
{
    ControlInactividad* c = principal(5);
    FrmConfiguracion w(c);
    w.show();
    w.activateWindow();
    w.txtInactividad->setFocus();
    escribir(w, QStringLiteral("12"));
    QTest::keyClick(w.txtInactividad, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible()) << "Enter runs Aceptar";
    EXPECT_EQ(registrado(), QStringLiteral("12"));
    EXPECT_EQ(glngMinutosInactividad, 12);
    EXPECT_TRUE(shown().isEmpty()) << "stored, so closing asks nothing";
    c->desactivar();
    delete c;
}

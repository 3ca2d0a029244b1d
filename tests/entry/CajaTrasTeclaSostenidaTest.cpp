// A read waits for the clerk's moment in the cheque entry; his next key
// ends it (closing the window, or moving on in it). Under X that key is
// still down as the read's box comes: if the box comes up then, the key's
// repeats reach it and take it before he has seen it. The box he is shown
// either waits for the key to go up or stays up whatever its repeats do.

#include "EntradaFixture.h"

#include "CajaDelPrograma.h"
#include "Coleccion.h"
#include "EntradaX.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"

#include <QDir>
#include <QFile>
#include <QWindow>

#include <memory>

namespace {

const QString kMotivo = QStringLiteral(
    "Se está editando un talón ya existente, no se puede sobreescribir sus datos por medio de la lectora.");

class CajaTrasTeclaSostenida : public EntradaFixture {
protected:
    CajaTrasTeclaSostenida() { m_comoElPrograma = true; }
    /// One key event as X sends it: to the window that has the keyboard.
    static void teclaX(QEvent::Type tipo, Qt::Key tecla, const QString& texto, ulong instante)
    {
        if (QWindow* ventana = EntradaX::ventanaConTeclado())
            EntradaX::teclaA(ventana, tipo, tecla, Qt::NoModifier, texto, false, instante);
    }

    void TearDown() override
    {
        // The recording answer re-arms itself: it goes with the test.
        MsgBox::reset();
        EntradaFixture::TearDown();
        principal.reset();
    }

    /// A read of the first account, with its scans in the image folder.
    Coleccion lectura(const QString& numDoc)
    {
        const Coleccion d = lecturaDeCuenta(numDoc, QStringLiteral("1.250,00"), QStringLiteral("4200"),
                                            QStringLiteral("20/03/2026"));
        for (const char* lado : {"ANV", "REV"}) {
            QFile f(QDir(rutaImagenes).filePath(QString::fromLatin1(lado) + cuentaUno().left(4) + numDoc
                                                + QStringLiteral(".TIF")));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("escaneo");
        }
        return d;
    }
    static QString nombre(const QString& numero)
    {
        return QStringLiteral("El talón número ") + numero
               + QStringLiteral(" de 1.250,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
                                "lectora.");
    }

    /// The stored document open, the focus in `caja` (Cancelar when null);
    /// a first read refused for it, its box answered, and a second read
    /// come in his moment after that box, waiting. Every box is recorded in
    /// `cajas`; one shown while `teclaAbajo` holds gets the repeat of
    /// `tecla` and, when that takes it, goes to `tomadas` too.
    void prepararLecturaEnEspera(QWidget* (*caja)(FrmMantenimientoTalones&), Qt::Key tecla, const QString& texto,
                                 QString* segunda)
    {
        // The main window it opens over takes the keyboard once it goes.
        principal = std::make_unique<QWidget>();
        principal->resize(400, 300);
        principal->show();
        QApplication::processEvents();
        abrir(kOET, kTalonOET);
        ASSERT_NE(lectora(), nullptr);
        if (caja)
            caja(*w)->setFocus();
        entregarPendientes();
        static int numero = 930;
        const QString primera = QStringLiteral("%1").arg(++numero, 7, 10, QLatin1Char('0'));
        *segunda = QStringLiteral("%1").arg(++numero, 7, 10, QLatin1Char('0'));
        cajas.clear();
        tomadas.clear();
        teclaAbajo = false;
        contestar = [this, tecla, texto](const MsgBox::Shown& s) {
            MsgBox::nextAnswer(contestar);
            cajas << s.text;
            if (teclaAbajo && !CajaDelPrograma::sigueTrasRepeticion(s, tecla, texto))
                tomadas << s.text;
            return int(vb::vbOK);
        };
        MsgBox::nextAnswer(contestar);
        lectora()->documento(lectura(primera));
        entregarPendientes();
        ASSERT_EQ(cajas.size(), 1) << "the first read is refused in a box";
        EXPECT_EQ(cajas.at(0), kMotivo + QChar(13) + nombre(primera));
        dejarPasar(300);
        lectora()->documento(lectura(*segunda));
        entregarPendientes();
        ASSERT_EQ(cajas.size(), 1) << "the second read waits for his moment";
        EXPECT_EQ(guardados(primera), 0);
    }
    /// He presses `tecla` and holds it: X repeats it once to the window that
    /// has the keyboard then, and he lets it go.
    void mantener(Qt::Key tecla, const QString& texto)
    {
        teclaAbajo = true;
        teclaX(QEvent::KeyPress, tecla, texto, EntradaX::reloj() += 90);
        QApplication::processEvents();
        entregarPendientes();
        const ulong instante = EntradaX::reloj() += 660;
        teclaX(QEvent::KeyRelease, tecla, texto, instante);
        teclaX(QEvent::KeyPress, tecla, texto, instante);
        QApplication::processEvents();
        teclaX(QEvent::KeyRelease, tecla, texto, EntradaX::reloj() += 40);
        teclaAbajo = false;
        QApplication::processEvents();
        entregarPendientes();
        dejarPasar(Comunica::kMomentoMs);
        entregarPendientes();
    }

    std::unique_ptr<QWidget> principal;
    QStringList cajas;
    QStringList tomadas;
    bool teclaAbajo = false;
    std::function<int(const MsgBox::Shown&)> contestar;
};

} // namespace

// Esc closes the window (nothing changed) as a read waits for his moment.
TEST_F(CajaTrasTeclaSostenida, TheEscThatClosedTheWindowHeldDownNeverTakesTheBoxNamingTheReadThatWaited)
{
    QString segunda;
    prepararLecturaEnEspera(nullptr, Qt::Key_Escape, QStringLiteral("\x1b"), &segunda);
    mantener(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(w->isVisible()) << "his Esc closed the window";
    ASSERT_EQ(cajas.size(), 2) << cajas.join(u'|').toStdString();
    EXPECT_EQ(cajas.at(1), nombre(segunda)) << "the read that waited is named";
    EXPECT_TRUE(tomadas.isEmpty()) << "the repeat of his Esc took the box naming: "
                                   << tomadas.join(u'|').toStdString();
    EXPECT_EQ(guardados(segunda), 0);
}

// His key in a box of the window ends his moment: the read that waited
// comes behind it, refused for the stored document he edits, while the key
// is still down.
TEST_F(CajaTrasTeclaSostenida, AKeyHeldThatEndedHisMomentNeverTakesTheBoxOfTheReadThatWaited)
{
    QString segunda;
    prepararLecturaEnEspera([](FrmMantenimientoTalones& f) -> QWidget* { return f.txtNumImporte; },
                            Qt::Key_Return, QStringLiteral("\r"), &segunda);
    mantener(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(cajas.size(), 2) << cajas.join(u'|').toStdString();
    EXPECT_EQ(cajas.at(1), kMotivo + QChar(13) + nombre(segunda)) << "the read that waited is named";
    EXPECT_TRUE(tomadas.isEmpty()) << "the repeat of his Return took the box naming: "
                                   << tomadas.join(u'|').toStdString();
    EXPECT_EQ(guardados(segunda), 0);
}

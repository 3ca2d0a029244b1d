// A read that arrives as the cheque entry closes, however it closes: the
// window refuses it with a box that names it, its scans go, and nothing of
// it reaches the boxes of the window that goes.

#include "EntradaFixture.h"

#include "Coleccion.h"
#include "LectoraPrueba.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QWindow>

namespace {

class LecturaAlCerrar : public EntradaFixture {
protected:
    /// A read of the first account, with its scans in the image folder.
    Coleccion lectura(const QString& numDoc, const QString& importe = QStringLiteral("1.250,00"),
                      const QString& c = cuentaUno())
    {
        const Coleccion d = lecturaDeCuenta(numDoc, importe, QStringLiteral("4200"), QStringLiteral("20/03/2026"), c);
        for (const char* lado : {"ANV", "REV"})
            escaneo(QString::fromLatin1(lado) + c.left(4) + numDoc + QStringLiteral(".TIF"));
        return d;
    }
    /// A failed read, number `n`, with its scans.
    Coleccion fallida(int n)
    {
        escaneo(QStringLiteral("ERRANV%1.TIF").arg(n));
        escaneo(QStringLiteral("ERRREV%1.TIF").arg(n));
        Coleccion d;
        d.Add(n, QStringLiteral("IDERR"));
        d.Add(QStringLiteral("Documento no leído"), QStringLiteral("DESCERR"));
        return d;
    }
    void escaneo(const QString& nombre)
    {
        QFile f(QDir(rutaImagenes).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("escaneo");
    }
    QStringList ficheros() const { return QDir(rutaImagenes).entryList(QDir::Files, QDir::Name); }

    /// The refusal of a read: it names the read and asks for it again. Its
    /// boxes never held the read, also while the box is up.
    void esperaRechazo(const QString& texto, const QString& numDoc)
    {
        MsgBox::nextAnswer([this, texto, numDoc](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, texto);
            EXPECT_EQ(s.title, QStringLiteral("Mantenimiento de Talones"));
            EXPECT_EQ(s.icon, vb::vbExclamation);
            EXPECT_NE(w->txtNumDoc->text(), numDoc) << "the read reached the boxes";
            EXPECT_NE(w->mstrNumDocImagen, numDoc);
            return vb::vbOK;
        });
    }
    /// A click on `boton` that waits in the window's queue, as the display
    /// server's do until the program reads them.
    static void clicEnCola(QWidget* boton)
    {
        const QPointF centro = QRectF(boton->rect()).center();
        for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(boton, new QMouseEvent(tipo, centro, boton->mapToGlobal(centro), Qt::LeftButton,
                                                               tipo == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                : Qt::NoButton,
                                                               Qt::NoModifier));
    }
    /// A key that waits in the window's queue.
    void teclaEnCola(Qt::Key tecla)
    {
        for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(w->windowHandle(), new QKeyEvent(tipo, tecla, Qt::NoModifier));
    }
};

const QString kAviso = QStringLiteral(
    "El talón número 0000901 de 1.250,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
    "lectora.");
const QString kPregunta = QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?");

TEST_F(LecturaAlCerrar, EveryCloseRefusesTheReadItHasNotTaken)
{
    enum class Llega { Antes, EnLaPregunta, AlPulsarAceptar };
    struct Caso {
        const char* nombre;
        double talon;
        /// Something typed first: the window holds a change.
        bool cambio;
        /// When the read arrives: before the close, while the exit question
        /// is up (answered Yes), or as Aceptar is pressed.
        Llega llega;
        std::function<void()> cerrar;
    };
    const Caso casos[] = {
        {"a click on Cancelar waiting as the read's turn comes", 0, false, Llega::Antes,
         [this] { clicEnCola(w->cmdxCancelar); }},
        {"an Esc waiting as the read's turn comes", 0, false, Llega::Antes, [this] { teclaEnCola(Qt::Key_Escape); }},
        {"the read arrives while the exit question is up, answered Yes", 0, true, Llega::EnLaPregunta,
         [this] { QTest::mouseClick(w->cmdxCancelar, Qt::LeftButton); }},
        {"the read arrives as an edited document is saved with Aceptar", kTalonOET, true, Llega::AlPulsarAceptar,
         [this] { QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton); }},
        {"the run ends for inactivity", 0, true, Llega::Antes,
         [this] {
             glngContadorInactividad = -1;
             w->close();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir(c.talon != 0 ? kOET : kOEN, c.talon);
        ASSERT_NE(lectora(), nullptr);
        if (c.cambio) {
            teclear(w->txtConceptoFactura, QStringLiteral("X"));
            w->dtpFecha->setFocus(); // the stored cheque has no due date yet
            entregarPendientes();
        }
        const Coleccion d = lectura(QStringLiteral("0000901"));
        ASSERT_EQ(ficheros().size(), 2);
        switch (c.llega) {
        case Llega::Antes:
            lectora()->documento(d);
            break;
        case Llega::EnLaPregunta:
            MsgBox::nextAnswer([this, d](const MsgBox::Shown& s) {
                EXPECT_EQ(s.text, kPregunta);
                lectora()->documento(d);
                return vb::vbYes;
            });
            break;
        case Llega::AlPulsarAceptar:
            lectora()->documentoAl(w->CmdxAceptar, QEvent::MouseButtonPress, d);
            break;
        }
        esperaRechazo(kAviso, QStringLiteral("0000901"));
        c.cerrar();
        entregarPendientes();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(shown().isEmpty() ? QString() : shown().last().text, kAviso) << "the clerk is told";
        EXPECT_TRUE(ficheros().isEmpty()) << "the refused read's scans go";
        EXPECT_EQ(guardados(QStringLiteral("0000901")), 0);
        if (c.talon != 0) {
            Recordset rs = gdbDatos->consulta(
                QStringLiteral("SELECT COUNT(*) FROM Multireferencia WHERE IdTalon = 100 AND Concepto = 'PRIMERAX'"));
            EXPECT_EQ(rs.value(0).toLongLong(), 1) << "the edit itself is saved";
        }
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        w.reset();
        glngContadorInactividad = 0;
        MsgBox::reset();
    }
}

TEST_F(LecturaAlCerrar, EveryReadWaitingIsRefusedInOneBoxAFailedReadToo)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    const Coleccion primera = lectura(QStringLiteral("0000901"));
    const Coleccion segunda = lectura(QStringLiteral("0000902"), QString());
    const Coleccion tercera = fallida(6);
    ASSERT_EQ(ficheros().size(), 6);
    esperaRechazo(QStringLiteral("Estos 3 talones leídos por la lectora no se han grabado:\r"
                                 "- el número 0000901 de 1.250,00 euros\r"
                                 "- el número 0000902\r"
                                 "- uno que la lectora no ha podido leer\r"
                                 "Vuelva a pasarlos por la lectora."),
                  QStringLiteral("0000901"));
    lectora()->documento(primera);
    lectora()->documento(segunda);
    lectora()->documento(tercera);
    clicEnCola(w->cmdxCancelar);
    entregarPendientes();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(ficheros().isEmpty());
}

} // namespace

namespace {

// A read the window took but has not stored (its boxes show it, or a failed
// read's scans wait for a document typed by hand) ends as a box that names
// it when the window lets it go: another read replaces it, or the window
// closes, however it closes. Its scans go with it, and nothing of it is
// stored.
TEST_F(LecturaAlCerrar, AReadTakenButNotStoredIsNamedWhenTheWindowLetsItGo)
{
    const QString avisoFallida = QStringLiteral(
        "Un talón que la lectora no ha podido leer no se ha grabado. Vuelva a pasarlo por la lectora.");
    struct Caso {
        const char* nombre;
        double remesa;
        double talon;
        /// The read taken is a failed one.
        bool fallida;
        /// The exit question comes first, answered Yes.
        bool pregunta;
        /// What lets it go: the window stays open only when another read replaced it.
        std::function<void()> soltar;
    };
    const Caso casos[] = {
        {"another document's read replaces it", kOEN, 0, false, false,
         [this] {
             lectora()->documento(lectura(QStringLiteral("0000902")));
             entregarPendientes();
             EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000902")) << "the new read fills the boxes";
         }},
        {"a read comes while a failed read waits for a typed document", kOEN, 0, true, false,
         [this] {
             lectora()->documento(lectura(QStringLiteral("0000902")));
             entregarPendientes();
         }},
        {"Cancelar, the exit question answered Yes", kOEN, 0, false, true,
         [this] { QTest::mouseClick(w->cmdxCancelar, Qt::LeftButton); }},
        {"Cancelar after a failed read", kOEN, 0, true, false,
         [this] { QTest::mouseClick(w->cmdxCancelar, Qt::LeftButton); }},
        {"the run ends for inactivity", kOEN, 0, false, false,
         [this] {
             glngContadorInactividad = -1;
             w->close();
         }},
        {"a failed read while a stored document is edited, then Aceptar", kOET, kTalonOET, true, false,
         [this] {
             teclear(w->txtConceptoFactura, QStringLiteral("X"));
             w->dtpFecha->setFocus(); // the stored cheque has no due date yet
             entregarPendientes();
             QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir(c.remesa, c.talon);
        ASSERT_NE(lectora(), nullptr);
        lectora()->documento(c.fallida ? fallida(6) : lectura(QStringLiteral("0000901")));
        entregarPendientes();
        ASSERT_TRUE(c.fallida ? w->mintIdErr == 6 : w->txtNumDoc->text() == QStringLiteral("0000901"))
            << "the window took the read";
        ASSERT_TRUE(shown().isEmpty());
        const QStringList suyos = ficheros();
        const QString aviso = c.fallida ? avisoFallida : kAviso;
        if (c.pregunta)
            espera(kPregunta, vb::vbYes);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, aviso);
            EXPECT_EQ(s.title, QStringLiteral("Mantenimiento de Talones"));
            EXPECT_EQ(s.icon, vb::vbExclamation);
            return vb::vbOK;
        });
        c.soltar();
        entregarPendientes();
        const auto veces = [&](const QString& texto) {
            return std::count_if(shown().cbegin(), shown().cend(),
                                 [&](const MsgBox::Shown& s) { return s.text == texto; });
        };
        EXPECT_EQ(veces(aviso), 1) << "the clerk is told once";
        for (const QString& f : suyos)
            EXPECT_FALSE(ficheros().contains(f)) << f.toStdString() << " was left behind";
        EXPECT_EQ(guardados(QStringLiteral("0000901")), 0);
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        // The read that took its place ends as the window closes.
        MsgBox::reset();
        if (w->isVisible()) {
            MsgBox::nextAnswer(vb::vbOK);
            glngContadorInactividad = -1;
            w->close();
        }
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        EXPECT_TRUE(ficheros().isEmpty());
        w.reset();
        glngContadorInactividad = 0;
        MsgBox::reset();
    }
}

TEST_F(LecturaAlCerrar, TheSameDocumentReadAgainIsOneReadAndItsSaveStoresIt)
{
    // Above the threshold, as the remittance asks.
    abrir(kOEN);
    lectora()->documento(lectura(QStringLiteral("0000901"), QStringLiteral("40.000,00")));
    entregarPendientes();
    lectora()->documento(lectura(QStringLiteral("0000901"), QStringLiteral("40.000,00")));
    entregarPendientes();
    EXPECT_TRUE(shown().isEmpty()) << "nothing was let go";
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(guardados(QStringLiteral("0000901")), 1);
    EXPECT_TRUE(ficheros().isEmpty());
    w.reset();
    EXPECT_TRUE(shown().isEmpty()) << "a stored read is never refused";
}

} // namespace

namespace {

// The database fails as a read is checked, before the window took it: the
// clerk sees the failure, and the read is refused by name with its scans,
// as a read never taken is; nothing of it reaches the boxes.
TEST_F(LecturaAlCerrar, AReadWhoseCheckFailsIsRefusedByNameWithItsScans)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    // The duplicate test cannot read the company's name.
    gdbDatos->ejecutar(QStringLiteral("ALTER TABLE Ordenantes RENAME TO OrdenantesAparte"));
    const QString aviso = QStringLiteral(
        "El talón número 0000901 de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
        "lectora.");
    bool fallo = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        fallo = s.text != aviso;
        return vb::vbOK;
    });
    esperaRechazo(aviso, QStringLiteral("0000901"));
    lectora()->documento(lectura(QStringLiteral("0000901"), QStringLiteral("40.000,00")));
    entregarPendientes();
    gdbDatos->ejecutar(QStringLiteral("ALTER TABLE OrdenantesAparte RENAME TO Ordenantes"));
    EXPECT_TRUE(fallo) << "the failure is shown first";
    EXPECT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().last().text, aviso) << "the read is named";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    EXPECT_TRUE(ficheros().isEmpty()) << "its scans go";
    EXPECT_EQ(w->txtNumDoc->text(), QString());
    // Nothing of it is left to the close.
    QTest::mouseClick(w->cmdxCancelar, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(shown().size(), 2);
    EXPECT_EQ(guardados(QStringLiteral("0000901")), 0);
}

} // namespace

namespace {

// He types a document by hand: a read that comes meanwhile neither replaces
// it nor mixes with it. It waits in the reader until he saves his document
// (then it fills the boxes) or abandons it (then it is refused by name, its
// scans with it).
TEST_F(LecturaAlCerrar, AReadWaitsWhileHeTypesADocumentByHand)
{
    const QString c = cuentaUno();
    const auto enCajas = [this] {
        return w->txtEntidad->text() + w->txtOficina->text() + w->txtDC->text() + w->txtNumCuenta->text();
    };
    for (const bool graba : {true, false}) {
        SCOPED_TRACE(graba ? "he saves his document" : "he abandons it");
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        teclear(w->txtEntidad, c.mid(0, 4));
        teclear(w->txtOficina, c.mid(4, 4));
        teclear(w->txtDC, c.mid(8, 2));
        // Half the number typed, the focus still in it.
        teclear(w->txtNumCuenta, c.mid(10, 5));
        lectora()->documento(lectura(QStringLiteral("0000901")));
        entregarPendientes();
        EXPECT_EQ(enCajas(), c.left(15)) << "his account as he typed it";
        EXPECT_EQ(w->txtNumDoc->text(), QString()) << "nothing of the read mixes with his document";
        EXPECT_EQ(w->txtNumImporte->text(), QString());
        EXPECT_EQ(foco(), w->txtNumCuenta) << "he stays where he types";
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_EQ(ficheros().size(), 2) << "the read waits with its scans";
        if (graba) {
            QTest::keyClicks(w->txtNumCuenta, c.mid(15));
            entregarPendientes();
            teclear(w->txtNumImporte, QStringLiteral("40000"));
            EXPECT_EQ(w->txtNumDoc->text(), QString()) << "still his document";
            teclear(w->txtNumDoc, QStringLiteral("0000888"));
            teclear(w->txtChkDocumento, Globals::strDigitoControlDocumento(QStringLiteral("42000000888")));
            teclear(w->cboCodDoc, QStringLiteral("4200"));
            teclear(w->txtChkCodDoc, Globals::strDigitoControlEntidad(QStringLiteral("4200")));
            EXPECT_EQ(enCajas(), c);
            EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000888"));
            QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
            entregarPendientes();
            EXPECT_EQ(guardados(QStringLiteral("0000888")), 1) << "his document is stored as he typed it";
            EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000901")) << "then the read that waited fills the boxes";
            EXPECT_EQ(ficheros().size(), 2);
            EXPECT_TRUE(shown().isEmpty());
        }
        // Closed, the read now in the boxes (or the one still waiting) is
        // refused by name.
        espera(kPregunta, vb::vbYes);
        espera(kAviso, vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
        QTest::mouseClick(w->cmdxCancelar, Qt::LeftButton);
        entregarPendientes();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(ficheros().isEmpty()) << "the refused read's scans go";
        EXPECT_EQ(guardados(QStringLiteral("0000901")), 0);
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        w.reset();
        MsgBox::reset();
    }
}

} // namespace

namespace {

// Every read the window refuses, whatever the reason, is named: the box
// gives the reason, then which read it was with the request to pass it
// again; its scans go and nothing of it reaches the boxes.
TEST_F(LecturaAlCerrar, EveryRefusalGivesItsReasonAndNamesTheRead)
{
    const struct {
        const char* caso;
        double remesa, talon;
        QString numDoc;
        QString cuenta;
        QString motivo; // how the box begins
    } casos[] = {
        {"a stored document is being edited", kOET, kTalonOET, QStringLiteral("0000901"), cuentaUno(),
         QStringLiteral("Se está editando un talón ya existente, no se puede sobreescribir sus datos por medio de la "
                        "lectora.")},
        {"another bank in an own-bank remittance", kZVT, 0, QStringLiteral("0000901"), cuentaUno(),
         QStringLiteral("El talón que se quiere procesar no pertenece a Zelvarone.")},
        {"the own bank in another banks' remittance", kOET, 0, QStringLiteral("0000901"), cuentaZV1(),
         QStringLiteral("El talón que se quiere procesar pertenece a Zelvarone.")},
        {"a document stored already", kOET, 0, QStringLiteral("0000123"), cuentaUno(),
         QStringLiteral("El Número de Documento 0000123 ya existe para la Cuenta ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(c.remesa, c.talon);
        ASSERT_NE(lectora(), nullptr);
        const QString antes = w->txtNumDoc->text();
        const QString nombre = QStringLiteral("El talón número %1 de 1.250,00 euros leído por la lectora no se ha "
                                              "grabado. Vuelva a pasarlo por la lectora.")
                                   .arg(c.numDoc);
        lectora()->documento(lectura(c.numDoc, QStringLiteral("1.250,00"), c.cuenta));
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.startsWith(c.motivo)) << s.text.toStdString();
            EXPECT_TRUE(s.text.endsWith(QChar(13) + nombre)) << s.text.toStdString();
            EXPECT_EQ(s.title, QStringLiteral("Mantenimiento de Talones"));
            return vb::vbOK;
        });
        entregarPendientes();
        EXPECT_EQ(shown().size(), 1);
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        EXPECT_TRUE(ficheros().isEmpty()) << "its scans go";
        EXPECT_EQ(w->txtNumDoc->text(), antes) << "nothing of it reaches the boxes";
        // Nothing of it is left to the close.
        glngContadorInactividad = -1;
        w->close();
        EXPECT_EQ(shown().size(), 1);
        w.reset();
        glngContadorInactividad = 0;
        MsgBox::reset();
    }
}

} // namespace

namespace {

// A window destroyed without closing refuses by name, as any close does,
// the read its boxes show, a failed read whose scans wait, the box of a
// read still to be shown and every read its reader holds (those it lets go
// together in one box).
TEST_F(LecturaAlCerrar, AWindowDestroyedWithoutClosingRefusesWhatItTookByName)
{
    const QString avisoFallida = QStringLiteral(
        "Un talón que la lectora no ha podido leer no se ha grabado. Vuelva a pasarlo por la lectora.");
    const struct {
        const char* caso;
        std::function<void()> leer;
        QStringList avisos;
    } casos[] = {
        {"a read its boxes show",
         [this] {
             lectora()->documento(lectura(QStringLiteral("0000901")));
             entregarPendientes();
         },
         {kAviso}},
        {"a failed read whose scans wait",
         [this] {
             lectora()->documento(fallida(7));
             entregarPendientes();
         },
         {avisoFallida}},
        {"a read replaced, its box not shown yet, and one waiting in the reader",
         [this] {
             lectora()->documento(lectura(QStringLiteral("0000901")));
             entregarPendientes();
             lectora()->documento(lectura(QStringLiteral("0000902")));
             lectora()->entregarTodo();
             lectora()->documento(lectura(QStringLiteral("0000903")));
         },
         {kAviso, QStringLiteral("Estos 2 talones leídos por la lectora no se han grabado:\r"
                                 "- el número 0000902 de 1.250,00 euros\r"
                                 "- el número 0000903 de 1.250,00 euros\r"
                                 "Vuelva a pasarlos por la lectora.")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        c.leer();
        ASSERT_TRUE(shown().isEmpty());
        ASSERT_FALSE(ficheros().isEmpty());
        for (const QString& aviso : c.avisos)
            espera(aviso, vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
        w.reset();
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "each read is named";
        EXPECT_TRUE(ficheros().isEmpty()) << "their scans go";
        EXPECT_EQ(guardados(QStringLiteral("0000901")), 0);
        MsgBox::reset();
    }
}

} // namespace

namespace {

// The amount in words reads the same whether the document was read or is
// a stored one reopened, with the capitals of "céntimos".
TEST_F(LecturaAlCerrar, TheAmountInWordsIsTheSameForAReadAndAStoredDocument)
{
    const QString letra = QStringLiteral("MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA CÉNTIMOS");
    abrir(kOET, kTalonOET);
    EXPECT_EQ(w->lblLetImporte->text(), letra) << "a stored document reopened";
    cerrarVentana();
    abrir(kOEN);
    lectora()->documento(lectura(QStringLiteral("0000901"), QStringLiteral("1.234,50")));
    entregarPendientes();
    EXPECT_EQ(w->lblLetImporte->text(), letra) << "a read";
}

} // namespace

namespace {

// A read whose number or entity comes padded with blanks is one read: its
// boxes, its scans' names and its refusal all take the values trimmed, as
// every capture window reads a delivery.
TEST_F(LecturaAlCerrar, APaddedReadIsReadTrimmedEverywhere)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    Coleccion d = lectura(QStringLiteral("0000901"));
    for (const char* campo : {"Entidad", "NumDoc"}) {
        const QString clave = QString::fromLatin1(campo);
        const QString valor = QLatin1Char(' ') + d.text(clave) + QLatin1Char(' ');
        d.Remove(clave);
        d.Add(valor, clave);
    }
    lectora()->documento(d);
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000901"));
    EXPECT_EQ(w->txtEntidad->text(), cuentaUno().left(4));
    EXPECT_TRUE(w->CmdVerDoc->isEnabled()) << "its scans are found";
    // Another read takes its place: the padded read is named, its scans go.
    espera(kAviso, vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    lectora()->documento(lectura(QStringLiteral("0000902")));
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000902"));
    EXPECT_EQ(ficheros().size(), 2) << "only the new read's scans are left";
}

} // namespace

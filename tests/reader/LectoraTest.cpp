#include "Comunica.h"
#include "Configuracion.h"
#include "Failure.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "Ocupacion.h"
#include "Reloj.h"
#include "VariablesGlobales.h"

#include "EntradaX.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// A reader whose events the test raises.
class LectoraDePrueba : public Comunica {
public:
    using Comunica::Comunica;
    void Leer() override { ++lecturas; }
    void Configurar() override {}
    bool blnLectoraActiva() override { return true; }
    void datos(const QString& numDoc)
    {
        entregarDatos(Coleccion{{QStringLiteral("NumDoc"), numDoc}});
    }
    using Comunica::entregarActiva;
    using Comunica::entregarError;
    int lecturas = 0;
};

QString pluginSimulador()
{
    return buildPath(QStringLiteral("bin/Lectoras/Simulador/Ravolect.so"));
}

} // namespace

class Lectora : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        Tools::fijarCarpetaPrograma(dir.path());
    }
    void TearDown() override
    {
        Tools::fijarCarpetaPrograma(QString());
        Globals::fijarFabricaLectora({});
        ZviTest::TearDown();
    }
    void modelo(const QString& nombre, const QStringList& ficheros)
    {
        for (const QString& f : ficheros)
            dir.write(QStringLiteral("Lectoras/") + nombre + u'/' + f, "x");
    }
    void modeloSimulador(const QString& nombre, const QString& archivo = QStringLiteral("Ravolect.so"))
    {
        dir.write(QStringLiteral("Lectoras/") + nombre + QStringLiteral("/Config.ini"),
                  "[LectoraUSB]\r\nDirectorioImg=\r\n");
        ASSERT_TRUE(QFile::copy(pluginSimulador(), dir.file(QStringLiteral("Lectoras/") + nombre + u'/' + archivo)))
            << "build the lectora_simulador target first";
    }
    static long numeroAlCrear(const QString& nombre)
    {
        try {
            delete Globals::CrearLectora(nombre, nullptr);
        } catch (const Failure& f) {
            return f.number();
        }
        return 0;
    }
    TempFolder dir;
};

TEST_F(Lectora, DiscoveryNeedsPluginAndConfigInAnyCase)
{
    EXPECT_FALSE(Globals::blnHayLectoras()); // no "Lectoras" folder at all
    QDir().mkpath(dir.file(QStringLiteral("Lectoras")));
    EXPECT_FALSE(Globals::blnHayLectoras());

    modelo(QStringLiteral("SoloConfig"), {QStringLiteral("Config.ini")});
    modelo(QStringLiteral("SoloPlugin"), {QStringLiteral("Ravolect.so")});
    EXPECT_FALSE(Globals::blnHayLectoras());
    EXPECT_TRUE(Globals::blnExisteConfigLectora(QStringLiteral("SoloConfig")));
    EXPECT_FALSE(Globals::blnExisteConfigLectora(QStringLiteral("SoloPlugin")));
    EXPECT_FALSE(Globals::blnExisteConfigLectora(QStringLiteral("NoExiste")));

    modelo(QStringLiteral("Mayusculas"), {QStringLiteral("CONFIG.INI"), QStringLiteral("RAVOLECT.SO")});
    EXPECT_TRUE(Globals::blnHayLectoras());
    EXPECT_TRUE(Globals::blnExisteConfigLectora(QStringLiteral("Mayusculas")));
    EXPECT_EQ(Globals::ModelosLectora(), QStringList{QStringLiteral("Mayusculas")});
    EXPECT_TRUE(Globals::strConfigLectora(QStringLiteral("Mayusculas")).endsWith(QStringLiteral("/CONFIG.INI")));
}

TEST_F(Lectora, ModelNamesMustBeOnePlainComponent)
{
    // A Config.ini one level above "Lectoras" must not be reachable.
    dir.write(QStringLiteral("x/Config.ini"), "x");
    dir.write(QStringLiteral("x/Ravolect.so"), "x");
    modelo(QStringLiteral("Bueno"), {QStringLiteral("Config.ini")});
    for (const QString& nombre : {QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("."), QString(),
                                  QStringLiteral("Bueno/../../x"), QStringLiteral("a\\b"), QStringLiteral("/tmp")}) {
        EXPECT_FALSE(Globals::blnExisteConfigLectora(nombre)) << nombre.toStdString();
        EXPECT_FALSE(Globals::blnRegistrarLectora(nombre)) << nombre.toStdString();
        EXPECT_EQ(numeroAlCrear(nombre), ErrNum::CannotCreateObject) << nombre.toStdString();
    }
}

TEST_F(Lectora, MissingOrBrokenModelIsNoReader)
{
    modelo(QStringLiteral("Roto"), {QStringLiteral("Config.ini"), QStringLiteral("Ravolect.so")});
    modelo(QStringLiteral("SinPlugin"), {QStringLiteral("Config.ini")});
    const struct {
        const char* caso;
        QString modelo;
    } rows[] = {
        {"not installed", QStringLiteral("NoExiste")},
        {"folder without plugin", QStringLiteral("SinPlugin")},
        {"plugin that is not a library", QStringLiteral("Roto")},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(Globals::blnRegistrarLectora(row.modelo)) << row.caso;
        EXPECT_EQ(numeroAlCrear(row.modelo), ErrNum::CannotCreateObject) << row.caso;
    }
    gstrLectora.clear();
    try {
        Globals::CrearLectora(nullptr);
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::CannotCreateObject);
        EXPECT_EQ(f.source(), QStringLiteral("Ravolect.Comunica"));
    }
}

TEST_F(Lectora, RealSimulatorPluginLoadsAndRegisters)
{
    modeloSimulador(QStringLiteral("Simulador"));
    modeloSimulador(QStringLiteral("OtraCaja"), QStringLiteral("ravolect.SO"));
    EXPECT_EQ(Globals::ModelosLectora(), (QStringList{QStringLiteral("OtraCaja"), QStringLiteral("Simulador")}));
    EXPECT_TRUE(Globals::blnRegistrarLectora(QStringLiteral("Simulador")));
    EXPECT_TRUE(Globals::blnRegistrarLectora(QStringLiteral("OtraCaja")));

    gstrLectora = QStringLiteral("Simulador");
    QObject dueño;
    Comunica* lectora = Globals::CrearLectora(&dueño);
    ASSERT_NE(lectora, nullptr);
    EXPECT_EQ(lectora->parent(), &dueño);
    EXPECT_TRUE(lectora->blnLectoraActiva());
}

TEST_F(Lectora, FactorySeamReplacesThePlugins)
{
    QString pedido;
    Globals::fijarFabricaLectora([&](const QString& m, QObject* parent) -> Comunica* {
        pedido = m;
        return m == QLatin1String("Falsa") ? new LectoraDePrueba(parent) : nullptr;
    });
    std::unique_ptr<Comunica> c(Globals::CrearLectora(QStringLiteral("Falsa"), nullptr));
    EXPECT_NE(dynamic_cast<LectoraDePrueba*>(c.get()), nullptr);
    EXPECT_EQ(pedido, QStringLiteral("Falsa"));
    EXPECT_EQ(numeroAlCrear(QStringLiteral("Otra")), ErrNum::CannotCreateObject);
}

// Lets the queued deliveries run; no waiting on time.
void entregarTodo(const Comunica& lectora)
{
    for (int i = 0; i < 100 && lectora.pendientes() > 0; ++i)
        QCoreApplication::processEvents();
}

// The user gives nothing after a box closed: his moment passes on the clock.
void pasaElMomento(Comunica& lectora)
{
    Reloj::avanzar(Comunica::kMomentoMs);
    lectora.reintentar();
}

// An event raised while a handler runs (e.g. inside a message box's loop)
// waits until that handler has returned.
TEST_F(Lectora, EventsAreDeliveredOneAtATime)
{
    LectoraDePrueba lectora;
    QStringList orden;
    QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora, [&](const Coleccion& dato) {
        const QString n = dato.text(QStringLiteral("NumDoc"));
        orden << QStringLiteral("inicio ") + n;
        if (n == QLatin1String("1")) {
            lectora.datos(QStringLiteral("2"));
            lectora.entregarError(7, QStringLiteral("atasco"));
            QCoreApplication::processEvents();
        }
        orden << QStringLiteral("fin ") + n;
    });
    QObject::connect(&lectora, &Comunica::LectoraError, &lectora,
                     [&](qint32 e, const QString& d) { orden << QStringLiteral("error %1 %2").arg(e).arg(d); });
    QObject::connect(&lectora, &Comunica::LectoraActiva, &lectora,
                     [&](bool on) { orden << QStringLiteral("activa %1").arg(on); });
    lectora.datos(QStringLiteral("1"));
    lectora.entregarActiva(false);
    EXPECT_TRUE(orden.isEmpty()) << "delivered through a queued call, never inside the model's own call";
    entregarTodo(lectora);
    // In the order raised: "activa" was raised before the handler of 1 ran.
    EXPECT_EQ(orden, (QStringList{QStringLiteral("inicio 1"), QStringLiteral("fin 1"), QStringLiteral("activa 0"),
                                  QStringLiteral("inicio 2"), QStringLiteral("fin 2"),
                                  QStringLiteral("error 7 atasco")}));
}

TEST_F(Lectora, AFailingDeliveryIsShownAndTheNextOneStillArrives)
{
    LectoraDePrueba lectora;
    QStringList recibidos;
    QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora, [&](const Coleccion& dato) {
        recibidos << dato.text(QStringLiteral("NumDoc"));
        if (recibidos.size() == 1)
            throw Failure(3022, QStringLiteral("CTalonesDB.InsertTalon"), QStringLiteral("Clave duplicada"));
    });
    MsgBox::nextAnswer(vb::vbOK);
    lectora.datos(QStringLiteral("1"));
    lectora.datos(QStringLiteral("2"));
    entregarTodo(lectora);
    pasaElMomento(lectora);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, QStringLiteral("Clave duplicada"));
    EXPECT_EQ(shown().first().title, QStringLiteral("Talvenor"));
    EXPECT_EQ(shown().first().buttons, QList<int>{vb::vbOK});
}

// What holds a delivery back, and that it arrives, in order, once released.
TEST_F(Lectora, DeliveriesWaitForOpenBoxesWindowsAndTransactions)
{
    QObject ventanaDeLaLectora;
    QObject otraVentana;
    const struct {
        const char* caso;
        std::function<void()> abrir;
        std::function<void()> cerrar;
        bool espera;
    } rows[] = {
        {"message box", [] { Ocupacion::entrarDialogo(); }, [] { Ocupacion::salirDialogo(); }, true},
        {"another modal window", [&] { Ocupacion::entrarDialogo(&otraVentana); },
         [&] { Ocupacion::salirDialogo(&otraVentana); }, true},
        {"write transaction", [] { Ocupacion::entrarTransaccion(); }, [] { Ocupacion::salirTransaccion(); }, true},
        {"the reader's own window opened modally", [&] { Ocupacion::entrarDialogo(&ventanaDeLaLectora); },
         [&] { Ocupacion::salirDialogo(&ventanaDeLaLectora); }, false},
        {"a box over the reader's own window",
         [&] {
             Ocupacion::entrarDialogo(&ventanaDeLaLectora);
             Ocupacion::entrarDialogo();
         },
         [&] {
             Ocupacion::salirDialogo();
             Ocupacion::salirDialogo(&ventanaDeLaLectora);
         },
         true},
    };
    for (const auto& row : rows) {
        auto* lectora = new LectoraDePrueba(&ventanaDeLaLectora);
        QStringList recibidos;
        QObject::connect(lectora, &Comunica::LectoraDatos, lectora,
                         [&](const Coleccion& d) { recibidos << d.text(QStringLiteral("NumDoc")); });
        row.abrir();
        lectora->datos(QStringLiteral("1"));
        lectora->datos(QStringLiteral("2"));
        entregarTodo(*lectora);
        if (row.espera) {
            EXPECT_TRUE(recibidos.isEmpty()) << row.caso;
            EXPECT_EQ(lectora->pendientes(), 2) << row.caso;
        }
        row.cerrar();
        pasaElMomento(*lectora);
        entregarTodo(*lectora);
        EXPECT_EQ(recibidos, (QStringList{QStringLiteral("1"), QStringLiteral("2")})) << row.caso;
        delete lectora;
    }
}

TEST_F(Lectora, ADeliveryRaisedWhileABoxIsOpenArrivesAfterIt)
{
    LectoraDePrueba lectora;
    QStringList orden;
    QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora,
                     [&](const Coleccion& d) { orden << QStringLiteral("documento ") + d.text(QStringLiteral("NumDoc")); });
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        lectora.datos(QStringLiteral("7"));
        entregarTodo(lectora);
        orden << QStringLiteral("caja abierta");
        return vb::vbOK;
    });
    MsgBox::Show(QStringLiteral("Documento grabado"));
    orden << QStringLiteral("caja cerrada");
    pasaElMomento(lectora);
    entregarTodo(lectora);
    EXPECT_EQ(orden, (QStringList{QStringLiteral("caja abierta"), QStringLiteral("caja cerrada"),
                                  QStringLiteral("documento 7")}));
}

// Once a box closes the user has a moment of his own: what he does next (an
// Esc, a click on Cancelar) never lands on the box of a read that came
// meanwhile. The read waits for his next key, click or wheel and comes right
// after it, or for the moment to pass; a move of the pointer, a key the
// program sends, or the key that answered the box do not end it, and a
// click he began is his until he lets the button go.
TEST_F(Lectora, AfterABoxClosesTheNextReadWaitsForTheUsersNextKeyOrClickOrForHisMomentToPass)
{
    class Ventana : public QWidget {
    public:
        QStringList* orden = nullptr;

    protected:
        void keyPressEvent(QKeyEvent* e) override { *orden << QStringLiteral("tecla ") + e->text(); }
        void mouseReleaseEvent(QMouseEvent*) override { *orden << QStringLiteral("clic"); }
    };
    const struct {
        const char* caso;
        std::function<void(QWidget& v, Comunica& lectora)> hace;
        QStringList orden; // what the window handled, the read among it
    } rows[] = {
        {"his next key", [](QWidget& v, Comunica&) { QTest::keyClick(&v, Qt::Key_A); },
         {QStringLiteral("tecla a"), QStringLiteral("documento 1")}},
        {"his click, the read waiting while he holds the button",
         [](QWidget& v, Comunica& lectora) {
             QTest::mousePress(&v, Qt::LeftButton);
             entregarTodo(lectora);
             pasaElMomento(lectora);
             entregarTodo(lectora);
             EXPECT_EQ(lectora.pendientes(), 1) << "delivered under the button he holds";
             QTest::mouseRelease(&v, Qt::LeftButton);
         },
         {QStringLiteral("clic"), QStringLiteral("documento 1")}},
        {"nothing but a move of the pointer, then his moment passes",
         [](QWidget& v, Comunica& lectora) {
             QTest::mouseMove(&v, QPoint(5, 5));
             entregarTodo(lectora);
             EXPECT_EQ(lectora.pendientes(), 1) << "a move asks for nothing";
             pasaElMomento(lectora);
         },
         {QStringLiteral("documento 1")}},
        {"a key the program sends",
         [](QWidget& v, Comunica& lectora) {
             QKeyEvent tecla(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
             QCoreApplication::sendEvent(&v, &tecla);
             entregarTodo(lectora);
             EXPECT_EQ(lectora.pendientes(), 1) << "only the user's own keys end his moment";
             pasaElMomento(lectora);
         },
         {QStringLiteral("tecla b"), QStringLiteral("documento 1")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caso);
        QStringList orden;
        Ventana v;
        v.orden = &orden;
        v.resize(100, 50);
        v.show();
        LectoraDePrueba lectora;
        QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora,
                         [&](const Coleccion& d) { orden << QStringLiteral("documento ") + d.text(QStringLiteral("NumDoc")); });
        // The key that answers the box comes before its close: it is not his next one.
        Ocupacion::entrarDialogo();
        lectora.datos(QStringLiteral("1"));
        QTest::keyClick(&v, Qt::Key_Return);
        orden.clear();
        Ocupacion::salirDialogo();
        entregarTodo(lectora);
        ASSERT_EQ(lectora.pendientes(), 1) << "the read came in the moment after the box";
        row.hace(v, lectora);
        entregarTodo(lectora);
        EXPECT_EQ(orden, row.orden);
        EXPECT_EQ(lectora.pendientes(), 0);
    }
}

TEST_F(Lectora, EventsFromAnotherThreadArriveOnTheComponentsThread)
{
    LectoraDePrueba lectora;
    QThread* recibido = nullptr;
    QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora,
                     [&](const Coleccion&) { recibido = QThread::currentThread(); });
    std::unique_ptr<QThread> hilo(QThread::create([&] { lectora.datos(QStringLiteral("9")); }));
    hilo->start();
    hilo->wait();
    EXPECT_EQ(recibido, nullptr);
    for (int i = 0; i < 100 && !recibido; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(recibido, QThread::currentThread());
}

// A window that lets its reader go (to hand the reader over to a window it
// opens, or as it closes) refuses every read the reader still holds: none is
// delivered to it and none goes with the component untold.
TEST_F(Lectora, ReleasingAReaderRefusesEveryReadItStillHolds)
{
    const struct {
        const char* caso;
        /// The handler of the first delivery releases the reader itself.
        bool liberaDentro;
        QStringList recibidos;
        QStringList rechazados;
    } rows[] = {
        {"reads raised while a box was open", false, {}, {QStringLiteral("1"), QStringLiteral("2"),
                                                          QStringLiteral("3")}},
        {"the first one's handler lets the reader go", true, {QStringLiteral("1")},
         {QStringLiteral("2"), QStringLiteral("3")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caso);
        QObject ventana;
        auto* lectora = new LectoraDePrueba(&ventana);
        QPointer<Comunica> puntero(lectora);
        QStringList recibidos;
        QStringList rechazados;
        const Comunica::Rechazo rechazar = [&](const Coleccion& d) {
            rechazados << d.text(QStringLiteral("NumDoc"));
            EXPECT_TRUE(puntero.isNull()) << "the window holds no reader while it refuses";
            EXPECT_TRUE(ventana.findChildren<Comunica*>().isEmpty()) << "the reader reads on behind the refusal";
        };
        QObject::connect(lectora, &Comunica::LectoraDatos, &ventana, [&](const Coleccion& d) {
            recibidos << d.text(QStringLiteral("NumDoc"));
            if (row.liberaDentro)
                Comunica::liberar(puntero, rechazar);
        });
        QObject::connect(lectora, &Comunica::LectoraError, &ventana, [&](qint32, const QString&) {
            ADD_FAILURE() << "an error delivered to a window that let its reader go";
        });
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            lectora->datos(QStringLiteral("1"));
            lectora->entregarError(7, QStringLiteral("atasco"));
            lectora->datos(QStringLiteral("2"));
            return vb::vbOK;
        });
        MsgBox::Show(QStringLiteral("La Cuenta no es correcta"));
        // The third read comes from the model's own thread and is not queued yet.
        std::unique_ptr<QThread> hilo(QThread::create([&] { lectora->datos(QStringLiteral("3")); }));
        hilo->start();
        hilo->wait();
        ASSERT_TRUE(recibidos.isEmpty()) << "nothing is delivered before the window lets events through";
        if (row.liberaDentro) {
            pasaElMomento(*lectora);
            lectora->entregarTodo();
        }
        else
            Comunica::liberar(puntero, rechazar);
        EXPECT_TRUE(puntero.isNull());
        EXPECT_TRUE(ventana.findChildren<Comunica*>().isEmpty()) << "the component is gone";
        EXPECT_EQ(recibidos, row.recibidos);
        EXPECT_EQ(rechazados, row.rechazados) << "each read refused once, in the order read";
    }
    QPointer<Comunica> ninguna;
    Comunica::liberar(ninguna, [](const Coleccion&) { ADD_FAILURE() << "no reader, no read"; });
    EXPECT_TRUE(ninguna.isNull());
}

// A click or a key that closes the window, given before a read's turn came,
// is handled by the event loop before the read, never inside its delivery:
// the window that closes refuses the read instead of taking it.
TEST_F(Lectora, AReadWhoseWindowClosesBeforeItsTurnIsRefused)
{
    QObject ventana;
    auto* lectora = new LectoraDePrueba(&ventana);
    QPointer<Comunica> puntero(lectora);
    QStringList orden;
    QObject::connect(lectora, &Comunica::LectoraDatos, &ventana,
                     [&](const Coleccion& d) { orden << QStringLiteral("documento ") + d.text(QStringLiteral("NumDoc")); });
    struct Cierre : QObject {
        std::function<void()> cerrar;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            cerrar();
            return true;
        }
    } clic;
    clic.cerrar = [&] {
        orden << QStringLiteral("cierre");
        Comunica::liberar(puntero, [&](const Coleccion& d) {
            orden << QStringLiteral("rechazo ") + d.text(QStringLiteral("NumDoc"));
        });
    };
    lectora->datos(QStringLiteral("4"));
    QCoreApplication::postEvent(&clic, new QEvent(QEvent::User));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(puntero.isNull());
    EXPECT_EQ(orden, (QStringList{QStringLiteral("cierre"), QStringLiteral("rechazo 4")}));
}

// Input that was waiting when an event's turn came (keys the user typed as
// the reader delivered) is handled first: a box the event shows must not
// take it.
TEST_F(Lectora, InputWaitingWhenAnEventsTurnComesIsHandledFirst)
{
    LectoraDePrueba lectora;
    QStringList orden;
    QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora,
                     [&](const Coleccion& d) { orden << QStringLiteral("documento ") + d.text(QStringLiteral("NumDoc")); });
    struct Tecla : QObject {
        QStringList* orden;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            *orden << QStringLiteral("tecla");
            return true;
        }
    } tecla;
    tecla.orden = &orden;
    lectora.datos(QStringLiteral("3"));
    QCoreApplication::postEvent(&tecla, new QEvent(QEvent::User));
    entregarTodo(lectora);
    QCoreApplication::processEvents();
    EXPECT_EQ(orden, (QStringList{QStringLiteral("tecla"), QStringLiteral("documento 3")}));
}

// A window that stores each read as it comes takes what its reader held as
// it lets it go, unless a box is up over it; either way the component goes
// first, so that a read raised under the box of one it takes never comes.
TEST_F(Lectora, AWindowThatTakesWhatItsReaderHeldTakesItOnlyWhenFreeAndAfterTheComponentWent)
{
    const struct {
        const char* caso;
        bool cajaAbierta;
        QStringList tomados;
        QStringList rechazados;
    } casos[] = {
        {"the window is free", false, {QStringLiteral("1"), QStringLiteral("2")}, {}},
        {"a box is up over it", true, {}, {QStringLiteral("1"), QStringLiteral("2")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QObject ventana;
        auto* lectora = new LectoraDePrueba(&ventana);
        QPointer<Comunica> puntero(lectora);
        QPointer<LectoraDePrueba> componente(lectora);
        QStringList tomados;
        QStringList rechazados;
        QObject::connect(lectora, &Comunica::LectoraDatos, &ventana,
                         [&](const Coleccion&) { ADD_FAILURE() << "a read delivered after the reader went"; });
        lectora->datos(QStringLiteral("1"));
        lectora->datos(QStringLiteral("2"));
        const auto soltar = [&] {
            Comunica::liberar(
                puntero, [&](const Coleccion& d) { rechazados << d.text(QStringLiteral("NumDoc")); },
                [&](const Coleccion& d) {
                    EXPECT_TRUE(componente.isNull()) << "the reader reads on while the window takes";
                    tomados << d.text(QStringLiteral("NumDoc"));
                });
        };
        if (c.cajaAbierta) {
            MsgBox::nextAnswer([&](const MsgBox::Shown&) {
                soltar();
                return vb::vbOK;
            });
            MsgBox::Show(QStringLiteral("La Cuenta no es correcta"));
        } else {
            soltar();
        }
        EXPECT_TRUE(puntero.isNull());
        EXPECT_EQ(tomados, c.tomados);
        EXPECT_EQ(rechazados, c.rechazados);
    }
}

// Delivering what waits delivers what waited when it was asked, in order:
// a read raised by a handler meanwhile keeps its own turn.
TEST_F(Lectora, DeliveringWhatWaitsLeavesAReadRaisedMeanwhileForItsOwnTurn)
{
    LectoraDePrueba lectora;
    QStringList recibidos;
    QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora, [&](const Coleccion& d) {
        const QString n = d.text(QStringLiteral("NumDoc"));
        recibidos << n;
        if (n.toInt() < 10)
            lectora.datos(QString::number(n.toInt() + 10));
    });
    lectora.datos(QStringLiteral("1"));
    lectora.datos(QStringLiteral("2"));
    lectora.entregarTodo();
    EXPECT_EQ(recibidos, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(lectora.pendientes(), 2);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("11"),
                                      QStringLiteral("12")}));
}

namespace {

// A window of the user's with the focus, taking keys as the display server
// sends them.
class VentanaConFoco : public QWidget {
public:
    VentanaConFoco()
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(100, 50);
        show();
        activateWindow();
        setFocus();
        QCoreApplication::processEvents();
    }
    QStringList teclas;

protected:
    void keyPressEvent(QKeyEvent* e) override { teclas << e->text(); }
};

/// Keeps in `recibidos` the document number of each read `lectora` delivers.
void anotarNumeros(Comunica& lectora, QStringList& recibidos)
{
    QObject::connect(&lectora, &Comunica::LectoraDatos, &lectora,
                     [&recibidos](const Coleccion& d) { recibidos << d.text(QStringLiteral("NumDoc")); });
}

// A box answered with Return, closed before the key's release.
void respondeConReturn(Comunica* lectora)
{
    Ocupacion::entrarDialogo();
    if (lectora)
        static_cast<LectoraDePrueba*>(lectora)->datos(QStringLiteral("1"));
    EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                    EntradaX::reloj() += 100);
    Ocupacion::salirDialogo();
}

} // namespace

// The key that answered a box, held: neither its repeats (marked as such or
// not, X sending each as a release and a press of one time stamp) nor its
// release end the user's moment; his next key does.
TEST_F(Lectora, TheRepeatsOfTheKeyThatAnsweredABoxEndNoMomentOfHis)
{
    VentanaConFoco v;
    ASSERT_EQ(QApplication::focusWidget(), &v);
    LectoraDePrueba lectora;
    QStringList recibidos;
    anotarNumeros(lectora, recibidos);
    respondeConReturn(&lectora);
    entregarTodo(lectora);
    ulong& instante = EntradaX::reloj();
    instante += 660;
    for (int i = 1; i <= 6; ++i, instante += 40) {
        const bool marcada = i % 3 == 0;
        EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), marcada, instante);
        EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), marcada, instante);
        entregarTodo(lectora);
        ASSERT_TRUE(recibidos.isEmpty()) << "delivered at repeat " << i;
    }
    EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false, instante + 7);
    entregarTodo(lectora);
    EXPECT_TRUE(recibidos.isEmpty()) << "delivered at the key's release";
    EntradaX::pulsar(Qt::Key_Escape);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, QStringList{QStringLiteral("1")}) << "his next key ends his moment";
}

// A modifier pressed alone after a box (whichever the keyboard has: AltGr,
// the Windows key, a lock) is no key of his: his moment goes on until his
// next key.
TEST_F(Lectora, AModifierPressedAloneAfterABoxEndsNoMomentOfHis)
{
    const struct {
        const char* nombre;
        Qt::Key tecla;
    } modificadores[] = {
        {"Shift", Qt::Key_Shift},           {"Control", Qt::Key_Control},     {"Alt", Qt::Key_Alt},
        {"AltGr", Qt::Key_AltGr},           {"Meta", Qt::Key_Meta},           {"left Super", Qt::Key_Super_L},
        {"right Super", Qt::Key_Super_R},   {"Hyper", Qt::Key_Hyper_L},      {"Mode switch", Qt::Key_Mode_switch},
        {"Caps Lock", Qt::Key_CapsLock},    {"Num Lock", Qt::Key_NumLock},
    };
    for (const auto& m : modificadores) {
        SCOPED_TRACE(m.nombre);
        VentanaConFoco v;
        ASSERT_EQ(QApplication::focusWidget(), &v);
        LectoraDePrueba lectora;
        QStringList recibidos;
        anotarNumeros(lectora, recibidos);
        respondeConReturn(&lectora);
        EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                        EntradaX::reloj() += 90);
        entregarTodo(lectora);
        EntradaX::tecla(QEvent::KeyPress, m.tecla, Qt::NoModifier, QString(), false, EntradaX::reloj() += 300);
        EntradaX::tecla(QEvent::KeyRelease, m.tecla, Qt::NoModifier, QString(), false, EntradaX::reloj() += 90);
        entregarTodo(lectora);
        EXPECT_TRUE(recibidos.isEmpty()) << "delivered at a modifier pressed alone";
        EntradaX::pulsar(Qt::Key_Escape);
        entregarTodo(lectora);
        EXPECT_EQ(recibidos, QStringList{QStringLiteral("1")}) << "his next key ends his moment";
        pasaElMomento(lectora);
    }
}

// The key that answered a box pressed again the moment its release came (a
// keyboard wedge, or a press and its release sent together): the press has
// the release's time stamp, as a held key's repeat has, but comes long
// before any repeat could. It is his next key, and ends his moment.
TEST_F(Lectora, TheKeyThatAnsweredABoxPressedAgainAtOnceIsHisNextKey)
{
    VentanaConFoco v;
    LectoraDePrueba lectora;
    QStringList recibidos;
    anotarNumeros(lectora, recibidos);
    respondeConReturn(&lectora);
    entregarTodo(lectora);
    ASSERT_TRUE(recibidos.isEmpty());
    ulong& instante = EntradaX::reloj();
    EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false, instante += 2);
    EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false, instante);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, QStringList{QStringLiteral("1")}) << "his press was taken for a repeat";
    EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false, instante += 2);
}

// The moment after a box is the user's, not one reader's: a reader made
// just after the box closed (a window opened as another closed on his
// answer) holds its first read for it too.
TEST_F(Lectora, AReaderMadeJustAfterABoxClosedKeepsTheUsersMoment)
{
    VentanaConFoco v;
    // The window closing on his answer had a reader of its own.
    auto anterior = std::make_unique<LectoraDePrueba>();
    respondeConReturn(nullptr);
    anterior.reset();
    EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                    EntradaX::reloj() += 80);
    LectoraDePrueba lectora;
    QStringList recibidos;
    anotarNumeros(lectora, recibidos);
    lectora.datos(QStringLiteral("1"));
    entregarTodo(lectora);
    EXPECT_TRUE(recibidos.isEmpty()) << "delivered in the moment after the box";
    pasaElMomento(lectora);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, QStringList{QStringLiteral("1")});
}

// In a window that holds reads back, reads that waited come one at a time:
// the next after the user's moment, his next key or click, or the moment
// passing, so that he can store each before the next replaces it.
TEST_F(Lectora, ReadsThatWaitedComeOneAtATimeEachAfterTheUsersMoment)
{
    VentanaConFoco v;
    LectoraDePrueba lectora;
    QStringList recibidos;
    anotarNumeros(lectora, recibidos);
    bool retenidas = true;
    lectora.fijarEspera([&](const Coleccion&) { return retenidas; });
    for (const char* n : {"1", "2", "3"})
        lectora.datos(QString::fromLatin1(n));
    QList<int> avisos; // what the window is told waits
    QObject::connect(&lectora, &Comunica::LecturasEnEspera, &lectora, [&](int n) { avisos << n; });
    entregarTodo(lectora);
    ASSERT_TRUE(recibidos.isEmpty());
    EXPECT_EQ(lectora.lecturasEnEspera(), 3) << "reads never wait unseen";
    retenidas = false;
    lectora.reintentar();
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, QStringList{QStringLiteral("1")}) << "the first of the reads that waited, alone";
    EXPECT_EQ(lectora.lecturasEnEspera(), 2);
    EntradaX::pulsar(Qt::Key_Return);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, (QStringList{QStringLiteral("1"), QStringLiteral("2")})) << "after his key";
    pasaElMomento(lectora);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}))
        << "after his moment passed";
    EXPECT_EQ(lectora.lecturasEnEspera(), 0);
    EXPECT_EQ(avisos, (QList<int>{3, 2, 1, 0}));
}

// A read that merely waits for its queued turn is no read held back: the
// window is told nothing, and reads fed faster than their turns come back
// to back.
TEST_F(Lectora, ReadsQueuedOnlyForTheirTurnAreNotToldAsWaiting)
{
    LectoraDePrueba lectora;
    QStringList recibidos;
    anotarNumeros(lectora, recibidos);
    QList<int> avisos;
    QObject::connect(&lectora, &Comunica::LecturasEnEspera, &lectora, [&](int n) { avisos << n; });
    lectora.datos(QStringLiteral("1"));
    lectora.datos(QStringLiteral("2"));
    EXPECT_EQ(lectora.lecturasEnEspera(), 0);
    entregarTodo(lectora);
    EXPECT_EQ(recibidos, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(avisos.isEmpty());
}

// What waits for the user's moment (a refusal told as a window lets its
// reader go on his answer) runs once it is over: right after his next key,
// which reaches his window first, or once the moment has passed; never while
// a box is up. A box closing while something waits gives him his moment
// even when no reader is left to hold one.
TEST_F(Lectora, WhatWaitsForTheUsersMomentRunsAfterHisNextKeyOrOnceItPasses)
{
    const struct {
        const char* caso;
        bool conLectora; // a reader still serves a window as the box closes
        bool tecla;      // his next key ends the moment; else it passes
    } casos[] = {
        {"his key, a reader left", true, true},
        {"the moment passes, a reader left", true, false},
        {"his key, no reader left", false, true},
        {"the moment passes, no reader left", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        VentanaConFoco v;
        std::unique_ptr<LectoraDePrueba> lectora;
        if (c.conLectora)
            lectora = std::make_unique<LectoraDePrueba>();
        QObject contexto;
        QStringList hecho;
        Ocupacion::entrarDialogo();
        Comunica::trasMomento(&contexto, [&] { hecho << QStringLiteral("tras %1 teclas").arg(v.teclas.size()); });
        QCoreApplication::processEvents();
        EXPECT_TRUE(hecho.isEmpty()) << "run while a box is up";
        EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                        EntradaX::reloj() += 100);
        Ocupacion::salirDialogo();
        EXPECT_TRUE(Comunica::enSuRespuesta()) << "what his answer does runs still";
        EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                        EntradaX::reloj() += 80);
        QCoreApplication::processEvents();
        EXPECT_FALSE(Comunica::enSuRespuesta());
        EXPECT_TRUE(hecho.isEmpty()) << "run inside his answer to the box";
        if (c.tecla) {
            EntradaX::pulsar(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        } else {
            Reloj::avanzar(Comunica::kMomentoMs);
            Comunica::revisarMomento();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(hecho, QStringList{QStringLiteral("tras %1 teclas").arg(c.tecla ? 2 : 1)})
            << "once, after his key reached his window";
    }
    // What waited for a window that is gone runs not.
    Ocupacion::entrarDialogo();
    bool corrio = false;
    {
        QObject contexto;
        Comunica::trasMomento(&contexto, [&] { corrio = true; });
        Ocupacion::salirDialogo();
    }
    Reloj::avanzar(Comunica::kMomentoMs);
    Comunica::revisarMomento();
    QCoreApplication::processEvents();
    EXPECT_FALSE(corrio);
}

#include "Comunica.h"
#include "Configuracion.h"
#include "Failure.h"
#include "Lectora.h"
#include "VariablesGlobales.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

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
        }
        orden << QStringLiteral("fin ") + n;
    });
    QObject::connect(&lectora, &Comunica::LectoraError, &lectora,
                     [&](qint32 e, const QString& d) { orden << QStringLiteral("error %1 %2").arg(e).arg(d); });
    QObject::connect(&lectora, &Comunica::LectoraActiva, &lectora,
                     [&](bool on) { orden << QStringLiteral("activa %1").arg(on); });
    lectora.datos(QStringLiteral("1"));
    lectora.entregarActiva(false);
    EXPECT_EQ(orden, (QStringList{QStringLiteral("inicio 1"), QStringLiteral("fin 1"), QStringLiteral("inicio 2"),
                                  QStringLiteral("fin 2"), QStringLiteral("error 7 atasco"),
                                  QStringLiteral("activa 0")}));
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

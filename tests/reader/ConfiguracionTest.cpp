/*
 * Runs Tools::blnLeerConfiguracion and its helper functions against real files in a temporary
 * folder and checks the return value, the global settings and the message boxes. An Instalacion
 * keeps the INI keys and registry values in two maps; a test edits the maps, and leer() writes
 * both to disk before it calls the reader. Edits therefore count only when made before leer(), and
 * the answers to expected message boxes must be queued before it too. The settings, the message
 * list, the exit handler and the program folder outlive a single reading, so the fixture and the
 * loops reset them between runs.
 */
#include "Configuracion.h"
#include "SalidaPrograma.h"

#include "ClassRegistry.h"
#include "Lectora.h"
#include "CodePage.h"
#include "RegistroTemporal.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include <functional>
#include <memory>
#include <optional>

namespace {

/// What the fatal setting does in place of ending the test program.
struct FinPedido {};

const QString kCRLF = QStringLiteral("\r\n");

// These texts are compared whole with what was shown, so line breaks and spaces are part of the
// expectation.
const QString kSinIni = QStringLiteral("Fichero INI no encontrado en la ruta del registro.\r\nConsulte con el administrador.");
const QString kSinUmbral = QStringLiteral(
    "Debe introducir un importe en el fichero INI para determinar si una remesa es truncable o no.");
const QString kSinBBDD = QStringLiteral("Debe introducir la ruta de la Base de Datos en el fichero INI.");
const QString kBBDDNoEncontrada = QStringLiteral("Base de Datos no encontrada en la ruta indicada en el fichero INI.");
// The break inside this text and the next one is a lone CR, while the INI and backup messages use
// CR LF.
const QString kSinRutaImagenes = QStringLiteral(
    "No se ha encontrado en el fichero INI de configuración de la aplicación la referencia\r"
    "al directorio de volcado de imágenes (Clave 'Ruta Imagenes').");
const QString kRutaImagenesNoExiste = QStringLiteral(
    "El directorio de volcado de imágenes no existe, por lo que no se\r"
    "podrán visualizar las imágenes contenidas en la Base de Datos.");
// The blanks before the line breaks and at the very end belong to the text.
const QString kAvisoCopia = QStringLiteral(
    "Se recomienda realizar una copia de la base de datos. \r\n\r\n"
    "Eliminar documentos de ingresos para liberar espacio. \r\n\r\n"
    "Evitando así, posibles desbordamientos y mejorar el rendimiento del sistema. ");

/// A complete installation in a folder of its own: program folder, INI file,
/// registry, database file and image folder.
struct Instalacion {
    // Leaves the folders and the database file on disk, but not the INI file or the registry:
    // those exist only after escribir(), so a test can still change the maps first.
    explicit Instalacion(const QString& base)
        : programa(base + QStringLiteral("/programa"))
        , datos(base + QStringLiteral("/datos"))
        , imagenes(base + QStringLiteral("/imagenes"))
        , ini(base + QStringLiteral("/config/ZVIngresos.ini"))
        , registroRuta(base + QStringLiteral("/registro.ini"))
    {
        for (const QString& d : {programa, datos, imagenes, base + QStringLiteral("/config")})
            QDir().mkpath(d);
        // Four bytes are enough for a successful reading, and they keep the file far below the 100
        // MB limit set in BBDDOverflow.
        crear(datos + QStringLiteral("/ZVI.mcr"), "base");
        // QMap sorts its keys, so the INI lines come out in key order and not in the order listed
        // here.
        claves = {
            {QStringLiteral("Importe remesa truncable"), QStringLiteral("30000")},
            {QStringLiteral("Fichero Exportacion"), base + QStringLiteral("/export/")},
            {QStringLiteral("Historico"), base + QStringLiteral("/historico/")},
            {QStringLiteral("BBDD"), datos + QStringLiteral("/ZVI.mcr")},
            {QStringLiteral("URL"), QStringLiteral("https://banco.example/")},
            {QStringLiteral("Copia BBDD"), datos + QStringLiteral("/copia.mcr")},
            {QStringLiteral("Fichero Filtro Caracteres"), base + QStringLiteral("/filtro.txt")},
            {QStringLiteral("Fichero Cuentas validas"), base + QStringLiteral("/cuentas.txt")},
            {QStringLiteral("Fichero Tipos Documento validos"), base + QStringLiteral("/tipos.txt")},
            {QStringLiteral("CRC"), QStringLiteral("0a1b2c3d")},
            {QStringLiteral("Importe Validacion"), QStringLiteral("3000")},
            {QStringLiteral("URL Envio"), QStringLiteral("https://banco.example/envio?a=1")},
            {QStringLiteral("Ruta Imagenes"), imagenes},
            {QStringLiteral("Generico Error"), QStringLiteral("S")},
            {QStringLiteral("BBDDOverflow"), QStringLiteral("100")},
        };
        // There is no Lectora value by default, so the image folder has to come from the INI key
        // Ruta Imagenes unless a test adds one.
        registro = {
            {QStringLiteral("PathINI"), ini},
            {QStringLiteral("Usuario"), QStringLiteral("PEPE")},
            {QStringLiteral("Empresa"), QStringLiteral("TALLERES ÑANDÚ")},
            {QStringLiteral("InactivityTimer"), QStringLiteral("12")},
        };
    }

    // Creates the parent folder when needed and replaces an existing file. A failed open or short
    // write throws, so a test stops there and does not go on with a half-built installation.
    static void crear(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write test file");
    }

    /// Writes the INI file and the registry as they stand.
    void escribir() const
    {
        QByteArray text = "[Datos ZVIngresos]\r\n";
        // Text goes to disk in Windows-1252, one byte per character: the euro sign in "3000€" is
        // written as the single byte 0x80.
        for (auto it = claves.cbegin(); it != claves.cend(); ++it)
            text += CodePage::aWindows1252(it.key() + QLatin1Char('=') + it.value()) + "\r\n";
        crear(ini, text);
        // Values are only added below, so without this removal one that a test took out of the map
        // would survive from an earlier call. The last step of SecretsAndAdministratorSettings
        // depends on PathINI really disappearing.
        QFile::remove(registroRuta);
        ClassRegistry reg;
        for (auto it = registro.cbegin(); it != registro.cend(); ++it)
            reg.CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), it.key(), it.value());
    }

    QString programa, datos, imagenes, ini, registroRuta;
    // Changes to either map reach the disk at the next escribir(), which leer() calls itself.
    QMap<QString, QString> claves;
    QMap<QString, QString> registro;
};

// Holds one installation at a time together with the temporary registry that belongs to it; usar()
// replaces both as a pair.
class ConfiguracionTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        usar(folder.path());
    }
    // The exit handler and the program folder are set through static functions and would carry
    // over into the next test. Clearing them here also covers tests that stop at a failed
    // assertion.
    void TearDown() override
    {
        Tools::fijarFinPrograma(nullptr);
        Tools::fijarCarpetaPrograma(QString());
        registro.reset();
        ZviTest::TearDown();
    }

    /// Starts over with a fresh installation under `base`.
    void usar(const QString& base)
    {
        inst = std::make_unique<Instalacion>(base);
        // The old registry must be gone before the new one is built. With the assignment alone,
        // the new object would be constructed first and the old one destroyed after it, undoing
        // things in the wrong order.
        registro.reset();
        registro = std::make_unique<RegistroTemporal>(inst->registroRuta);
        Tools::fijarCarpetaPrograma(inst->programa);
    }

    // Rewrites the INI file and the registry on every call, so an INI file written by hand would
    // be lost. Tests that need one call the Tools functions directly.
    bool leer()
    {
        inst->escribir();
        return Tools::blnLeerConfiguracion(usuario, empresa, &Globals::blnCarpetaImagenesLectora);
    }

    static QStringList textos()
    {
        QStringList out;
        for (const MsgBox::Shown& s : shown())
            out.append(s.text);
        return out;
    }

    // Declared first and so destroyed last, after the objects whose files lie inside it.
    TempFolder folder;
    std::unique_ptr<Instalacion> inst;
    std::unique_ptr<RegistroTemporal> registro;
    QString usuario;
    QString empresa;
};

TEST_F(ConfiguracionTest, GoodInstallationFillsTheRunSettings)
{
    // Stops the test on failure, since the checks below mean nothing when the reading was refused.
    ASSERT_TRUE(leer());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(usuario, QStringLiteral("PEPE"));
    EXPECT_EQ(empresa, QStringLiteral("TALLERES ÑANDÚ"));
    EXPECT_EQ(glngMinutosInactividad, 12);
    EXPECT_EQ(glngImporteTruncable, 30000);
    // The same amount is kept twice: as a number and as text with a dot between thousands.
    EXPECT_EQ(gstrImporteTruncable, QStringLiteral("30.000"));
    EXPECT_EQ(gstrRutaBD, inst->datos + QStringLiteral("/ZVI.mcr"));
    EXPECT_EQ(gstrDirExportacion, inst->claves.value(QStringLiteral("Fichero Exportacion")));
    EXPECT_EQ(gstrDirHistorico, inst->claves.value(QStringLiteral("Historico")));
    EXPECT_EQ(gstrURL, QStringLiteral("https://banco.example/"));
    EXPECT_EQ(gstrRutaCopiaBD, inst->datos + QStringLiteral("/copia.mcr"));
    EXPECT_EQ(gstrFicheroFiltro, inst->claves.value(QStringLiteral("Fichero Filtro Caracteres")));
    EXPECT_EQ(gstrFicheroCuentasValidas, inst->claves.value(QStringLiteral("Fichero Cuentas validas")));
    EXPECT_EQ(gstrFicheroTiposDoc, inst->claves.value(QStringLiteral("Fichero Tipos Documento validos")));
    EXPECT_EQ(gstrCRCEmpresa, QStringLiteral("0a1b2c3d"));
    EXPECT_EQ(gstrImporteValidacion, QStringLiteral("3000"));
    EXPECT_EQ(gstrURLEnvio, QStringLiteral("https://banco.example/envio?a=1"));
    EXPECT_EQ(gstrRutaImagenes, inst->imagenes);
    EXPECT_EQ(gstrGenericoError, QStringLiteral("S"));
    // This path is built from the program folder; no INI key supplies it.
    EXPECT_EQ(gstrFicheroEmpresa, inst->programa + QStringLiteral("/eZelvarone_Empresa.INI"));
    // The INI file has no "clave bbdd" key here, so the built-in default is expected.
    EXPECT_EQ(gstrPasswordBD, QStringLiteral("lomu47vis85"));
}

TEST_F(ConfiguracionTest, EachRefusalAndMessage)
{
    using Prep = std::function<void(Instalacion&)>;
    // One row of the table: how to alter a good installation, the expected result and the exact
    // messages in order. The length of mensajes also decides how many answers are queued.
    struct Caso {
        const char* nombre;
        Prep preparar;
        bool resultado;
        QStringList mensajes;
    };
    // Keeps only the pointer k, which is fine for the string literals passed here because they
    // live as long as the program.
    const auto clave = [](const char* k, const QString& v) {
        return [k, v](Instalacion& i) { i.claves[QString::fromUtf8(k)] = v; };
    };
    const auto sinClave = [](const char* k) { return [k](Instalacion& i) { i.claves.remove(QString::fromUtf8(k)); }; };
    // Registers a reader and writes its CONFIG.INI under the program folder. The blanks around the
    // folder name must be trimmed for the row that expects success to pass.
    const auto lectora = [](const QString& directorio) {
        return [directorio](Instalacion& i) {
            i.registro[QStringLiteral("Lectora")] = QStringLiteral("simulador");
            Instalacion::crear(i.programa + QStringLiteral("/Lectoras/simulador/CONFIG.INI"),
                               "[LectoraUSB]\r\nDirectorioImg= " + directorio.toUtf8() + " \r\n");
        };
    };
    // Some rows differ only slightly. The threshold 3000000000 exceeds the 32-bit maximum of
    // 2147483647 and is refused without a message, whereas "treinta mil" brings one. A path ending
    // in .mdb is accepted when the .mcr file exists, but .MDB is not, so the suffix is matched by
    // case. A limit of "100 MB" stays quiet for the small database, while "mucho" brings the
    // advice.
    const QList<Caso> casos{
        {"todo en orden", [](Instalacion&) {}, true, {}},
        {"sin PathINI", [](Instalacion& i) { i.registro.remove(QStringLiteral("PathINI")); }, false, {kSinIni}},
        {"PathINI nombra una carpeta", [](Instalacion& i) { i.registro[QStringLiteral("PathINI")] = i.datos; }, false,
         {kSinIni}},
        {"PathINI nombra un fichero que no existe",
         [](Instalacion& i) { i.registro[QStringLiteral("PathINI")] = i.datos + QStringLiteral("/no.ini"); }, false,
         {kSinIni}},
        {"sin umbral", sinClave("Importe remesa truncable"), false, {kSinUmbral}},
        {"umbral no numérico", clave("Importe remesa truncable", QStringLiteral("treinta mil")), false, {kSinUmbral}},
        {"umbral que no cabe en 32 bits", clave("Importe remesa truncable", QStringLiteral("3000000000")), false, {}},
        {"sin BBDD", sinClave("BBDD"), false, {kSinBBDD}},
        {"BBDD en blanco", clave("BBDD", QStringLiteral("   ")), false, {kSinBBDD}},
        {"BBDD y semilla ausentes", [](Instalacion& i) { QFile::remove(i.datos + QStringLiteral("/ZVI.mcr")); }, false,
         {kBBDDNoEncontrada}},
        {"solo la semilla",
         [](Instalacion& i) {
             // With the database gone, a file named inicio.mcr in the same folder is enough for
             // success; the row before this one has neither file and is refused.
             QFile::remove(i.datos + QStringLiteral("/ZVI.mcr"));
             Instalacion::crear(i.datos + QStringLiteral("/inicio.mcr"), "semilla");
         },
         true, {}},
        {"ruta .mdb con su forma .mcr", [](Instalacion& i) { i.claves[QStringLiteral("BBDD")] = i.datos + QStringLiteral("/ZVI.mdb"); },
         true, {}},
        {"ruta .MDB no cambia de forma",
         [](Instalacion& i) { i.claves[QStringLiteral("BBDD")] = i.datos + QStringLiteral("/ZVI.MDB"); }, false,
         {kBBDDNoEncontrada}},
        {"sin Ruta Imagenes", sinClave("Ruta Imagenes"), false, {kSinRutaImagenes}},
        {"Ruta Imagenes que no existe",
         [](Instalacion& i) { i.claves[QStringLiteral("Ruta Imagenes")] = i.imagenes + QStringLiteral("/no"); }, false,
         {kRutaImagenesNoExiste}},
        {"la lectora da la carpeta de imágenes",
         [lectora](Instalacion& i) {
             lectora(i.datos)(i);
             // Removing the INI key leaves the reader's folder as the only possible source, so
             // success proves that it was used.
             i.claves.remove(QStringLiteral("Ruta Imagenes"));
         },
         true, {}},
        {"la carpeta de la lectora no existe",
         [lectora](Instalacion& i) {
             // The expected message is the one for a missing INI key, not the one for a folder
             // that does not exist: an unusable reader folder counts as no folder at all.
             lectora(i.datos + QStringLiteral("/no"))(i);
             i.claves.remove(QStringLiteral("Ruta Imagenes"));
         },
         false, {kSinRutaImagenes}},
        {"la lectora sale de su carpeta",
         [](Instalacion& i) {
             // Seen from the Lectoras folder, this name leads to programa/fuera. The file placed
             // there names an existing folder, which must still not be taken.
             i.registro[QStringLiteral("Lectora")] = QStringLiteral("../fuera");
             Instalacion::crear(i.programa + QStringLiteral("/fuera/Config.INI"),
                                "[LectoraUSB]\r\nDirectorioImg=" + i.datos.toUtf8() + "\r\n");
             i.claves.remove(QStringLiteral("Ruta Imagenes"));
         },
         false, {kSinRutaImagenes}},
        {"InactivityTimer no numérico",
         [](Instalacion& i) { i.registro[QStringLiteral("InactivityTimer")] = QStringLiteral("doce"); }, false, {}},
        {"sin imágenes y aviso de tamaño, en ese orden",
         [](Instalacion& i) {
             // Two problems at once: the bad image folder decides the result, yet the size check
             // still runs and its message comes second.
             i.claves[QStringLiteral("Ruta Imagenes")] = i.imagenes + QStringLiteral("/no");
             // Without a limit, even the four-byte database brings the advice.
             i.claves.remove(QStringLiteral("BBDDOverflow"));
         },
         false, {kRutaImagenesNoExiste, kAvisoCopia}},
        {"BBDDOverflow vacío avisa siempre", sinClave("BBDDOverflow"), true, {kAvisoCopia}},
        {"BBDDOverflow no numérico avisa siempre", clave("BBDDOverflow", QStringLiteral("mucho")), true, {kAvisoCopia}},
        {"BBDDOverflow con unidades", clave("BBDDOverflow", QStringLiteral("100 MB")), true, {}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // Each case gets its own folder, caso1, caso2 and so on, so files made by one row cannot
        // affect the next. This has to come before preparar, which edits the new installation.
        usar(folder.file(QStringLiteral("caso%1").arg(++n)));
        MsgBox::reset();
        // One answer is queued for each expected message.
        for (qsizetype i = 0; i < c.mensajes.size(); ++i)
            MsgBox::nextAnswer(vb::vbOK);
        // Settings filled by the previous case would otherwise still be present during this one.
        Globals::ReiniciarVariablesGlobales();
        c.preparar(*inst);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure; the row name
        // tells which one failed.
        EXPECT_EQ(leer(), c.resultado) << c.nombre;
        EXPECT_EQ(textos(), c.mensajes) << c.nombre;
        for (const MsgBox::Shown& s : shown()) {
            EXPECT_EQ(s.style, vb::vbOKOnly | vb::vbExclamation) << c.nombre;
            EXPECT_EQ(s.title, QStringLiteral("Talvenor")) << c.nombre;
        }
    }
}

TEST_F(ConfiguracionTest, MissingImageFolderStillReadsTheRemainingKeys)
{
    // The refusal does not cut the reading short: the settings checked below are still filled
    // although the result is false.
    inst->claves.remove(QStringLiteral("Ruta Imagenes"));
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(leer());
    EXPECT_EQ(gstrGenericoError, QStringLiteral("S"));
    EXPECT_EQ(gstrURLEnvio, QStringLiteral("https://banco.example/envio?a=1"));
}

TEST_F(ConfiguracionTest, BackupAdviceFromTheSizeLimitOn)
{
    inst->claves[QStringLiteral("BBDDOverflow")] = QStringLiteral("100");
    // escribir() does not touch the database file, so the sizes set here are still in place when
    // leer() runs.
    QFile db(inst->datos + QStringLiteral("/ZVI.mcr"));
    // The limit is 100 * 1024 * 1024 = 104857600 bytes. This size is 1024 bytes less and stays
    // quiet; the exact limit further down already brings the advice.
    ASSERT_TRUE(db.resize(qint64(100) * 1024 * 1024 - 1024));
    EXPECT_TRUE(leer());
    EXPECT_TRUE(shown().isEmpty());

    ASSERT_TRUE(db.resize(qint64(100) * 1024 * 1024));
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_TRUE(leer());
    EXPECT_EQ(textos(), QStringList{kAvisoCopia});
}

// The run is not ended here: main receives the request and shuts down.
TEST_F(ConfiguracionTest, NonNumericImporteValidacionEndsTheProgram)
{
    // Covers an empty value, words, and digits followed by a currency sign; none of them counts as
    // numeric.
    for (const QString& value : {QString(), QStringLiteral("tres mil"), QStringLiteral("3000€")}) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        // Empties gstrURLEnvio, so the last check of the loop can tell that this reading did not
        // fill it. The INI file does hold a value for it.
        Globals::ReiniciarVariablesGlobales();
        inst->claves[QStringLiteral("Importe Validacion")] = value;
        try {
            // No exit handler is installed, so the request to end arrives as a SalidaPrograma
            // exception and leer() does not return.
            leer();
            ADD_FAILURE() << "no exit request for " << value.toStdString();
        } catch (const SalidaPrograma& s) {
            EXPECT_EQ(s.codigo(), 1);
        }
        // Must stop on failure, because first() needs a list that is not empty.
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().first().text,
                  QStringLiteral("El Valor del Importe Validacion debe existir y ser Numerico\r\n"
                                 "Consulte con el administrador del sistema.\r\n\r\n"
                                 "La aplicación se cerrará en estos momentos."));
        EXPECT_EQ(shown().first().title, QStringLiteral("Leer datos Ini"));
        EXPECT_EQ(shown().first().style, vb::vbCritical);
        // Nothing after it was read.
        EXPECT_EQ(gstrURLEnvio, QString());
    }
}

TEST_F(ConfiguracionTest, AnExitHandlerRunsFirstAndMayRaiseInstead)
{
    // The handler leaves by its own exception, so SalidaPrograma is never raised; EXPECT_THROW
    // would reject that other type.
    Tools::fijarFinPrograma([] { throw FinPedido{}; });
    inst->claves[QStringLiteral("Importe Validacion")] = QStringLiteral("x");
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_THROW(leer(), FinPedido);
    Tools::fijarFinPrograma(nullptr);
}

TEST_F(ConfiguracionTest, ImporteValidacionIsCheckedOnlyUnderItsOwnName)
{
    inst->escribir();
    // Key lookup ignores case, so the upper-case request finds the first line and returns "abc".
    // The numeric check depends on the exact spelling of the requested name, which is why no
    // message appears.
    Instalacion::crear(inst->ini, "[Datos ZVIngresos]\r\nimporte validacion=abc\r\nImporte Validacion = 1.500,50 \r\n");
    EXPECT_EQ(Tools::strLeerIni(inst->ini, Tools::strSeccionIni(), QStringLiteral("IMPORTE VALIDACION")), QStringLiteral("abc"));
    EXPECT_TRUE(shown().isEmpty());
    // Leaves a single matching line, so the exact name now reads a value that passes the check. It
    // comes back without the surrounding blanks but with its separators unchanged.
    Instalacion::crear(inst->ini, "[Datos ZVIngresos]\r\nImporte Validacion = 1.500,50 \r\n");
    EXPECT_EQ(Tools::strLeerIni(inst->ini, Tools::strSeccionIni(), QStringLiteral("Importe Validacion")),
              QStringLiteral("1.500,50"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ConfiguracionTest, ThresholdIsRoundedAndFormatted)
{
    // Number and text round halves differently. For "2500,5" the number goes to the even
    // neighbour, 2500, while the text goes up to 2.501; for "2501,5" both give 2502. In "1.500"
    // the dot separates thousands and is not a decimal point.
    const QList<std::tuple<QString, qint32, QString>> rows{
        {QStringLiteral("30000"), 30000, QStringLiteral("30.000")},
        {QStringLiteral("1.500"), 1500, QStringLiteral("1.500")},
        {QStringLiteral("2500,5"), 2500, QStringLiteral("2.501")},
        {QStringLiteral("2501,5"), 2502, QStringLiteral("2.502")},
        {QStringLiteral("999"), 999, QStringLiteral("999")},
    };
    for (const auto& [text, value, shownText] : rows) {
        inst->claves[QStringLiteral("Importe remesa truncable")] = text;
        ASSERT_TRUE(leer()) << text.toStdString();
        EXPECT_EQ(glngImporteTruncable, value) << text.toStdString();
        EXPECT_EQ(gstrImporteTruncable, shownText) << text.toStdString();
    }
}

TEST_F(ConfiguracionTest, BlankInactivityTimerMeansOff)
{
    inst->registro[QStringLiteral("InactivityTimer")] = QStringLiteral("   ");
    // A value other than zero beforehand shows that the reading really sets 0. Blank text is
    // accepted, unlike the word "doce" in the table above, which is refused.
    glngMinutosInactividad = 5;
    ASSERT_TRUE(leer());
    EXPECT_EQ(glngMinutosInactividad, 0);
}

TEST_F(ConfiguracionTest, SecretsAndAdministratorSettings)
{
    // None of the three keys is in the INI file yet, so the defaults are returned.
    inst->escribir();
    EXPECT_EQ(Tools::strClaveBBDD(), QStringLiteral("lomu47vis85"));
    EXPECT_EQ(Tools::strPasswordAdministrador(), QStringLiteral("Supervisorial"));
    EXPECT_EQ(Tools::strUsuarioAdministrador(), QStringLiteral("ADMIN"));

    // Quotes and a backslash must come back exactly as written, with no unquoting or escape
    // handling.
    inst->claves[QStringLiteral("clave bbdd")] = QStringLiteral("otra \"clave\" \\ 1");
    inst->claves[QStringLiteral("Password Administrador")] = QStringLiteral("Cambiada1");
    inst->claves[QStringLiteral("Usuario Administrador")] = QStringLiteral("JEFE");
    ASSERT_TRUE(leer());
    EXPECT_EQ(gstrPasswordBD, QStringLiteral("otra \"clave\" \\ 1"));
    EXPECT_EQ(Tools::strClaveBBDD(), gstrPasswordBD);
    EXPECT_EQ(Tools::strPasswordAdministrador(inst->ini), QStringLiteral("Cambiada1"));
    EXPECT_EQ(Tools::strUsuarioAdministrador(), QStringLiteral("JEFE"));
    // Whatever messages were shown, the database password must not appear in them.
    for (const MsgBox::Shown& s : shown())
        EXPECT_FALSE(s.text.contains(QStringLiteral("otra")));

    // The INI file still holds the changed password, but without PathINI it cannot be located, so
    // the default returns.
    inst->registro.remove(QStringLiteral("PathINI"));
    inst->escribir();
    EXPECT_EQ(Tools::strClaveBBDD(), QStringLiteral("lomu47vis85"));
}

TEST_F(ConfiguracionTest, WriteIniChangesOnlyTheKey)
{
    const QByteArray before = "; cabecera\r\n[Datos ZVIngresos]\r\nCRC=00000000\r\nBBDD=C:\\datos\\ZVI.mcr\r\n";
    Instalacion::crear(inst->ini, before);
    // The key is found despite its lower-case spelling, and the file keeps its own "CRC". The
    // comment line, the order and the other key stay as they were.
    EXPECT_TRUE(Tools::blnEscribirIni(inst->ini, QStringLiteral("crc"), QStringLiteral("a1b2c3d4")));
    // Opened without text mode, so the CR LF line ends are compared byte for byte.
    QFile f(inst->ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("; cabecera\r\n[Datos ZVIngresos]\r\nCRC=a1b2c3d4\r\nBBDD=C:\\datos\\ZVI.mcr\r\n"));
    // The target is a folder, which gives false and no message box.
    EXPECT_FALSE(Tools::blnEscribirIni(inst->datos, QStringLiteral("CRC"), QStringLiteral("x")));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ConfiguracionTest, LeerIniOfMissingFileIsEmpty)
{
    // A missing file and a folder given as the file both yield an empty string silently, so a
    // caller cannot tell them from an absent key by the result alone.
    EXPECT_EQ(Tools::strLeerIni(inst->datos + QStringLiteral("/no.ini"), QStringLiteral("S"), QStringLiteral("K")), QString());
    EXPECT_EQ(Tools::strLeerIni(inst->datos, QStringLiteral("S"), QStringLiteral("K")), QString());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ConfiguracionTest, ProgramFolderCanBeSetAndReset)
{
    EXPECT_EQ(Tools::strCarpetaPrograma(), inst->programa);
    // An empty path removes the override and brings back the folder of the executable; TearDown
    // uses the same call.
    Tools::fijarCarpetaPrograma(QString());
    EXPECT_EQ(Tools::strCarpetaPrograma(), QCoreApplication::applicationDirPath());
}

} // namespace

// The export window on the demo company's data: the two list modes, every
// check of a generation refused with its text, the balance dialog answered
// each way, a send written and its remittances gone to the history, the
// send dialog and the send page, the main window's command.
#include "../shell/frmZVIFixture.h"

#include "Capturas.h"
#include "ClassRegistry.h"
#include "ControlInactividad.h"
#include "EnvioEnCursoPrueba.h"
#include "EnviosEnCurso.h"
#include "FicherosWeb.h"
#include "FrmExportacion.h"
#include "InstalarExchange.h"
#include "PuestoEnvio.h"
#include "Recordset.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmCuadreRemesa.h"
#include "frmEnvioZelv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kZvt = QStringLiteral("ZELVARONE HASTA EL UMBRAL");
const QString kZvn = QStringLiteral("ZELVARONE SOBRE EL UMBRAL");
const QString kOet = QStringLiteral("OTRAS ENTIDADES HASTA EL UMBRAL");
const QString kOen = QStringLiteral("OTRAS ENTIDADES SOBRE EL UMBRAL");
const QString kCaption = QStringLiteral("Generar ficheros de envío");
const QString kErrorExport = QStringLiteral("Error en la Exportación");

/// A click on an option's circle (its middle may lie beyond its text).
void opcionPulsada(QRadioButton* opcion)
{
    QTest::mouseClick(opcion, Qt::LeftButton, {}, QPoint(6, opcion->height() / 2));
}

} // namespace

class FrmExportacionTest : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n164=n\r\n");
        Globals::fijarAbridorURL([this](const QUrl& u) {
            abiertas << u;
            return true;
        });
    }
    void TearDown() override
    {
        v.reset();
        frmZVIFixture::TearDown();
    }

    FrmExportacion& abrir()
    {
        v = std::make_unique<FrmExportacion>();
        EXPECT_TRUE(v->Form_Load());
        return *v;
    }
    static void sql(const QString& s, const QVariantList& valores = {}) { gdbDatos->ejecutar(s, valores); }
    static qint64 id(const QString& descripcion)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE Descripcion = ?"), {descripcion})
            .value(0)
            .toLongLong();
    }
    static qint64 importe(const QString& descripcion)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT Importe FROM Remesas WHERE Descripcion = ?"), {descripcion})
            .value(0)
            .toLongLong();
    }
    static bool enviada(const QString& descripcion)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = ?"),
                                  {id(descripcion)})
                   .value(0)
                   .toInt()
               > 0;
    }
    QStringList filas() const
    {
        QStringList out;
        for (int r = 1; r <= v->SprRemesas->MaxRows(); ++r)
            out << v->SprRemesas->GetText(2, r);
        return out;
    }
    QStringList seleccionadas() const
    {
        QStringList out;
        for (int r : v->SprRemesas->SelectedRows())
            out << v->SprRemesas->GetText(2, r);
        return out;
    }
    void seleccionar(const QStringList& descripciones)
    {
        v->SprRemesas->ClearSelection();
        for (const QString& d : descripciones) {
            const int r = int(filas().indexOf(d)) + 1;
            ASSERT_GT(r, 0) << d.toStdString();
            v->SprRemesas->setRow(r);
            v->SprRemesas->setSelModeSelected(true);
        }
    }
    void generar() { QTest::mouseClick(v->CmdGenera, Qt::LeftButton); }
    /// The send dialog, answered with option `opcion` and its button.
    void alEnviar(int opcion)
    {
        Ventanas::alAbrir(QStringLiteral("frmEnvioZelv"), [opcion](QDialog& d) {
            auto& e = static_cast<frmEnvioZelv&>(d);
            opcionPulsada(e.OptAccion[opcion]);
            QTest::mouseClick(e.CmdAceptar, Qt::LeftButton);
            return e.result();
        });
    }
    /// The balance dialog, answered with the option named `opcion`.
    void alCuadrar(const char* opcion)
    {
        Ventanas::alAbrir(QStringLiteral("frmCuadreRemesa"), [this, opcion](QDialog& d) {
            auto& c = static_cast<frmCuadreRemesa&>(d);
            cuadre = {c.windowTitle(), c.LblImpRemesa->text(), c.LblImporteDoc->text()};
            opcionPulsada(c.findChild<QRadioButton*>(QString::fromLatin1(opcion)));
            QTest::mouseClick(c.cmdAceptar, Qt::LeftButton);
            return c.result();
        });
    }
    QStringList ficherosExport() const
    {
        return QDir(gstrDirExportacion).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<FrmExportacion> v;
    QList<QUrl> abiertas;
    QStringList cuadre;
};

TEST_F(FrmExportacionTest, PendingModeListsTheUnsentRemittancesAllSelectedAndByDateOnlyTheFirstOfThatDay)
{
    abrir();
    EXPECT_EQ(v->windowTitle(), kCaption);
    EXPECT_EQ(filas(), (QStringList{kOen, kZvt, kZvn}));
    EXPECT_EQ(seleccionadas(), filas());
    EXPECT_FALSE(v->dtpFechaEnvio->isEnabled());
    EXPECT_TRUE(v->CmdGenera->isEnabled()) << "the first account is chosen";
    EXPECT_FALSE(v->cmdCancelar->isEnabled());
    EXPECT_EQ(v->txtOrdenante->text(), QStringLiteral("Suministros Tesselanda, S.L."));
    EXPECT_EQ(v->TxtRutaExport->text(), gstrDirExportacion);

    QTest::mouseClick(v->optPorFecha, Qt::LeftButton);
    EXPECT_TRUE(v->dtpFechaEnvio->isEnabled());
    EXPECT_TRUE(filas().isEmpty()) << "nothing was sent today";
    v->dtpFechaEnvio->setDate(QDate(2026, 3, 13));
    EXPECT_EQ(filas(), QStringList{kOet});
    EXPECT_EQ(seleccionadas(), QStringList());
    QTest::mouseClick(v->optPendienteEnvio, Qt::LeftButton);
    QTest::mouseClick(v->optPorFecha, Qt::LeftButton);
    EXPECT_EQ(seleccionadas(), QStringList{kOet}) << "by date, the first row starts selected";
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

struct CasoRechazo {
    const char* nombre;
    QDate fecha;
    QStringList seleccion;
    QStringList sentencias;
    QString texto;
    QString titulo;
    int icono;
};

QList<CasoRechazo> casosRechazo()
{
    const QString noSeGenera = QStringLiteral("\r\nEl fichero de exportación no se generará");
    // The demo's promissory note falls due a month after the day.
    const QString kPagareZvtVenceLuego = QStringLiteral(
        "UPDATE Talones SET FecVto = '2026-04-15' WHERE CodDoc = '8200' AND IdRemesa = (SELECT IdRemesa FROM Remesas "
        "WHERE IdTipo = 'ZVT')");
    const QList<CasoRechazo> casos{
        {"a process date before today, before the selection is looked at", QDate(2026, 3, 15), {}, {},
         QStringLiteral("La Fecha de Proceso debe de ser mayor o igual a la del día."), kCaption, vb::vbExclamation},
        {"no remittance selected", QDate(2026, 3, 16), {}, {}, QStringLiteral("Seleccione al menos una remesa"),
         kCaption, vb::vbExclamation},
        {"no active document", QDate(2026, 3, 16), {kZvn},
         {QStringLiteral("UPDATE Talones SET Estado = 2 WHERE IdRemesa = (SELECT IdRemesa FROM Remesas "
                         "WHERE IdTipo = 'ZVN')")},
         QStringLiteral("La remesa 'ZELVARONE SOBRE EL UMBRAL' no tiene talones activos para la exportación \r\n"
                        "Se interrumpirá el proceso."),
         kCaption, vb::vbExclamation},
        {"two types", QDate(2026, 3, 16), {kOen, kZvn}, {}, LoadResString(10731), kCaption, vb::vbExclamation},
        {"own bank: a document due after its stored process date", QDate(2026, 3, 16), {kZvt}, {kPagareZvtVenceLuego},
         QStringLiteral("Existen talones cuya fecha de vencimiento es mayor a la fecha de proceso: 09/03/2026, en la "
                        "remesa: ZELVARONE HASTA EL UMBRAL\r\n\r\nEl fichero de exportación no se generará."),
         kErrorExport, vb::vbInformation},
        {"other bank: a document due after the next working day", QDate(2026, 3, 16), {kOen},
         {QStringLiteral("UPDATE Talones SET FecVto = '2026-03-17' WHERE IdRemesa = (SELECT IdRemesa FROM Remesas "
                         "WHERE IdTipo = 'OEN')")},
         QStringLiteral("Existen talones cuya fecha de vencimiento es mayor al siquiente día habil a fecha de proceso: "
                        "12/03/2026, en la remesa: OTRAS ENTIDADES SOBRE EL UMBRAL\r\n\r\nEl fichero de exportación "
                        "no se generará."),
         kErrorExport, vb::vbInformation},
        {"a payroll cheque without due date", QDate(2026, 3, 16), {kZvn},
         {QStringLiteral("UPDATE Talones SET CodDoc = '7700', FecVto = NULL WHERE IdTalon = (SELECT min(IdTalon) "
                         "FROM Talones WHERE IdRemesa = (SELECT IdRemesa FROM Remesas WHERE IdTipo = 'ZVN'))")},
         QStringLiteral("Existen Talones de Cheques-Nomina en los cuales la fecha de proceso menos la fecha de "
                        "vencimiento menos uno es mayor de 45 en la remesa :ZELVARONE SOBRE EL UMBRAL")
             + noSeGenera,
         kErrorExport, vb::vbInformation},
        {"a document below the configured threshold", QDate(2026, 3, 16), {kOen},
         {QStringLiteral("UPDATE Talones SET Importe = 2999999 WHERE IdTalon = (SELECT min(IdTalon) FROM Talones "
                         "WHERE IdRemesa = (SELECT IdRemesa FROM Remesas WHERE IdTipo = 'OEN'))")},
         QStringLiteral("La remesa 'OTRAS ENTIDADES SOBRE EL UMBRAL' tiene documentos cuyo importe debe ser superior "
                        "a 30.000 euros.")
             + noSeGenera,
         kErrorExport, vb::vbInformation},
        {"documents due later and no stored process date", QDate(2026, 3, 16), {kZvt},
         {kPagareZvtVenceLuego, QStringLiteral("UPDATE Remesas SET FEmision = NULL WHERE IdTipo = 'ZVT'")},
         QStringLiteral("La remesa 'ZELVARONE HASTA EL UMBRAL' tiene documentos que vencen después de la fecha de "
                        "proceso elegida y no tiene fecha de proceso propia.\r\nEl fichero de exportación no se "
                        "generará."),
         kErrorExport, vb::vbInformation},
    };
    return casos;
}

class RechazoExportacion : public FrmExportacionTest, public ::testing::WithParamInterface<CasoRechazo> {};

TEST_P(RechazoExportacion, TheCheckRefusesTheGenerationWithItsTextAndWritesNothing)
{
    const CasoRechazo& c = GetParam();
    {
        for (const QString& s : c.sentencias)
            sql(s);
        abrir();
        seleccionar(c.seleccion);
        v->dtpFecha->setDate(c.fecha);
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        generar();
        ASSERT_EQ(MsgBox::shown().size(), 1);
        EXPECT_EQ(MsgBox::shown().first().text, c.texto);
        EXPECT_EQ(MsgBox::shown().first().title, c.titulo);
        EXPECT_EQ(MsgBox::shown().first().icon, c.icono);
        EXPECT_TRUE(ficherosExport().isEmpty());
        EXPECT_EQ(v->txtIncidencias->toPlainText(), QString());
        EXPECT_FALSE(v->cmdCancelar->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Comprobaciones, RechazoExportacion, ::testing::ValuesIn(casosRechazo()),
                         [](const ::testing::TestParamInfo<CasoRechazo>& i) {
                             QString n = QString::fromUtf8(i.param.nombre);
                             n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return n.toStdString();
                         });

// Amounts in the threshold's own remittances: one exactly at the threshold
// belongs to "<=", so an above-threshold remittance refuses it.
TEST_F(FrmExportacionTest, AnAboveThresholdRemittanceRefusesADocumentExactlyAtTheThreshold)
{
    sql(QStringLiteral("UPDATE Talones SET Importe = 3000000 WHERE IdTalon = (SELECT min(IdTalon) FROM Talones "
                       "WHERE IdRemesa = ?)"),
        {id(kZvn)});
    abrir();
    seleccionar({kZvn});
    MsgBox::nextAnswer(vb::vbOK);
    generar();
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(MsgBox::shown().first().text,
              QStringLiteral("La remesa 'ZELVARONE SOBRE EL UMBRAL' tiene documentos cuyo importe debe ser superior "
                             "a 30.000 euros.\r\nEl fichero de exportación no se generará"));
}

TEST_F(FrmExportacionTest, ASendIsWrittenItsRemittancesGoToTheHistoryAndTheListLosesThem)
{
    abrir();
    seleccionar({kZvn});
    alEnviar(1);
    generar();
    EXPECT_TRUE(MsgBox::shown().size() == 1 && MsgBox::shown().first().kind == MsgBox::Kind::Window)
        << "only the send dialog";
    EXPECT_TRUE(enviada(kZvn));
    EXPECT_FALSE(enviada(kOen));
    const QStringList ficheros = ficherosExport();
    ASSERT_EQ(ficheros, QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(v->TxtRutaExport->text(), QDir(gstrDirExportacion).filePath(ficheros.first()));
    EXPECT_TRUE(QFileInfo::exists(v->TxtRutaHist->text()));
    EXPECT_TRUE(v->txtIncidencias->toPlainText().contains(LoadResString(10737) + QStringLiteral(" en ")));
    EXPECT_EQ(v->TxtTalones->text(), QStringLiteral("2"));
    EXPECT_EQ(v->TxtImporteActivos->text(), QStringLiteral("77.250,25"));
    EXPECT_EQ(filas(), (QStringList{kOen, kZvt}));
    EXPECT_EQ(v->ProgressBar1->value(), 1000);
    EXPECT_FALSE(v->cmdCancelar->isEnabled());
    EXPECT_TRUE(abiertas.isEmpty()) << "later: no send page";
    EXPECT_EQ(v->strEleccion, QStringLiteral("0"));

    // By date, today's send lists it.
    QTest::mouseClick(v->optPorFecha, Qt::LeftButton);
    EXPECT_EQ(filas(), QStringList{kZvn});
}

TEST_F(FrmExportacionTest, TheMainWindowBehindLosesTheSentRemittanceWhileTheSendWindowStaysOpen)
{
    cargar();
    pulsar(rama(gstrZelvMayor));
    // The branch's list of the remittances still to send.
    w->findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"))->setChecked(true);
    w->chkRemPendEnviar_Click();
    const auto listada = [this] {
        fpSpread* g = w->sprGrid(0);
        for (int r = 1; r <= g->MaxRows(); ++r)
            for (int c = 1; c <= g->MaxCols(); ++c)
                if (g->GetText(c, r) == kZvn)
                    return true;
        return false;
    };
    ASSERT_TRUE(listada());
    abrir();
    seleccionar({kZvn});
    alEnviar(1);
    generar();
    ASSERT_TRUE(enviada(kZvn));
    EXPECT_FALSE(listada()) << "the branch's list is read again";
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrZelvMayor));
}

TEST_F(FrmExportacionTest, SendNowOpensTheSendPageWithTheFilesPathPercentEncoded)
{
    abrir();
    seleccionar({kOen});
    alEnviar(0);
    generar();
    ASSERT_EQ(abiertas.size(), 1) << (MsgBox::shown().isEmpty() ? "" : MsgBox::shown().last().text.toStdString());
    const QByteArray ruta = QDir(gstrDirExportacion).filePath(QStringLiteral("160326.csb")).toUtf8();
    QByteArray codificada;
    for (char c : ruta)
        // What stays unreserved in a URL reads the same either way.
        codificada += (QChar::fromLatin1(c).isLetterOrNumber() && uchar(c) < 128) || QByteArray("-._~").contains(c)
                          ? QByteArray(1, c)
                          : QByteArray("%") + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
    EXPECT_EQ(QString::fromLatin1(abiertas.first().toEncoded()), QString::fromLatin1(QByteArray("https://banco.example/envio&ruta=") + codificada));
    EXPECT_EQ(v->strEleccion, QStringLiteral("0"));
}

TEST_F(FrmExportacionTest, TheSendPageIsRefusedForOtherSchemesAndWithoutAnAddress)
{
    abrir();
    v->TxtRutaExport->setText(QStringLiteral("/tmp/envio ñ.csb"));
    for (const char* url : {"file:///etc/passwd?x=1", "javascript:alert(1)", "ftp://banco.example/envio"}) {
        gstrURLEnvio = QString::fromLatin1(url);
        MsgBox::nextAnswer(vb::vbOK);
        v->AbrirPaginaEnvio();
        EXPECT_EQ(MsgBox::shown().last().text, LoadResString(11481)) << url;
    }
    gstrURLEnvio = QStringLiteral("  ");
    MsgBox::nextAnswer(vb::vbOK);
    v->AbrirPaginaEnvio();
    EXPECT_EQ(MsgBox::shown().last().text, QStringLiteral("Falta información, revise el fichero INI."));
    EXPECT_EQ(MsgBox::shown().last().title, kCaption);
    EXPECT_TRUE(abiertas.isEmpty());

    gstrURLEnvio = QStringLiteral("https://banco.example/envio?x=1");
    v->AbrirPaginaEnvio();
    ASSERT_EQ(abiertas.size(), 1);
    EXPECT_EQ(QString::fromLatin1(abiertas.first().toEncoded()), QStringLiteral("https://banco.example/envio?x=1&ruta=%2Ftmp%2Fenvio%20%F1.csb"));
}

TEST_F(FrmExportacionTest, TheSendDialogsCloseBoxSendsWithTheChosenOption)
{
    for (int opcion : {0, 1}) {
        frmEnvioZelv d;
        d.show();
        if (opcion == 1)
            opcionPulsada(d.OptAccion[1]);
        d.close();
        EXPECT_EQ(d.strEleccion(), opcion == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

class CuadreExportacion : public FrmExportacionTest {
protected:
    void SetUp() override
    {
        FrmExportacionTest::SetUp();
        declarado = importe(kZvn) + 100;
        sql(QStringLiteral("UPDATE Remesas SET Importe = ? WHERE IdRemesa = ?"), {declarado, id(kZvn)});
        abrir();
        seleccionar({kZvn});
    }
    qint64 declarado = 0;
};

TEST_F(CuadreExportacion, AutomaticStoresTheDocumentsSumAndTheSendGoesOn)
{
    alCuadrar("optAutomatico");
    alEnviar(1);
    generar();
    EXPECT_EQ(cuadre, (QStringList{QStringLiteral("Cuadre de Remesa ") + kZvn, QStringLiteral("77.251,25"),
                                   QStringLiteral("77.250,25")}));
    EXPECT_EQ(importe(kZvn), 7725025);
    EXPECT_TRUE(enviada(kZvn));
    EXPECT_EQ(v->strCuadreRemesa, QString()) << "cleared after the export";
}

TEST_F(CuadreExportacion, ReviewStopsWithoutAMessageAndNoBalanceGoesOnUnchanged)
{
    alCuadrar("optRevisar");
    generar();
    EXPECT_EQ(MsgBox::shown().size(), 1) << "the dialog alone";
    EXPECT_EQ(importe(kZvn), declarado);
    EXPECT_FALSE(enviada(kZvn));
    EXPECT_TRUE(ficherosExport().isEmpty());

    alCuadrar("optNoCuadrar");
    alEnviar(1);
    generar();
    EXPECT_EQ(importe(kZvn), declarado);
    EXPECT_TRUE(enviada(kZvn));
}

TEST_F(CuadreExportacion, ClosingTheDialogStopsWhateverTheLastAnswerWas)
{
    v->strCuadreRemesa = QStringLiteral("AUTOMATICO");
    Ventanas::alAbrir(QStringLiteral("frmCuadreRemesa"), [](QDialog& d) {
        d.close();
        return d.result();
    });
    generar();
    EXPECT_EQ(importe(kZvn), declarado) << "a closed box never balances";
    EXPECT_FALSE(enviada(kZvn));
    EXPECT_EQ(v->strCuadreRemesa, QStringLiteral("REVISAR"));
}

TEST_F(CuadreExportacion, AcceptWithoutAnOptionAsksForOneAndTheDialogStays)
{
    Ventanas::alAbrir(QStringLiteral("frmCuadreRemesa"), [](QDialog& d) {
        auto& c = static_cast<frmCuadreRemesa&>(d);
        MsgBox::nextAnswer(vb::vbOK);
        QTest::mouseClick(c.cmdAceptar, Qt::LeftButton);
        EXPECT_EQ(MsgBox::shown().last().text, QStringLiteral("Debe elegir una de las opciones"));
        EXPECT_EQ(MsgBox::shown().last().title, c.windowTitle());
        EXPECT_EQ(MsgBox::shown().last().icon, vb::vbInformation);
        EXPECT_TRUE(c.isVisible());
        opcionPulsada(c.optRevisar);
        QTest::mouseClick(c.cmdAceptar, Qt::LeftButton);
        return c.result();
    });
    generar();
    EXPECT_FALSE(enviada(kZvn));
}

TEST_F(FrmExportacionTest, ACancelDuringTheExportLeavesNoFileAndNoSendDialog)
{
    abrir();
    seleccionar({kZvn});
    QObject::connect(v->ProgressBar1, &QProgressBar::valueChanged, v.get(), [this](int valor) {
        if (valor > 0 && v->cmdCancelar->isEnabled())
            QTest::mouseClick(v->cmdCancelar, Qt::LeftButton);
    });
    generar();
    EXPECT_TRUE(MsgBox::shown().isEmpty()) << "no send dialog";
    EXPECT_TRUE(v->txtIncidencias->toPlainText().contains(QStringLiteral("Exportación Interrumpida por el Usuario.")));
    EXPECT_FALSE(enviada(kZvn));
    EXPECT_TRUE(ficherosExport().isEmpty());
    EXPECT_FALSE(v->cmdCancelar->isEnabled());
}

TEST_F(FrmExportacionTest, TheImagesOptionIsRememberedInTheRegistry)
{
    abrir();
    EXPECT_FALSE(v->ChkExportarImagenes->isChecked()) << "missing value: unchecked";
    QTest::mouseClick(v->ChkExportarImagenes, Qt::LeftButton);
    EXPECT_EQ(ClassRegistry()
                  .QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                            QStringLiteral("ExportaImagenes"))
                  .toString(),
              QStringLiteral("1"));
    abrir();
    EXPECT_TRUE(v->ChkExportarImagenes->isChecked());
}

TEST_F(FrmExportacionTest, TheFileButtonProposesTheDescriptionAndAChosenPathIsUsedUntilCancelled)
{
    abrir();
    seleccionar({kZvn});
    const QString elegido = carpeta.file(QStringLiteral("export/mi envio.csb"));
    MsgBox::nextText(elegido);
    QTest::mouseClick(v->CmdBuscarFichero, Qt::LeftButton);
    EXPECT_EQ(MsgBox::shown().last().kind, MsgBox::Kind::SaveFile);
    EXPECT_EQ(QFileInfo(MsgBox::shown().last().folder).fileName(), kZvn + QStringLiteral(".csb"));
    EXPECT_EQ(v->TxtRutaExport->text(), elegido);

    alEnviar(1);
    generar();
    EXPECT_TRUE(QFileInfo::exists(elegido));
    EXPECT_TRUE(enviada(kZvn));

    MsgBox::nextText(QString());
    QTest::mouseClick(v->CmdBuscarFichero, Qt::LeftButton);
    EXPECT_EQ(v->TxtRutaExport->text(), gstrDirExportacion);
}

TEST_F(FrmExportacionTest, TheMainWindowsSendCommandNeedsTheCharacterFilter)
{
    todosLosComandos();
    VentanasExchange::instalar();
    cargar();
    EXPECT_TRUE(w->Menu(QStringLiteral("mnuArchivo_Generar_Fich_Envio"))->isVisible());

    gstrFicheroFiltro = carpeta.file(QStringLiteral("no-esta.txt"));
    MsgBox::nextAnswer(vb::vbOK);
    w->tbrBarra_ButtonClick(QStringLiteral("EXPORTAR"));
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(MsgBox::shown().first().text, QStringLiteral("Error al abrir los ficheros"));
    EXPECT_EQ(MsgBox::shown().first().title, QStringLiteral("Error"));
    EXPECT_EQ(MsgBox::shown().first().icon, vb::vbInformation);

    gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n");
    QStringList listadas;
    Ventanas::alAbrir(QStringLiteral("FrmExportacion"), [&](QDialog& d) {
        auto* spr = d.findChild<fpSpread*>(QStringLiteral("SprRemesas"));
        for (int r = 1; r <= spr->MaxRows(); ++r)
            listadas << spr->GetText(2, r);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("CmdSalir")), Qt::LeftButton);
        return d.result();
    });
    w->Menu(QStringLiteral("mnuArchivo_Generar_Fich_Envio"))->trigger();
    EXPECT_EQ(listadas, (QStringList{kOen, kZvt, kZvn}));
}

TEST_F(FrmExportacionTest, PrintingShowsTheReportOfTheListedRemittances)
{
    abrir();
    bool vista = false;
    Ventanas::alAbrir(QStringLiteral("VistaPreviaInforme"), [&](QDialog& d) {
        vista = true;
        d.reject();
        return d.result();
    });
    QTest::mouseClick(v->cmdImprimir, Qt::LeftButton);
    EXPECT_TRUE(vista);
}

// While the export writes, only Cancel answers: a second click on "Generar"
// (or a double click) sends nothing more, and the window stays.
TEST_F(FrmExportacionTest, ASecondClickOnGenerarWhileTheExportRunsSendsNothingMore)
{
    abrir();
    v->show();
    seleccionar({kZvn});
    bool pulsado = false;
    QObject::connect(v->ProgressBar1, &QProgressBar::valueChanged, v.get(), [this, &pulsado](int valor) {
        if (valor > 0 && !pulsado) {
            pulsado = true;
            EXPECT_FALSE(v->CmdGenera->isEnabled());
            EXPECT_TRUE(v->cmdCancelar->isEnabled());
            QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
            QTest::mouseDClick(v->CmdGenera, Qt::LeftButton);
            QTest::keyClick(v.get(), Qt::Key_Escape);
            QTest::mouseClick(v->CmdSalir, Qt::LeftButton);
        }
    });
    alEnviar(1);
    generar();
    EXPECT_TRUE(pulsado);
    ASSERT_EQ(MsgBox::shown().size(), 1) << "one send dialog and no error";
    EXPECT_EQ(MsgBox::shown().first().kind, MsgBox::Kind::Window);
    EXPECT_EQ(ficherosExport(), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = ?"),
                                 {id(kZvn)})
                  .value(0)
                  .toInt(),
              1);
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->CmdGenera->isEnabled());
    EXPECT_TRUE(v->CmdSalir->isEnabled());
    EXPECT_TRUE(v->SprRemesas->isEnabled());
    EXPECT_FALSE(v->cmdCancelar->isEnabled());
}

TEST_F(FrmExportacionTest, EscOnTheSendDialogNeverSends)
{
    abrir();
    seleccionar({kOen});
    Ventanas::alAbrir(QStringLiteral("frmEnvioZelv"), [](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    generar();
    EXPECT_TRUE(enviada(kOen));
    EXPECT_TRUE(abiertas.isEmpty());
    EXPECT_EQ(v->strEleccion, QStringLiteral("0"));
}

TEST_F(FrmExportacionTest, ACancelThatKeptNoFileClearsTheTotals)
{
    abrir();
    seleccionar({kZvn});
    alEnviar(1);
    generar();
    ASSERT_EQ(v->TxtTalones->text(), QStringLiteral("2"));
    seleccionar({kOen});
    QObject::connect(v->ProgressBar1, &QProgressBar::valueChanged, v.get(), [this](int valor) {
        if (valor > 0 && v->cmdCancelar->isEnabled())
            QTest::mouseClick(v->cmdCancelar, Qt::LeftButton);
    });
    generar();
    EXPECT_TRUE(v->txtIncidencias->toPlainText().contains(QStringLiteral("Exportación Interrumpida por el Usuario.")));
    EXPECT_EQ(v->TxtTalones->text(), QString());
    EXPECT_EQ(v->TxtImporteActivos->text(), QString());
}

TEST_F(FrmExportacionTest, AChosenFileThatExistsIsAskedAboutOnceByTheProgram)
{
    abrir();
    seleccionar({kZvn});
    const QString elegido = carpeta.write(QStringLiteral("export/ya esta.csb"), "anterior");
    MsgBox::nextText(elegido);
    QTest::mouseClick(v->CmdBuscarFichero, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shown().last().kind, MsgBox::Kind::SaveFile);
    EXPECT_FALSE(MsgBox::shown().last().confirmarSobrescritura) << "the file dialog asks nothing";

    MsgBox::nextAnswer(vb::vbYes);
    alEnviar(1);
    generar();
    int preguntas = 0;
    for (const MsgBox::Shown& m : MsgBox::shown())
        preguntas += m.kind == MsgBox::Kind::Message && m.text.contains(QStringLiteral("ya existe")) ? 1 : 0;
    EXPECT_EQ(preguntas, 1);
    EXPECT_TRUE(enviada(kZvn));
    QFile enviado(elegido);
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_TRUE(enviado.readAll().startsWith("10"));
}

// A declared amount is a sum: above the largest amount one document may
// hold, the list loads and the remittance is sent.
TEST_F(FrmExportacionTest, ARemittanceDeclaredAboveTheDocumentLimitIsListedAndSent)
{
    sql(QStringLiteral("UPDATE Remesas SET Importe = ? WHERE IdRemesa = ?"),
        {qint64(100000000000000), id(kZvn)});
    abrir();
    const int fila = int(filas().indexOf(kZvn)) + 1;
    ASSERT_GT(fila, 0);
    EXPECT_EQ(v->SprRemesas->GetText(3, fila), QStringLiteral("1.000.000.000.000,00"));
    seleccionar({kZvn});
    alCuadrar("optNoCuadrar");
    alEnviar(1);
    generar();
    EXPECT_EQ(cuadre.value(1), QStringLiteral("1.000.000.000.000,00"));
    EXPECT_TRUE(enviada(kZvn));
    EXPECT_EQ(importe(kZvn), 100000000000000);
}

// A plain click selects that row alone, Ctrl+click adds or removes one, so
// one click and "Generar" send one remittance.
TEST_F(FrmExportacionTest, APlainClickSelectsOneRowAndCtrlClickAddsOrRemovesOne)
{
    abrir();
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    EXPECT_EQ(seleccionadas(), filas()) << "every pending remittance starts selected";
    const auto pulsar = [this](const QString& descripcion, Qt::KeyboardModifiers teclas = {}) {
        const int fila = int(filas().indexOf(descripcion));
        const QRect r = v->SprRemesas->visualRect(v->SprRemesas->model()->index(fila, 1));
        QTest::mouseClick(v->SprRemesas->viewport(), Qt::LeftButton, teclas, r.center());
    };
    pulsar(kZvt);
    EXPECT_EQ(seleccionadas(), QStringList{kZvt});
    pulsar(kZvn, Qt::ControlModifier);
    EXPECT_EQ(seleccionadas(), (QStringList{kZvt, kZvn}));
    pulsar(kZvt, Qt::ControlModifier);
    EXPECT_EQ(seleccionadas(), QStringList{kZvn});
    pulsar(kOen);
    EXPECT_EQ(seleccionadas(), QStringList{kOen});
    alEnviar(1);
    generar();
    EXPECT_TRUE(enviada(kOen));
    EXPECT_FALSE(enviada(kZvt));
    EXPECT_FALSE(enviada(kZvn));
}

TEST_F(FrmExportacionTest, TheListsTypesAndDescriptionsFitTheirColumns)
{
    const QString larga = QStringLiteral("REMESA DE OTRAS ENTIDADES DEL DÍA DIECISÉIS DE MARZO, SEGUNDA ENTREGA");
    sql(QStringLiteral("UPDATE Remesas SET Descripcion = ? WHERE IdRemesa = ?"), {larga, id(kOen)});
    abrir();
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    const QFontMetrics fm(v->SprRemesas->font());
    for (int r = 1; r <= v->SprRemesas->MaxRows(); ++r)
        for (int c : {1, 2}) {
            const QString texto = v->SprRemesas->GetText(c, r);
            EXPECT_GE(v->SprRemesas->columnWidth(c - 1), fm.horizontalAdvance(texto)) << texto.toStdString();
        }
}

TEST_F(FrmExportacionTest, EscClosesTheWindowWhicheverControlHasTheFocus)
{
    abrir();
    for (QWidget* control : std::initializer_list<QWidget*>{v->SprRemesas, v->TxtRutaExport, v->cmbCuentas, v->dtpFecha,
                                                            v->txtIncidencias, v->CmdSalir}) {
        SCOPED_TRACE(control->objectName().toStdString());
        v->show();
        v->activateWindow();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(v->isVisible());
    }
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

class CapturaExportacion : public FrmExportacionTest {};

TEST_F(CapturaExportacion, FrmExportacion)
{
    abrir();
    v->txtIncidencias->setPlainText(LoadResString(10734));
    Capturas::guardar(v.get(), QStringLiteral("FrmExportacion"));
}

TEST_F(CapturaExportacion, frmCuadreRemesa)
{
    frmCuadreRemesa d(kZvn, QStringLiteral("77.251,25"), QStringLiteral("77.250,25"));
    Capturas::guardar(&d, QStringLiteral("frmCuadreRemesa"));
}

TEST_F(CapturaExportacion, frmEnvioZelv)
{
    frmEnvioZelv d;
    Capturas::guardar(&d, QStringLiteral("frmEnvioZelv"));
}

// Other banks' due dates are checked against the next working day: a
// Friday's send takes documents due on the Monday after it.
TEST_F(FrmExportacionTest, AFridaySendOfAnotherBankTakesDocumentsDueOnMonday)
{
    sql(QStringLiteral("UPDATE Remesas SET FEmision = '2026-03-20' WHERE IdRemesa = ?"), {id(kOen)});
    sql(QStringLiteral("UPDATE Talones SET FecVto = '2026-03-23' WHERE IdRemesa = ?"), {id(kOen)});
    abrir();
    seleccionar({kOen});
    v->dtpFecha->setDate(QDate(2026, 3, 20));
    alEnviar(1);
    generar();
    EXPECT_TRUE(enviada(kOen));
}

TEST_F(FrmExportacionTest, AFailureOfTheExportShowsItsNumberAndLeavesTheListAsItWas)
{
    abrir();
    seleccionar({kZvn});
    sql(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios"));
    sql(QStringLiteral("DELETE FROM cuentas_ordenantes"));
    MsgBox::nextAnswer(vb::vbOK);
    generar();
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_TRUE(MsgBox::shown().first().text.startsWith(QStringLiteral("Error 3021: ")))
        << MsgBox::shown().first().text.toStdString();
    EXPECT_EQ(MsgBox::shown().first().icon, 0);
    EXPECT_FALSE(v->cmdCancelar->isEnabled());
    EXPECT_EQ(seleccionadas(), QStringList{kZvn}) << "not reloaded";
    EXPECT_FALSE(enviada(kZvn));
    EXPECT_TRUE(ficherosExport().isEmpty());
}

// The idle count, which can end the run, stops while a generation works and
// runs while the send dialog waits for the user and after the generation.
TEST_F(FrmExportacionTest, TheIdleCountStopsWhileTheGenerationWorksAndRunsWhileTheSendDialogWaits)
{
    glngMinutosInactividad = 5;
    cargar();
    QTimer* temporizador = w->inactividad()->TmrInactividad();
    temporizador->start();
    sql(QStringLiteral("UPDATE Remesas SET Importe = Importe + 1 WHERE IdRemesa = ?"), {id(kZvn)});
    abrir();
    seleccionar({kZvn});
    bool enCuadre = true;
    bool enEnvio = false;
    Ventanas::alAbrir(QStringLiteral("frmCuadreRemesa"), [&](QDialog& d) {
        enCuadre = temporizador->isActive();
        auto& c = static_cast<frmCuadreRemesa&>(d);
        opcionPulsada(c.optNoCuadrar);
        QTest::mouseClick(c.cmdAceptar, Qt::LeftButton);
        return c.result();
    });
    Ventanas::alAbrir(QStringLiteral("frmEnvioZelv"), [&](QDialog& d) {
        enEnvio = temporizador->isActive();
        auto& e = static_cast<frmEnvioZelv&>(d);
        opcionPulsada(e.OptAccion[1]);
        QTest::mouseClick(e.CmdAceptar, Qt::LeftButton);
        return e.result();
    });
    glngContadorInactividad = 3;
    generar();
    EXPECT_FALSE(enCuadre);
    EXPECT_TRUE(enEnvio);
    EXPECT_TRUE(temporizador->isActive());
    EXPECT_EQ(glngContadorInactividad, 0);

    glngMinutosInactividad = 0;
    MsgBox::nextAnswer(vb::vbOK);
    generar();
    EXPECT_FALSE(temporizador->isActive()) << "without a limit it stays off";
}

namespace {

// An earlier send left pending (its folder out of reach) stops the export:
// the window says why, not that it is gathering data, and its bar is empty.
TEST_F(FrmExportacionTest, AnExportStoppedByAnEarlierSendPendingSaysWhyWithAnEmptyBar)
{
    {
        EnviosEnCurso::Fila fila;
        fila.token = QStringLiteral("pendiente");
        fila.fecha = QDate(2026, 3, 14);
        fila.remesas = QStringList{QStringLiteral("900")};
        fila.descripciones = QStringList{QStringLiteral("Remesa 900")};
        fila.temporal = carpeta.file(QStringLiteral("desmontada/.140326.csb.x.tmp"));
        fila.copia = QDir(gstrDirHistorico).filePath(QStringLiteral("hist140326.csb"));
        apuntarEnvioEnCurso(fila, gdbDatos->ruta());
    }
    abrir();
    seleccionar({kZvn});
    // Its folder is out of reach: the box says what to do, and the clerk,
    // asked whether to end it as not confirmed, keeps the default No.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.defaultButton, vb::vbNo);
        return s.defaultButton;
    });
    generar();
    ASSERT_EQ(MsgBox::shown().size(), 2);
    EXPECT_TRUE(MsgBox::shown().first().text.endsWith(LoadResString(11592))) << MsgBox::shown().first().text.toStdString();
    EXPECT_EQ(v->txtIncidencias->toPlainText(), LoadResString(11514));
    EXPECT_EQ(v->ProgressBar1->value(), 0);
    EXPECT_FALSE(enviada(kZvn));
    EXPECT_EQ(ficherosExport(), QStringList());
}

} // namespace

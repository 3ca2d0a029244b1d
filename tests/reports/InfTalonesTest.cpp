/*
 * Checks the documents report by two routes: called directly through CInformes, and reached
 * through the FrmInfTalones option window. SetUp stores seven remittances whose description, type,
 * shipment and company decide where they may appear, and the tests read back the text of the
 * composed pages. The direct tests go through informe(), which selects the pending remittances in
 * a grid and prints them. The window tests click the real controls, and have to queue an answer or
 * a dialog handler before a click that opens a modal window. They inherit the same data, so their
 * row numbers and counts depend on SetUp.
 */
#include "InformesFixture.h"

#include "CInformes.h"
#include "CRemesasCtrl.h"
#include "FrmInfTalones.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

/// The documents report, from the launcher and from its option window.
class InfTalonesTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        // The clock is fixed so that the printed "Fecha: 12/12/2026" can be compared literally.
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        cliente(QStringLiteral("C1"), QStringLiteral("FERRETERIA SOL"));
        cuenta(1, QStringLiteral("C1"), QStringLiteral("91630001121234567890"));
        // Remittance 80 has the lowest id but is called SEGUNDA, so its page coming last shows
        // that the order is not by id. The third argument of its four documents is their state, 1
        // to 4: activated, deactivated, erroneous and one that prints no state word.
        remesa(80, QStringLiteral("SEGUNDA"), QStringLiteral("OET"));
        talon(800, 80, 1, 123456, 1, QString(), QStringLiteral("8200"), QStringLiteral("2027-01-15"));
        // Position 2 is stored first, so finding FACT-A on the line shows that the position
        // decides and not the order of insertion. Two references also guard the totals: a join
        // that repeated document 800 would make the footer count 5 documents instead of 4.
        sql(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Importe) VALUES "
                           "(800, 2, 'FACT-B', 1), (800, 1, 'FACT-A', 1)"));
        talon(801, 80, 2, 1000, 1, QString(), QStringLiteral("4200"), QStringLiteral("2027-02-01"));
        talon(802, 80, 3, 500);
        talon(803, 80, 4, 100, 1);
        remesa(81, QStringLiteral("PRIMERA"), QStringLiteral("OET"));
        talon(810, 81, 1, 200, 1);
        remesa(82, QStringLiteral("PRIMERA"), QStringLiteral("OET"));
        talon(820, 82, 1, 300, 1);
        remesa(83, QStringLiteral("ENVIADA"), QStringLiteral("OET"));
        talon(830, 83, 1, 400, 1);
        // Being in a shipment takes remittance 83 off the pending list; it is then found by its
        // shipping date or by asking for all remittances.
        envio(1, QStringLiteral("2026-12-01"), {83});
        remesa(84, QStringLiteral("VACIA"), QStringLiteral("OET"));
        remesa(85, QStringLiteral("PROPIA"), QStringLiteral("ZVT"));
        talon(850, 85, 1, 500, 1);
        // Remittance 86 has the type and description of 81 and 82 and differs in its company,
        // which is what must keep it out.
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B99', 'OTRA')"));
        remesa(86, QStringLiteral("PRIMERA"), QStringLiteral("OET"), 0, QStringLiteral("B99"));
        talon(860, 86, 1, 999, 1);
    }

    /// The pending remittances of a type in a grid, every row selected.
    static void pendientes(fpSpread& g, const QString& tipo)
    {
        g.setMaxCols(6);
        CRemesasCtrl().LoadSpreadRemesasExportacion(nullptr, &g, QStringLiteral("Pdte. Envío"), QString(), tipo);
        // Rows count from 1, as row 0 holds the headings. setSelModeSelected takes no row, so
        // setRow has to make the row current first.
        for (int r = 1; r <= g.MaxRows(); ++r) {
            g.setRow(r);
            g.setSelModeSelected(true);
        }
    }

    // Prints the report, expects the call to return 0 and gives back the text. Without a grid it
    // fills its own with the pending OET remittances; `propia` is declared outside the `if`
    // because g points at it until printing ends.
    QString informe(int todas, int activos, int desactivados, int erroneos, fpSpread* g = nullptr)
    {
        fpSpread propia;
        if (!g) {
            pendientes(propia, QStringLiteral("OET"));
            g = &propia;
        }
        return imprimir(
            [&] {
                EXPECT_EQ(CInformes().intGetInfTalonesRemesasActRpt(todas, activos, desactivados, erroneos, g,
                                                                    QStringLiteral("OET")),
                          0);
            },
            QStringLiteral("InfTalones"));
    }

    static QString pie(const QString& pagina) { return linea(pagina, QStringLiteral("NDocs:")); }
};

TEST_F(InfTalonesTest, UnaRemesaPorPaginaConSuCuentaYSumaDeLoGuardado)
{
    const QStringList p = paginas(informe(0, 1, 1, 1));
    EXPECT_EQ(titulo, QStringLiteral("Talvenor. Informe de Talones"));
    // Two remittances with one description stay two groups; a remittance
    // without documents has none; no empty last page.
    ASSERT_EQ(p.size(), 3);
    // Equal descriptions follow the id here: 81, then 82, and SEGUNDA after both.
    EXPECT_TRUE(p[0].contains(QStringLiteral("0000810")) && !p[0].contains(QStringLiteral("0000820")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("0000820")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("SEGUNDA")));
    EXPECT_FALSE(p.join(QString()).contains(QStringLiteral("VACIA")));
    EXPECT_EQ(pie(p[0]), QStringLiteral("NDocs: 1 2,00"));
    // 1.234,56 + 10,00 + 5,00 + 1,00: the stored amounts, not "1.234,56" read as 1,234.
    EXPECT_EQ(pie(p[2]), QStringLiteral("NDocs: 4 1.250,56"));
    for (int i = 0; i < p.size(); ++i) {
        // The first page already carries the final count, which is known only once the last page
        // has been composed.
        EXPECT_TRUE(plano(p[i]).contains(QStringLiteral("Página: %1 de %2").arg(i + 1).arg(p.size()))) << i;
        EXPECT_TRUE(p[i].contains(QStringLiteral("Talvenor. Informe de Talones"))) << i;
        EXPECT_TRUE(plano(p[i]).contains(QStringLiteral("Fecha: 12/12/2026"))) << i;
    }
    EXPECT_FALSE(p.join(QString()).contains(QStringLiteral("0000860"))); // another company's
    EXPECT_FALSE(p.join(QString()).contains(QStringLiteral("0000830"))); // not chosen (sent)
}

TEST_F(InfTalonesTest, LineasDelDocumento)
{
    const QString t = plano(informe(0, 1, 1, 1));
    // simplified() collapses runs of white space in the expected text so that it can match the
    // flattened page.
    EXPECT_TRUE(t.contains(QStringLiteral("Remesa: SEGUNDA Tipo: ") + gstrOtrasEntMenor.simplified()));
    EXPECT_TRUE(t.contains(QStringLiteral("Fecha de Proceso: 02/12/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("Referencia 12: REF12 Referencia 16: REF16")));
    // The 20 digits of the account print in groups of 4, 4, 2 and 10, and 123456 cents as
    // 1.234,56.
    EXPECT_EQ(linea(t, QStringLiteral("0000800")),
              QStringLiteral("FERRETERIA SOL 0000800 2 8200 1 9163.0001.12.1234567890 15/01/2027 FACT-A 1.234,56 "
                             "Activado"));
    // A cheque (code 42) prints no due date even when it has one.
    EXPECT_EQ(linea(t, QStringLiteral("0000801")),
              QStringLiteral("FERRETERIA SOL 0000801 2 4200 1 9163.0001.12.1234567890 10,00 Desactivado"));
    // Document 802 has no account: the customer prints as GENERICO and the account number is left
    // out.
    EXPECT_EQ(linea(t, QStringLiteral("0000802")), QStringLiteral("GENERICO 0000802 2 4200 1 5,00 Erróneo"));
    // State 4 has no word of its own, so the line ends at the amount.
    EXPECT_EQ(linea(t, QStringLiteral("0000803")),
              QStringLiteral("FERRETERIA SOL 0000803 2 4200 1 9163.0001.12.1234567890 1,00"));
}

TEST_F(InfTalonesTest, LosEstadosElegidos)
{
    // Documents 800, 801 and 802 each follow their own flag. Document 803, in state 4, comes in as
    // soon as two flags are set, whichever they are, and stays out with a single one.
    const struct {
        int activos, desactivados, erroneos;
        QStringList docs;
    } casos[] = {
        {1, 0, 0, {"0000800"}},
        {1, 1, 0, {"0000800", "0000801", "0000803"}},
        {1, 0, 1, {"0000800", "0000802", "0000803"}},
        {0, 1, 1, {"0000801", "0000802", "0000803"}},
        {0, 1, 0, {"0000801"}},
        {0, 0, 1, {"0000802"}},
        {1, 1, 1, {"0000800", "0000801", "0000802", "0000803"}},
    };
    for (const auto& c : casos) {
        const QString t = informe(0, c.activos, c.desactivados, c.erroneos);
        QStringList segunda;
        // Only the documents of SEGUNDA are looked for, since 810 and 820 also print whenever
        // activated ones are chosen.
        for (const char* d : {"0000800", "0000801", "0000802", "0000803"})
            if (t.contains(QLatin1String(d)))
                segunda << QString::fromLatin1(d);
        EXPECT_EQ(segunda, c.docs) << c.activos << c.desactivados << c.erroneos;
    }
}

TEST_F(InfTalonesTest, TodasLasRemesasDelTipoAunqueLaRejillaNoLasListe)
{
    // With the first flag at 1 the grid does not limit the report: it is empty, yet a pending and
    // a sent remittance both print. Type and company still apply.
    fpSpread vacia;
    const QString t = informe(1, 1, 0, 0, &vacia);
    EXPECT_TRUE(t.contains(QStringLiteral("0000830")));
    EXPECT_TRUE(t.contains(QStringLiteral("0000810")));
    EXPECT_FALSE(t.contains(QStringLiteral("0000850"))); // another type
    EXPECT_FALSE(t.contains(QStringLiteral("0000860")));
}

/// The option window, driven by its controls.
class FrmInfTalonesTest : public InfTalonesTest {
protected:
    // Clicks near the left edge, where a check box or radio button draws its mark. Qt accepts
    // clicks on these over the mark and its text, so the middle of a wide control could miss.
    // Pending events are processed before returning so that the next check sees their effect.
    static void clic(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        QApplication::processEvents();
    }
    // The row counts from 1 as in the sheet, while the model counts from 0: row 3 is model row 2,
    // and model column 1 is sheet column 2, the description. The click goes to the viewport
    // because visualRect gives viewport coordinates.
    static void clicFila(fpSpread& g, int row)
    {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(row - 1, 1)).center());
        QApplication::processEvents();
    }
    static QStringList descripciones(const fpSpread& g)
    {
        QStringList r;
        for (int i = 1; i <= g.MaxRows(); ++i)
            r << g.GetText(2, i);
        return r;
    }
};

TEST_F(FrmInfTalonesTest, AbreConLasPendientesDeOtrasEntidadesYRecargaPorTipo)
{
    FrmInfTalones w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Remesas"));
    EXPECT_TRUE(w.optTipo[2]->isChecked());
    EXPECT_EQ(w.optTipo[2]->text(), QStringLiteral("Otras Entidades <= ") + gstrImporteTruncable + QStringLiteral(" €"));
    // The list offers more than the report prints: VACIA is here although it has no documents.
    // Remittances 83, 85 and 86 are out as sent, of another type and of another company.
    EXPECT_EQ(descripciones(*w.SprRemesas),
              (QStringList{QStringLiteral("PRIMERA"), QStringLiteral("PRIMERA"), QStringLiteral("SEGUNDA"),
                           QStringLiteral("VACIA")}));
    EXPECT_FALSE(w.chkDesactivados->isVisible());
    EXPECT_TRUE(w.ChkActivos->isChecked());
    // Choosing a type reloads the list at once, with no further button.
    clic(w.optTipo[0]);
    EXPECT_EQ(descripciones(*w.SprRemesas), QStringList{QStringLiteral("PROPIA")});
    clic(w.optTipo[2]);
    clic(w.optPorFecha);
    EXPECT_TRUE(w.dtpFechaEnvio->isEnabled());
    // This is the date of the shipment that SetUp made with remittance 83.
    w.dtpFechaEnvio->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(descripciones(*w.SprRemesas), QStringList{QStringLiteral("ENVIADA")});
    clic(w.optPendienteEnvio);
    EXPECT_FALSE(w.dtpFechaEnvio->isEnabled());
    EXPECT_EQ(w.SprRemesas->MaxRows(), 4);
}

TEST_F(FrmInfTalonesTest, UnClicEnLaCabeceraOrdenaLaColumna)
{
    FrmInfTalones w;
    w.show();
    QHeaderView* cabecera = w.SprRemesas->horizontalHeader();
    // Header sections count from 0, so 1 is the description. Ten pixels in keeps the click off the
    // border between sections, where a header can take a press as a resize.
    const QPoint enRemesas(cabecera->sectionViewportPosition(1) + 10, 5);
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, enRemesas);
    // The list opens in ascending order, so a descending result is what shows that the clicks
    // sorted it; the second click reaches it.
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, enRemesas);
    EXPECT_EQ(descripciones(*w.SprRemesas),
              (QStringList{QStringLiteral("VACIA"), QStringLiteral("SEGUNDA"), QStringLiteral("PRIMERA"),
                           QStringLiteral("PRIMERA")}));
    EXPECT_EQ(w.SprRemesas->GetText(2, 0), LoadResString(10116) + QStringLiteral(" - DESC"));
}

TEST_F(FrmInfTalonesTest, AceptarComprueba)
{
    FrmInfTalones w;
    w.show();
    // A message box would wait for the user, so its answer is queued before the click. ChkActivos
    // starts ticked, so the missing row selection is what stops Accept here.
    MsgBox::nextAnswer(vb::vbOK);
    clic(w.CmdAceptar);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, LoadResString(10653));
    EXPECT_EQ(shown()[0].title, QStringLiteral("Remesas"));
    EXPECT_EQ(shown()[0].icon, vb::vbInformation);

    // Row 3 is SEGUNDA, the remittance with a document in each state. The next click clears
    // ChkActivos, which leaves no state chosen and brings a different message.
    clicFila(*w.SprRemesas, 3);
    clic(w.ChkActivos);
    MsgBox::nextAnswer(vb::vbOK);
    clic(w.CmdAceptar);
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown()[1].text, LoadResString(10798));

    clic(w.chkErroneos);
    QString t;
    // The handler is registered before the click that opens the preview. It copies the text out
    // while the dialog exists and ends it with Rejected; t is captured by reference, so it has to
    // outlive that click.
    Ventanas::alAbrir(QStringLiteral("VistaPreviaInforme"), [&](QDialog& d) {
        t = textoDe(dynamic_cast<VistaPreviaInforme&>(d).informe());
        return int(QDialog::Rejected);
    });
    clic(w.CmdAceptar);
    // Only the chosen row, only its erroneous documents; the window stays.
    EXPECT_TRUE(t.contains(QStringLiteral("0000802")));
    EXPECT_FALSE(t.contains(QStringLiteral("0000800")));
    EXPECT_FALSE(t.contains(QStringLiteral("0000810")));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FrmInfTalonesTest, TodasLasRemesasSeleccionaYUnClicEnUnaFilaLoDeshace)
{
    FrmInfTalones w;
    w.show();
    clic(w.ChkRemesas);
    EXPECT_EQ(w.SprRemesas->SelModeSelCount(), 4);
    clic(w.optPorFecha);
    w.dtpFechaEnvio->setDate(QDate(2026, 12, 1));
    // The tick outlives the reload: the new list has one row, ENVIADA, and it is selected without
    // another click.
    EXPECT_EQ(w.SprRemesas->SelModeSelCount(), 1);
    clic(w.optPendienteEnvio);
    clicFila(*w.SprRemesas, 2);
    EXPECT_FALSE(w.ChkRemesas->isChecked());
    // The click undoes the whole selection, its own row included: 0 rows are left, not 1 or 3.
    EXPECT_EQ(w.SprRemesas->SelModeSelCount(), 0);
}

TEST_F(FrmInfTalonesTest, UnFalloDelInformeSeMuestraYLaVentanaSigue)
{
    FrmInfTalones w;
    w.show();
    clic(w.ChkRemesas);
    // Without this table the report's query fails although the choices in the window are valid, so
    // the error comes from the report itself.
    sql(QStringLiteral("DROP TABLE Multireferencia"));
    MsgBox::nextAnswer(vb::vbOK);
    clic(w.CmdAceptar);
    ASSERT_EQ(shown().size(), 1);
    // Only the fixed beginning is compared, as the rest varies with the failure.
    EXPECT_TRUE(shown()[0].text.startsWith(QStringLiteral("Error de Impresión.\nNº: "))) << shown()[0].text.toStdString();
    EXPECT_EQ(shown()[0].icon, vb::vbCritical);
    EXPECT_EQ(shown()[0].title, QStringLiteral("Remesas"));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FrmInfTalonesTest, EscCierraLaVentanaConElFocoEnUnControl)
{
    FrmInfTalones w;
    // The key goes to the focused child and has to reach the window from there. One window serves
    // the three rounds, as Escape hides it and show() brings it back. The list type is spelled out
    // because the pointers are of different classes.
    for (QWidget* control : std::initializer_list<QWidget*>{w.SprRemesas, w.optTipo[2], w.ChkActivos}) {
        SCOPED_TRACE(control->objectName().toStdString());
        w.show();
        w.activateWindow();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(FrmInfTalonesTest, LasRemesasSeVenEnterasEnSusColumnas)
{
    const QString larga = QStringLiteral("REMESA DE OTRAS ENTIDADES DEL DÍA DIECISÉIS DE MARZO, SEGUNDA ENTREGA");
    // The long description is stored before the window exists, because the list is loaded when it
    // opens.
    sql(QStringLiteral("UPDATE Remesas SET Descripcion = ? WHERE Descripcion = 'SEGUNDA'"), {larga});
    FrmInfTalones w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(descripciones(*w.SprRemesas).contains(larga));
    const QFontMetrics fm(w.SprRemesas->font());
    for (int r = 1; r <= w.SprRemesas->MaxRows(); ++r)
        for (int c : {2, 3}) {
            const QString texto = w.SprRemesas->GetText(c, r);
            // columnWidth counts columns from 0 and GetText from 1, hence c - 1.
            EXPECT_GE(w.SprRemesas->columnWidth(c - 1), fm.horizontalAdvance(texto)) << texto.toStdString();
        }
}

TEST_F(FrmInfTalonesTest, CapturaFrmInfTalones)
{
    FrmInfTalones w;
    clic(w.ChkRemesas);
    Capturas::guardar(&w, QStringLiteral("FrmInfTalones"));
    // The printed report only has to contain text here; its content is checked by the tests above.
    QString t = informe(0, 1, 1, 1);
    EXPECT_FALSE(t.isEmpty());
}

} // namespace

// The export window as a clerk uses it from one send to the next: the list
// in the order he reads it, what stays selected after a send, the process
// date typed from the keyboard and the amounts of the balance dialog.
#include "../shell/frmZVIFixture.h"

#include "FrmExportacion.h"
#include "TablaTextos.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmCuadreRemesa.h"
#include "frmEnvioZelv.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

const QString kZvt = QStringLiteral("ZELVARONE HASTA EL UMBRAL");
const QString kZvn = QStringLiteral("ZELVARONE SOBRE EL UMBRAL");
const QString kOen = QStringLiteral("OTRAS ENTIDADES SOBRE EL UMBRAL");

} // namespace

class FrmExportacionUsoTest : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n164=n\r\n");
        Globals::fijarAbridorURL([](const QUrl&) { return true; });
    }
    void TearDown() override
    {
        v.reset();
        frmZVIFixture::TearDown();
    }

    void abrir()
    {
        v = std::make_unique<FrmExportacion>();
        ASSERT_TRUE(v->Form_Load());
    }
    static void sql(const QString& s, const QVariantList& valores = {}) { gdbDatos->ejecutar(s, valores); }
    static qint64 id(const QString& descripcion)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE Descripcion = ?"), {descripcion})
            .value(0)
            .toLongLong();
    }
    static void renombrar(const QString& antes, const QString& despues)
    {
        sql(QStringLiteral("UPDATE Remesas SET Descripcion = ? WHERE IdRemesa = ?"), {despues, id(antes)});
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
    void seleccionar(const QString& descripcion)
    {
        v->SprRemesas->ClearSelection();
        v->SprRemesas->setRow(int(filas().indexOf(descripcion)) + 1);
        v->SprRemesas->setSelModeSelected(true);
    }
    void alEnviar()
    {
        Ventanas::alAbrir(QStringLiteral("frmEnvioZelv"), [](QDialog& d) {
            auto& e = static_cast<frmEnvioZelv&>(d);
            QTest::mouseClick(e.OptAccion[1], Qt::LeftButton, {}, QPoint(6, e.OptAccion[1]->height() / 2));
            QTest::mouseClick(e.CmdAceptar, Qt::LeftButton);
            return e.result();
        });
    }
    static bool enviada(const QString& descripcion)
    {
        return gdbDatos
                   ->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = ?"),
                              {id(descripcion)})
                   .value(0)
                   .toInt()
               > 0;
    }

    std::unique_ptr<FrmExportacion> v;
};

// Numbered remittances (the automatic distribution names them so) come in
// the order of their numbers, in both list modes.
TEST_F(FrmExportacionUsoTest, NumberedRemittancesAreListedInTheOrderOfTheirNumbers)
{
    renombrar(kOen, QStringLiteral("Remesa automática 10"));
    renombrar(kZvt, QStringLiteral("Remesa automática 4"));
    renombrar(kZvn, QStringLiteral("remesa automática 9"));
    abrir();
    EXPECT_EQ(filas(), (QStringList{QStringLiteral("Remesa automática 4"), QStringLiteral("remesa automática 9"),
                                    QStringLiteral("Remesa automática 10")}));
    EXPECT_EQ(seleccionadas(), filas()) << "the pending list still opens with every row selected";
}

// After a send the remaining remittances (of several types here) are not
// all selected again: a second "Generar" asks for a selection instead of
// refusing the mix of types.
TEST_F(FrmExportacionUsoTest, AfterASendTheRemainingRemittancesAreNotSelectedAgain)
{
    abrir();
    seleccionar(kZvn);
    alEnviar();
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    ASSERT_TRUE(enviada(kZvn));
    EXPECT_EQ(filas(), (QStringList{kOen, kZvt}));
    EXPECT_EQ(seleccionadas(), QStringList());

    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(MsgBox::shown().first().text, QStringLiteral("Seleccione al menos una remesa"));

    // What the clerk selects next goes, whatever was sent before; a send he
    // cancels leaves his selection as it was, for the next try.
    seleccionar(kZvt);
    QMetaObject::Connection cancelar =
        QObject::connect(v->ProgressBar1, &QProgressBar::valueChanged, v.get(), [this](int valor) {
            if (valor > 0 && v->cmdCancelar->isEnabled())
                QTest::mouseClick(v->cmdCancelar, Qt::LeftButton);
        });
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    QObject::disconnect(cancelar);
    ASSERT_FALSE(enviada(kZvt));
    EXPECT_EQ(seleccionadas(), QStringList{kZvt});
    alEnviar();
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    EXPECT_TRUE(enviada(kZvt));
    EXPECT_EQ(filas(), QStringList{kOen});
    EXPECT_EQ(seleccionadas(), QStringList());
}

// The process date is typed as well as picked: after a click in the box,
// with or without Home, the day's digits change it.
TEST_F(FrmExportacionUsoTest, TheProcessDateTakesTheDigitsTypedAfterAClickAndHome)
{
    abrir();
    v->show();
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    QDateEdit* fecha = v->dtpFecha;
    auto* caja = fecha->findChild<QLineEdit*>();
    ASSERT_NE(caja, nullptr);
    const QDate hoy = fecha->date();
    ASSERT_TRUE(hoy.isValid());
    const int dia = hoy.day() == 16 ? 17 : 16;
    const int inicio = caja->textMargins().left() + 3;
    const int entreDigitos = inicio + caja->fontMetrics().horizontalAdvance(QStringLiteral("1"));
    const int enElAno = inicio + caja->fontMetrics().horizontalAdvance(QStringLiteral("16/03/20"));
    const struct {
        const char* nombre;
        int x;
        bool inicioConHome;
    } casos[] = {
        {"before the day, then Home", inicio, true},
        {"between the day's digits", entreDigitos, false},
        {"in the year, then Home", enElAno, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        fecha->setDate(hoy);
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(c.x, caja->height() / 2));
        // The keys go where the window system sends them: the focused control.
        ASSERT_EQ(QApplication::focusWidget(), fecha);
        if (c.inicioConHome)
            QTest::keyClick(fecha, Qt::Key_Home);
        QTest::keyClicks(fecha, QString::number(dia));
        EXPECT_EQ(fecha->date(), QDate(hoy.year(), hoy.month(), dia)) << fecha->text().toStdString();
    }
}

// He types "2" into the day of the process date and generates by Generar's
// key, the day still open ("2/03/2026", more digits could follow) and the
// focus still in it: the date checked is the one he sees, a day in the
// past, refused as after a Tab closed the day; nothing is sent.
TEST_F(FrmExportacionUsoTest, TheProcessDateCheckedIsTheDayHeSeesWhenHeGeneratesWithTheDayOpen)
{
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "a Tab closed the day first" : "Alt+G at once");
        abrir();
        v->show();
        v->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
        seleccionar(kZvn);
        QDateEdit* fecha = v->dtpFecha;
        ASSERT_EQ(fecha->date(), QDate(2026, 3, 16));
        fecha->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fecha, Qt::Key_2);
        ASSERT_EQ(fecha->text(), QStringLiteral("2/03/2026"));
        if (tab)
            QTest::keyClick(fecha, Qt::Key_Tab);
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return !MsgBox::shown().isEmpty(); }, 5000));
        EXPECT_EQ(MsgBox::shown().first().text, QStringLiteral("La Fecha de Proceso debe de ser mayor o igual a la del día."));
        EXPECT_FALSE(enviada(kZvn));
        v.reset();
    }
}

// The balance dialog writes its amounts as the grids do, with the thousands
// separator; the comparison that opens it is unchanged.
TEST_F(FrmExportacionUsoTest, TheBalanceDialogShowsItsAmountsAsTheGridsDo)
{
    sql(QStringLiteral("UPDATE Remesas SET Importe = Importe + 100 WHERE IdRemesa = ?"), {id(kZvn)});
    abrir();
    seleccionar(kZvn);
    QStringList importes;
    Ventanas::alAbrir(QStringLiteral("frmCuadreRemesa"), [&importes](QDialog& d) {
        auto& c = static_cast<frmCuadreRemesa&>(d);
        importes = {c.LblImpRemesa->text(), c.LblImporteDoc->text()};
        QTest::mouseClick(c.optRevisar, Qt::LeftButton, {}, QPoint(6, c.optRevisar->height() / 2));
        QTest::mouseClick(c.cmdAceptar, Qt::LeftButton);
        return c.result();
    });
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    const int fila = int(filas().indexOf(kZvn)) + 1;
    EXPECT_EQ(importes, (QStringList{QStringLiteral("77.251,25"), QStringLiteral("77.250,25")}));
    EXPECT_EQ(importes.value(1), v->SprRemesas->GetText(5, fila)) << "as the list writes it";
    EXPECT_FALSE(enviada(kZvn));
}

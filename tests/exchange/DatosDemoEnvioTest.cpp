// The demo company's remittances still to send can be sent as they are:
// each one, alone, through "Generar", on the day the demo was made and on a
// later one.
#include "../shell/frmZVIFixture.h"

#include "FrmExportacion.h"
#include "Reloj.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmEnvioZelv.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class DatosDemoEnvioTest : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        // As the demo installation has it.
        gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n164=n\r\n");
    }
    static bool enviada(const QString& id)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = ?"), {id})
                   .value(0)
                   .toInt()
               > 0;
    }
    /// Generates each pending remittance alone, one after another, with the
    /// window's own process date; none is refused.
    void generarCadaUna()
    {
        const QList<std::pair<QString, QString>> todas = [] {
            FrmExportacion v;
            EXPECT_TRUE(v.Form_Load());
            return pendientes(v);
        }();
        ASSERT_EQ(todas.size(), 3) << "one of each kind but the one sent";
        for (const auto& [descripcion, id] : todas) {
            SCOPED_TRACE(descripcion.toStdString());
            FrmExportacion v;
            ASSERT_TRUE(v.Form_Load());
            v.SprRemesas->ClearSelection();
            bool listada = false;
            for (int fila = 1; fila <= v.SprRemesas->MaxRows(); ++fila) {
                if (v.SprRemesas->GetText(4, fila) != id)
                    continue;
                v.SprRemesas->setRow(fila);
                v.SprRemesas->setSelModeSelected(true);
                listada = true;
            }
            ASSERT_TRUE(listada);
            MsgBox::reset();
            Ventanas::alAbrir(QStringLiteral("frmEnvioZelv"), [](QDialog& d) {
                auto& e = static_cast<frmEnvioZelv&>(d);
                QRadioButton* luego = e.OptAccion[1];
                QTest::mouseClick(luego, Qt::LeftButton, {}, QPoint(6, luego->height() / 2));
                QTest::mouseClick(e.CmdAceptar, Qt::LeftButton);
                return e.result();
            });
            QTest::mouseClick(v.CmdGenera, Qt::LeftButton);
            QStringList cajas;
            for (const MsgBox::Shown& s : MsgBox::shown())
                if (s.kind != MsgBox::Kind::Window)
                    cajas << s.text;
            EXPECT_EQ(cajas, QStringList()) << "generated without a refusal";
            EXPECT_TRUE(enviada(id));
        }
    }
    /// The pending remittances the window lists: description and id.
    static QList<std::pair<QString, QString>> pendientes(FrmExportacion& v)
    {
        QList<std::pair<QString, QString>> r;
        for (int fila = 1; fila <= v.SprRemesas->MaxRows(); ++fila)
            r.append({v.SprRemesas->GetText(2, fila), v.SprRemesas->GetText(4, fila)});
        return r;
    }
};

TEST_F(DatosDemoEnvioTest, EachPendingRemittanceIsGeneratedAsItIsOnTheDayTheDemoWasMade)
{
    generarCadaUna();
}

TEST_F(DatosDemoEnvioTest, EachPendingRemittanceIsGeneratedAsItIsNineDaysLater)
{
    Reloj::fijar(QDateTime(QDate(2026, 3, 25), QTime(10, 0)));
    generarCadaUna();
}

} // namespace

/*
 * Checks the cheque search of CTalonesCtrl: which rows FiltrarDocumentos appends, in what order,
 * and how they are worded, totalled, coloured and locked. SetUp puts one search criterion in a
 * global list; a test then stores remittances, accounts and cheques, runs the search and compares
 * the rows with literal text. The criteria must be in place before the search, because an empty
 * list makes it fail. Amounts are stored in cents and come back as text with a decimal comma.
 */
#include "CriteriosConsulta.h"
#include "CTalonesCtrl.h"
#include "RemesasCtrlFixture.h"

namespace {

using Fila = CTalonesCtrl::FilaConsulta;
using Clase = CTalonesCtrl::ClaseFila;

constexpr int kCodDocumento = 9;

class TalonesCtrlConsultaTest : public RemesasCtrlFixture {
protected:
    void SetUp() override
    {
        RemesasCtrlFixture::SetUp();
        gstrIdRemesaSR = QStringLiteral("3");
        // A single condition, field 9 equal to 4200, with no connector because nothing precedes
        // it. Cheques with another document code stay out of the results.
        gCriteriosConsulta = {CriterioConsulta{CriterioConsulta::Conector::Ninguno, kCodDocumento, QStringLiteral("="),
                                               QStringLiteral("4200")}};
    }
    void TearDown() override
    {
        // The criteria list is global and outlives the test object, so it is emptied before the
        // base fixture is torn down.
        gCriteriosConsulta.clear();
        RemesasCtrlFixture::TearDown();
    }

    static std::vector<Fila> filtrar()
    {
        std::vector<Fila> filas;
        // False is expected both with and without rows, so the return value does not tell whether
        // anything was found; the vector does.
        EXPECT_FALSE(CTalonesCtrl().FiltrarDocumentos(filas));
        return filas;
    }
    /// The row as one line: class, picture and the twelve cells.
    static QString linea(const Fila& f)
    {
        // Indexed by the numeric value of ClaseFila: a reordered or added class needs the same
        // change here, and a value above 3 would read past the array.
        static const char* clases[] = {"C", "D", "S", "T"};
        return QString::fromLatin1(clases[int(f.clase)]) + QLatin1Char('|') + QString::number(f.imagen)
               + QLatin1Char('|') + f.celdas.join(QLatin1Char('|'));
    }
};

TEST_F(TalonesCtrlConsultaTest, RowsAreGroupedByTypeWithSubtotalsAndATotal)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Marzo O'Brien"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("   "));
    remesa(3, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    // The only remittance under B02. Its cheque 40, of 777 cents, must appear neither as a row nor
    // in the total.
    remesa(4, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("Ajena"));
    envio(1, {1}, QStringLiteral("2026-03-10"));
    // With two shipments of the same remittance, the rows show the later date, 12/03/2026.
    envio(2, {1}, QStringLiteral("2026-03-12"));
    cuenta(1, QStringLiteral("00491234561234567890"), QStringLiteral("C01"), QStringLiteral("CLIENTE UNO"));
    // Customer GEN exists with a NULL name and is shown as GENERICO. Account 3 belongs to NADIE,
    // who has no customer row, so its name cell stays blank while the account is still shown.
    sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('GEN', NULL)"));
    sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                       "VALUES (2, '21001111220123456789', 'GEN'), (3, '30580000001234567890', 'NADIE')"));
    talon(10, 1, 1, 123456, 1, QStringLiteral("0000002"));
    talon(11, 1, QVariant(), 1, 2, QStringLiteral("0000001"), QVariant());
    talon(20, 2, 2, 0, 3, QStringLiteral("0000003"));
    // A NULL amount gives a blank cell and adds nothing: the ZVT subtotal of 0,50 comes from
    // cheque 21 alone.
    sql(QStringLiteral("UPDATE Talones SET Importe = NULL WHERE IdTalon = 20"));
    talon(21, 2, 3, 50, 4, QStringLiteral("0000004"));
    talon(30, 3, QVariant(), 1000, 1, QStringLiteral("0000005"));
    talon(40, 4, QVariant(), 777, 1);

    const std::vector<Fila> filas = filtrar();
    QStringList lineas;
    for (const Fila& f : filas)
        lineas << linea(f);
    const QString d = QString(QChar(0x00B7));
    // Groups come in order of type code (OET, SR, ZVT), and cheque 11 precedes cheque 10, so the
    // order is not by id. The first subtotal is 123456 + 1 = 123457 cents, or 1.234,57; the total
    // is 123457 + 1000 + 50 = 124507 cents, or 1.245,07.
    const QStringList esperado{
        QStringLiteral("C|0||OET|") + gstrOtrasEntMenor + QStringLiteral("|||||||||"),
        QStringLiteral("D|8|||Marzo O'Brien|||0000001|4200||12/03/2026|0,01|11|1"),
        QStringLiteral("D|7|||Marzo O'Brien|CLIENTE UNO|0049") + d + QStringLiteral("1234") + d + QStringLiteral("56") + d
            + QStringLiteral("1234567890|0000002|4200|01/04/2026|12/03/2026|1.234,56|10|1"),
        QStringLiteral("S|0|||||||||Subtotal|1.234,57||"),
        QStringLiteral("C|0||SR|ALTA DOCUMENTOS|||||||||"),
        QStringLiteral("D|7|||DOCUMENTOS|||0000005|4200|01/04/2026||10,00|30|3"),
        QStringLiteral("S|0|||||||||Subtotal|10,00||"),
        QStringLiteral("C|0||ZVT|") + gstrZelvMenor + QStringLiteral("|||||||||"),
        QStringLiteral("D|9||||GENERICO|2100") + d + QStringLiteral("1111") + d + QStringLiteral("22") + d
            + QStringLiteral("0123456789|0000003|4200|01/04/2026|||20|2"),
        QStringLiteral("D|12|||||3058") + d + QStringLiteral("0000") + d + QStringLiteral("00") + d
            + QStringLiteral("1234567890|0000004|4200|01/04/2026||0,50|21|2"),
        QStringLiteral("S|0|||||||||Subtotal|0,50||"),
        QStringLiteral("T|0|||||||||Total|1.245,07||"),
    };
    EXPECT_EQ(lineas, esperado);

    // Shading, emphasis and locking.
    for (const Fila& f : filas) {
        switch (f.clase) {
        case Clase::Cabecera:
            EXPECT_EQ(f.fondo, QColor(224, 224, 224));
            EXPECT_TRUE(f.bloqueada && f.etiquetaNegrita && !f.negrita);
            break;
        case Clase::Subtotal:
            EXPECT_EQ(f.fondo, QColor(224, 224, 224));
            EXPECT_TRUE(f.negrita && !f.bloqueada);
            break;
        case Clase::Total:
            EXPECT_EQ(f.fondo, QColor(255, 255, 192));
            EXPECT_TRUE(f.negrita);
            break;
        case Clase::Documento:
            EXPECT_EQ(f.fondo, QColor(255, 255, 255));
            EXPECT_TRUE(!f.negrita && !f.etiquetaNegrita && !f.bloqueada);
            break;
        }
    }
    EXPECT_EQ(filas.back().celda(CTalonesCtrl::ColImporte), "1.245,07");
}

TEST_F(TalonesCtrlConsultaTest, NothingFoundAddsNoRowAndRowsAreAppended)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OEN"));
    talon(10, 1, QVariant(), 100, 1, QStringLiteral("1"), QVariant(), QStringLiteral("7700"));
    EXPECT_TRUE(filtrar().empty());

    std::vector<Fila> filas(1);
    sql(QStringLiteral("UPDATE Talones SET CodDoc = '4200'"));
    CTalonesCtrl().FiltrarDocumentos(filas);
    // The row already in the vector is kept and header, cheque, subtotal and total follow it: 1 +
    // 4 = 5. Index 1 is therefore the header and index 4 the total.
    ASSERT_EQ(filas.size(), 5u);
    EXPECT_EQ(filas[1].celda(CTalonesCtrl::ColTipo), "OEN");
    EXPECT_EQ(filas[1].celda(CTalonesCtrl::ColRemesa), gstrOtrasEntMayor);
    EXPECT_EQ(filas[4].celda(CTalonesCtrl::ColImporte), "1,00");

    // Dates follow the run's format.
    gstrFormatoFecha = QStringLiteral("mm/dd/yyyy");
    sql(QStringLiteral("UPDATE Talones SET FecVto = '2026-04-02'"));
    // filtrar starts from an empty vector, so here index 1 is the cheque, right after the header.
    EXPECT_EQ(filtrar()[1].celda(CTalonesCtrl::ColVto), "04/02/2026");
}

TEST_F(TalonesCtrlConsultaTest, AFailureOfTheSearchReachesTheCaller)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OEN"));
    talon(10, 1);
    gCriteriosConsulta.clear();
    std::vector<Fila> filas;
    // Without criteria the search raises InvalidCall, and the caller's vector is left without
    // rows.
    EXPECT_EQ(fallaCon([&] { CTalonesCtrl().FiltrarDocumentos(filas); }).number(), ErrNum::InvalidCall);
    EXPECT_TRUE(filas.empty());
}

TEST_F(TalonesCtrlConsultaTest, PicturesAndLabels)
{
    // States 1 to 4 have a picture of their own; 0 and 5, outside that range, give 0 instead of an
    // error.
    const std::pair<int, int> estados[] = {{1, 7}, {2, 8}, {3, 9}, {4, 12}, {0, 0}, {5, 0}};
    for (const auto& [estado, imagen] : estados)
        EXPECT_EQ(CTalonesCtrl::ImagenEstado(estado), imagen) << estado;
    EXPECT_EQ(CTalonesCtrl::EtiquetaTipo(QStringLiteral("ZVN")), gstrZelvMayor);
    EXPECT_EQ(CTalonesCtrl::EtiquetaTipo(QStringLiteral("SR")), "ALTA DOCUMENTOS");
    EXPECT_EQ(CTalonesCtrl::EtiquetaTipo(QStringLiteral("XX")), "");
}

} // namespace

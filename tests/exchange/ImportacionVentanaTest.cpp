// A whole send file imported end to end into the test database, its
// incidences written into a window's controls reached by name, as the
// import window will hand them over.

#include "DigitosControl.h"
#include "ImportacionFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

/// The controls of a test window, found by their names.
class ControlesDeVentana : public ControlesImportacion {
public:
    // Holds the window by reference, so the window has to outlive this object and any import that
    // was handed it.
    explicit ControlesDeVentana(QWidget& w) : m_w(w) {}
    // Reads the whole text back and sets it again with `t` at its end. No line break is added, as
    // appendPlainText would do, so the caller's text carries its own.
    void agregarIncidencias(const QString& t) override { caja()->setPlainText(caja()->toPlainText() + t); }
    void fijarIncidencias(const QString& t) override { caja()->setPlainText(t); }
    QString incidencias() const override { return caja()->toPlainText(); }
    // findChild gives null for a name the window lacks and the result is used unchecked: the test
    // must create and name each control before it is asked for.
    QString txtRemesa() const override { return m_w.findChild<QLineEdit*>(QStringLiteral("txtRemesa"))->text(); }
    void mostrarContadores(const ContadoresImportacion& c) override
    {
        const auto poner = [&](const char* nombre, qint32 valor) {
            m_w.findChild<QLabel*>(QString::fromLatin1(nombre))->setText(QString::number(valor));
        };
        poner("LblTalonesImp", c.TalonesImp);
        poner("LblTalonesErroneas", c.TalonesErroneas);
    }

private:
    // Looked up by name at each call, so nothing here depends on when the box was added to the
    // window.
    QPlainTextEdit* caja() const { return m_w.findChild<QPlainTextEdit*>(QStringLiteral("txtIncidencias")); }
    QWidget& m_w;
};

class ImportacionVentana : public ImportacionTest {};

TEST_F(ImportacionVentana, AWholeFileEndToEndWithItsIncidencesInTheWindowAndItsErrorFile)
{
    QWidget ventanaPrueba;
    // Adding a widget to this layout makes it a child of the window: that is how findChild reaches
    // the controls, and why they are created without a parent and never deleted here.
    auto* capa = new QVBoxLayout(&ventanaPrueba);
    auto* caja = new QPlainTextEdit;
    caja->setObjectName(QStringLiteral("txtIncidencias"));
    auto* nombre = new QLineEdit(QStringLiteral("DESDE VENTANA"));
    nombre->setObjectName(QStringLiteral("txtRemesa"));
    capa->addWidget(caja);
    capa->addWidget(nombre);
    for (const char* n : {"LblTalonesImp", "LblTalonesErroneas"}) {
        auto* l = new QLabel;
        l->setObjectName(QString::fromLatin1(n));
        capa->addWidget(l);
    }
    ControlesDeVentana deVentana(ventanaPrueba);

    const QString numero = QStringLiteral("0000777");
    const QString codigo = QStringLiteral("9012");
    // Twenty digits: 0-3 are 9163, 4-7 are 0001, 8-9 the control digits and 10-19 are 1230000001.
    // The record "20" below cuts them at those offsets and places the control digits after the
    // account number, at 57.
    const QString cuentaCli = QStringLiteral("91630001") + Globals::strDigitosControl(QStringLiteral("91630001"),
                                                                                      QStringLiteral("1230000001"))
                              + QStringLiteral("1230000001");
    // Each pair is a position and the text put there. In the "20" the fields from 39 on touch each
    // other (39+4=43, 43+4=47, 47+10=57, 57+2=59), so a text of another length would run into its
    // neighbour. The "40" has to agree with the rest: the same 50000 as the "20", one document and
    // four lines.
    const QStringList lineas = {
        registro("10", {{5, QStringLiteral("B01")}, {27, QStringLiteral("ZVT")}, {30, QStringLiteral("160326")},
                        {36, QStringLiteral("160326")}}),
        registro("20", {{15, QStringLiteral("CLI")}, {27, numero}, {34, Globals::strDigitoControlDocumento(codigo + numero)},
                        {39, cuentaCli.mid(0, 4)}, {43, cuentaCli.mid(4, 4)}, {47, cuentaCli.mid(10)},
                        {57, cuentaCli.mid(8, 2)}, {59, codigo}, {63, Globals::strDigitoControlEntidad(codigo)},
                        {64, QStringLiteral("0000000050000")}, {77, QStringLiteral("170326")}, {83, QStringLiteral("N")}}),
        registro("25", {{27, QStringLiteral("Cliente Uno")}, {80, QStringLiteral("uno@example.com")}}),
        registro("40", {{27, QStringLiteral("000000000050000")}, {42, QStringLiteral("0000000001")},
                        {52, QStringLiteral("0000000004")}}),
    };
    QByteArray bytes;
    for (const QString& l : lineas)
        bytes += CodePage::aWindows1252(l) + "\r\n";
    const QString ruta = carpeta.write(QStringLiteral("envio.csb"), bytes);

    CExportImport importacion(&deVentana);
    importacion.arrClientes = QStringList{QString()};
    importacion.arrOrdenantes = QStringList{QString()};
    importacion.strTiposDocumento = kTipos;
    // Set before the import starts, since the findings are appended after it. The box gives its
    // line breaks back as a single \n.
    deVentana.fijarIncidencias(QStringLiteral("** COMENZANDO LA IMPORTACIÓN **\r\n\r\n"));
    ASSERT_TRUE(importacion.Abrir_Fichero(ruta));
    {
        // The reading runs inside one transaction, committed before the file is closed and the
        // counters and error file are written.
        TransaccionBD t;
        importacion.LeerImportacion(ruta, QStringLiteral("DESDE VENTANA"), QStringLiteral("ZVT"));
        t.commit();
    }
    importacion.Cerrar_Fichero();
    deVentana.mostrarContadores({.TalonesImp = importacion.lngTalonesImp, .TalonesErroneas = importacion.lngTalonesErroneas});
    // Written last, when the box already holds the findings; for envio.csb the name is envio.err.
    importacion.RellenaFicheroLog(CExportImport::nombreFicheroLog(ruta));

    // One finding: due a day after the process date. The header carries no
    // company account.
    const QString esperado = QStringLiteral("** COMENZANDO LA IMPORTACIÓN **\n\n"
                                            "Error en el ordenante nº 1 - Cuenta Incorrecta\n"
                                            "Error en el documento nº 1 - La fecha Vto. es mayor que la fecha de proceso de "
                                            "la remesa \n");
    EXPECT_EQ(caja->toPlainText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), esperado);
    // The one document counts both as imported and as erroneous: its late due date is reported,
    // yet it is still stored.
    EXPECT_EQ(ventanaPrueba.findChild<QLabel*>(QStringLiteral("LblTalonesImp"))->text(), QStringLiteral("1"));
    EXPECT_EQ(ventanaPrueba.findChild<QLabel*>(QStringLiteral("LblTalonesErroneas"))->text(), QStringLiteral("1"));
    // The inner joins give a row only if the document is linked to its remittance, account and
    // client, so this checks the links as well as the values.
    EXPECT_EQ(texto("SELECT R.Descripcion || '|' || T.Estado || '|' || C.Nombre || '|' || C.Email FROM Talones T "
                    "JOIN Remesas R ON R.IdRemesa = T.IdRemesa JOIN Cuentas_Cliente CC ON CC.IdCuentaCliente = T.IdCuentaCliente "
                    "JOIN Clientes C ON C.IdCliente = CC.IdCliente"),
              QStringLiteral("DESDE VENTANA|3|Cliente Uno|uno@example.com"));
    // The log row keeps the bare message, without the "Error en el documento nº 1 - " that the
    // window shows before it.
    EXPECT_EQ(texto("SELECT Descripcion FROM LogImportaciones"),
              QStringLiteral("La fecha Vto. es mayor que la fecha de proceso de la remesa "));
    const QByteArray error = leer(carpeta.file(QStringLiteral("envio.err")));
    // The file is the box's text in Windows-1252 plus one closing \r\n; the breaks inside it stay
    // \n, as toPlainText returns them.
    EXPECT_EQ(error, CodePage::aWindows1252(caja->toPlainText() + QStringLiteral("\r\n")));
}

} // namespace

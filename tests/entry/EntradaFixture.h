#pragma once

#include "BaseDatos.h"
#include "Coleccion.h"
#include "Comunica.h"
#include "DigitosControl.h"
#include "FrmMantenimientoTalones.h"
#include "Reloj.h"
#include "VariablesGlobales.h"
#include "VentanaTest.h"
#include "cConexion.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

/// The cheque-entry window on a small company: a remittance of each type,
/// customers with one, two or shared accounts, a few stored documents and
/// the demo's document-types file.
class EntradaFixture : public VentanaTest {
protected:
    static constexpr double kZVT = 10, kZVN = 11, kOET = 12, kOEN = 13, kSR = 1;
    static constexpr double kTalonOET = 100, kTalonZVNAjeno = 101, kTalonEstado4 = 102;

    /// A full 20-digit account of entity and office `eo` and number `n`.
    static QString cuenta(const QString& eo, const QString& n)
    {
        return eo + Globals::strDigitosControl(eo, n) + n;
    }
    static QString cuentaUno() { return cuenta(QStringLiteral("00491500"), QStringLiteral("1234567890")); }
    static QString cuentaZV1() { return cuenta(QStringLiteral("91630001"), QStringLiteral("0000000001")); }
    static QString cuentaVarias1() { return cuenta(QStringLiteral("00810200"), QStringLiteral("2222222222")); }
    static QString cuentaVarias2() { return cuenta(QStringLiteral("00810200"), QStringLiteral("3333333333")); }
    static QString cuentaCompartida() { return cuenta(QStringLiteral("21000418"), QStringLiteral("4444444444")); }
    static QString cuentaRara() { return cuenta(QStringLiteral("01820100"), QStringLiteral("5555555555")); }
    /// A read of the reader: document `numDoc` of code `tipo` for `importe`,
    /// drawn on account `c`, due `fechaVto` (none when empty).
    static Coleccion lecturaDeCuenta(const QString& numDoc, const QString& importe = QStringLiteral("40.000,00"),
                                     const QString& tipo = QStringLiteral("4200"),
                                     const QString& fechaVto = QString(), const QString& c = cuentaUno())
    {
        Coleccion d;
        d.Add(c.mid(0, 4), QStringLiteral("Entidad"));
        d.Add(c.mid(4, 4), QStringLiteral("Oficina"));
        d.Add(c.mid(10), QStringLiteral("Cuenta"));
        d.Add(importe, QStringLiteral("Importe"));
        d.Add(numDoc, QStringLiteral("NumDoc"));
        d.Add(tipo, QStringLiteral("TipoDoc"));
        d.Add(fechaVto, QStringLiteral("FechaVto"));
        return d;
    }
    /// The account as the choice panel writes it.
    static QString conPuntos(const QString& c)
    {
        return c.mid(0, 4) + QStringLiteral("·") + c.mid(4, 4) + QStringLiteral("·") + c.mid(8, 2)
               + QStringLiteral("·") + c.mid(10);
    }

    void SetUp() override
    {
        VentanaTest::SetUp();
        gstrFicheroTiposDoc = sourcePath(QStringLiteral("tools/demo/TiposDocumento.txt"));
        auto sql = [](const char* s, const QVariantList& v = {}) { gdbDatos->ejecutar(QString::fromUtf8(s), v); };
        const QString emp = kIdOrdenante;
        for (const auto& [id, tipo] : std::initializer_list<std::pair<int, const char*>>{
                 {10, "ZVT"}, {11, "ZVN"}, {12, "OET"}, {13, "OEN"}})
            sql("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, Importe) "
                "VALUES (?, ?, ?, '2026-03-01', '2026-03-20', ?, 0)",
                {id, emp, QStringLiteral("REMESA ") + QString::fromLatin1(tipo), QString::fromLatin1(tipo)});
        const auto cliente = [&](const QString& id, const QString& nombre) {
            sql("INSERT INTO Clientes (IdCliente, Nombre, Referencia, Telefono, Movil, Email) VALUES (?, ?, ?, ?, ?, ?)",
                {id, nombre, QStringLiteral("REF-") + id.left(8), QStringLiteral("912345678"), QStringLiteral("612345678"),
                 QStringLiteral("a@b.es")});
        };
        const auto cta = [&](int id, const QString& c, const QString& cli) {
            sql("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) VALUES (?, ?, ?, ?)",
                {id, c, cli, Globals::strDigitosIBAN(c) + c});
        };
        cliente(QStringLiteral("UNO"), QStringLiteral("CLIENTE UNO"));
        cliente(QStringLiteral("ZV1"), QStringLiteral("CLIENTE PROPIO"));
        cliente(QStringLiteral("VARIAS"), QStringLiteral("CLIENTE DE VARIAS"));
        cliente(QStringLiteral("COMP1"), QStringLiteral("PRIMERO COMPARTIDO"));
        cliente(QStringLiteral("COMP2"), QStringLiteral("SEGUNDO COMPARTIDO"));
        cliente(QStringLiteral("O'B%_1"), QStringLiteral("O'BRIEN"));
        cta(1, cuentaUno(), QStringLiteral("UNO"));
        cta(2, cuentaZV1(), QStringLiteral("ZV1"));
        cta(3, cuentaVarias1(), QStringLiteral("VARIAS"));
        cta(4, cuentaVarias2(), QStringLiteral("VARIAS"));
        cta(5, cuentaCompartida(), QStringLiteral("COMP1"));
        cta(6, cuentaCompartida(), QStringLiteral("COMP2"));
        cta(7, cuentaRara(), QStringLiteral("O'B%_1"));
        const auto talon = [&](int id, int remesa, int cuentaId, int estado, const QString& numDoc) {
            sql("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, IndCobroTimbre, "
                "Importe, RefTal, NumDoc, ChkDoc, Estado) VALUES (?, ?, ?, '4200', ?, NULL, '', 123450, '', ?, ?, ?)",
                {id, remesa, cuentaId, Globals::strDigitoControlEntidad(QStringLiteral("4200")), numDoc,
                 Globals::strDigitoControlDocumento(QStringLiteral("4200") + numDoc), estado});
        };
        talon(100, 12, 1, 1, QStringLiteral("0000123"));
        talon(101, 11, 1, 1, QStringLiteral("0000124"));
        talon(102, 12, 1, 4, QStringLiteral("0000125"));
        sql("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) VALUES "
            "(100, 1, 'F-1', 'PRIMERA', 100000), (100, 2, 'F-2', 'SEGUNDA', 23450)");
    }

    void TearDown() override
    {
        cerrarVentana();
        VentanaTest::TearDown();
    }

    /// Destroys the window as a test leaves it: the reads it still holds are
    /// refused by name, answered here.
    /// What each editable box of the window shows, by name.
    QMap<QString, QString> textosDeLasCajas() const
    {
        QMap<QString, QString> textos;
        for (const QLineEdit* l : w->findChildren<QLineEdit*>())
            if (!l->isReadOnly() && l->isVisible() && !l->objectName().isEmpty())
                textos.insert(l->objectName(), l->text());
        for (const QComboBox* c : w->findChildren<QComboBox*>())
            if (c->isVisible())
                textos.insert(c->objectName(), c->currentText());
        for (const QDateEdit* d : w->findChildren<QDateEdit*>())
            if (d->isVisible())
                textos.insert(d->objectName(), d->text());
        return textos;
    }
    /// The boxes whose text changed from `antes` to `despues`, each with
    /// what it shows then: "name=text, ...".
    static QString cambiadas(const QMap<QString, QString>& antes, const QMap<QString, QString>& despues)
    {
        QStringList lista;
        for (auto c = despues.cbegin(); c != despues.cend(); ++c)
            if (antes.value(c.key()) != c.value())
                lista << c.key() + QStringLiteral("=") + c.value();
        return lista.join(QStringLiteral(", "));
    }
    void cerrarVentana()
    {
        if (!w)
            return;
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "answers left for another box";
        for (int i = w->avisosAlCerrar(); i > 0; --i)
            MsgBox::nextAnswer([](const MsgBox::Shown& s) {
                EXPECT_TRUE(s.text.endsWith(QStringLiteral("Vuelva a pasarlo por la lectora."))
                            || s.text.endsWith(QStringLiteral("Vuelva a pasarlos por la lectora.")))
                    << s.text.toStdString();
                EXPECT_EQ(s.title, QStringLiteral("Mantenimiento de Talones"));
                return vb::vbOK;
            });
        w.reset();
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    }

    /// The window opened on `remesa` for document `talon` (0: a new one),
    /// shown, active and loaded. With `principal`, or in the key tests, as
    /// the program opens it: modal, over `principal` when given.
    FrmMantenimientoTalones& abrir(double remesa, double talon = 0, QWidget* principal = nullptr)
    {
        // He opens it some time after the last box he answered: the moment
        // after it, the application's, is over.
        Reloj::avanzar(Comunica::kMomentoMs);
        w = std::make_unique<FrmMantenimientoTalones>();
        if (principal || m_comoElPrograma)
            comoElPrograma(*w, principal);
        w->IdRemesa = remesa;
        w->IdTalon = talon;
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        entregarPendientes();
        return *w;
    }

    /// Types `texto` into `caja` as the user does (after clicking into it).
    void teclear(QWidget* caja, const QString& texto)
    {
        caja->setFocus();
        entregarPendientes();
        QTest::keyClicks(caja, texto);
        entregarPendientes();
    }
    /// Moves the focus away from the box, as a click elsewhere does.
    void salir(QWidget* caja)
    {
        caja->setFocus();
        w->cmdxCancelar->setFocus();
        entregarPendientes();
    }
    /// Empties `caja` as the user does: caret at the end, then Backspace.
    void vaciar(QLineEdit* caja)
    {
        caja->setFocus();
        entregarPendientes();
        QTest::keyClick(caja, Qt::Key_End);
        // As many as it holds: a box the window refills stays refilled.
        for (qsizetype i = caja->text().size(); i > 0; --i)
            QTest::keyClick(caja, Qt::Key_Backspace);
        entregarPendientes();
    }
    /// Types a whole document with the keys: the account boxes (the entity
    /// only when it is free), the amount, the number, the code and their
    /// check digits. The code leaves today's date uncovered for 42xx.
    void teclearDocumento(const QString& cuenta20, const QString& importe, const QString& codigo,
                          const QString& numero)
    {
        if (!w->txtEntidad->isReadOnly())
            teclear(w->txtEntidad, cuenta20.mid(0, 4));
        teclear(w->txtOficina, cuenta20.mid(4, 4));
        teclear(w->txtDC, cuenta20.mid(8, 2));
        teclear(w->txtNumCuenta, cuenta20.mid(10));
        teclear(w->txtNumImporte, importe);
        teclear(w->txtNumDoc, numero);
        teclear(w->txtChkDocumento, Globals::strDigitoControlDocumento(codigo + numero));
        teclear(w->cboCodDoc, codigo);
        teclear(w->txtChkCodDoc, Globals::strDigitoControlEntidad(codigo));
    }
    /// Moves the due date on by `dias` with the Up key on its day.
    void subirVencimiento(int dias)
    {
        QWidget* fecha = w->findChild<QWidget*>(QStringLiteral("dtpFecha"));
        fecha->setFocus();
        entregarPendientes();
        for (int i = 0; i < dias; ++i)
            QTest::keyClick(fecha, Qt::Key_Up);
        entregarPendientes();
    }
    /// The stored documents with number `numero`.
    static qint64 guardados(const QString& numero)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT COUNT(*) FROM Talones WHERE NumDoc = ?"), {numero});
        return rs.value(0).toLongLong();
    }
    static QWidget* foco() { return QApplication::focusWidget(); }

    /// The next message box: checks its text and title, answers `boton`.
    static void espera(const QString& texto, int boton = vb::vbOK, const QString& titulo = QStringLiteral("Talvenor"))
    {
        MsgBox::nextAnswer([=](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, texto);
            EXPECT_EQ(s.title, titulo);
            return boton;
        });
    }

    std::unique_ptr<FrmMantenimientoTalones> w;
    /// The key tests open the window modal, as the program does.
    bool m_comoElPrograma = false;
};

#pragma once

// What the bulk-capture window's tests share: the demo company's bag, the
// cashier as the clerk, the demo's document types, and the window torn down
// with the hooks it set.

#include "CRemesasDB.h"
#include "CUsuariosCtrl.h"
#include "Capturas.h"
#include "Comunica.h"
#include "DatosDemo.h"
#include "EntradaX.h"
#include "FrmAltasMasivas.h"
#include "FrmMantenimientoTalones.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TeclaSostenida.h"
#include "VariablesGlobales.h"
#include "VentanaTest.h"
#include "fpSpread.h"
#include "cConexion.h"
#include "frmZVI.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

inline Recordset consulta(const QString& sql, const QVariantList& valores = {})
{
    Recordset rs;
    gobjConexion->openrecordset(rs, sql, valores);
    return rs;
}

/// A small TIFF, as the reader writes it.
inline QByteArray tiff(int ancho, QRgb color)
{
    QImage img(ancho, ancho / 2, QImage::Format_RGB32);
    img.fill(color);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "TIFF");
    return b;
}

/// A good read of customer CLI004's account (2100 0400 4000000055) with
/// document number `numero`.
inline Coleccion lecturaCLI004(const QString& numero)
{
    Coleccion d;
    d.Add(QStringLiteral("2100"), QStringLiteral("Entidad"));
    d.Add(QStringLiteral("0400"), QStringLiteral("Oficina"));
    d.Add(QStringLiteral("4000000055"), QStringLiteral("Cuenta"));
    d.Add(QStringLiteral("250,00"), QStringLiteral("Importe"));
    d.Add(numero, QStringLiteral("NumDoc"));
    d.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
    d.Add(QString(), QStringLiteral("FechaVto"));
    return d;
}

/// The read `d` as the reader gives it when it could not read the account
/// number: the item is there, empty.
inline Coleccion sinCuenta(Coleccion d)
{
    d.Remove(QStringLiteral("Cuenta"));
    d.Add(QString(), QStringLiteral("Cuenta"));
    return d;
}

/// The front and back scans of a read of entity 2100, as the reader writes
/// them into the image folder.
inline void escaneosLectura(const QString& carpeta, const QString& numero, int ancho, QRgb anverso, QRgb reverso)
{
    for (const auto& [lado, color] : {std::pair{"ANV", anverso}, std::pair{"REV", reverso}}) {
        QFile f(QDir(carpeta).filePath(QLatin1String(lado) + QStringLiteral("2100") + numero + QStringLiteral(".TIF")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tiff(ancho, color));
    }
}

class AltasMasivasFixture : public VentanaTest {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        Capturas::cargarDatosDemo();
        gstrIdRemesaSR = QString::number(qint64(CRemesasDB().GetIdRemesaEmpresaSR()));
        glngIdUsuario = CUsuariosCtrl().getIdUsuario(DatosDemo::cajero());
        gstrFicheroTiposDoc = carpeta.write(QStringLiteral("tipos.txt"),
                                            "[TIPOS VALIDOS]\r\nCheque=42\r\nPagare=82\r\n[TIPOS VISIBLES]\r\n"
                                            "4200=4200 Cheque\r\n8200=8200 Pagar\xe9\r\n");
        punteroFuera();
    }
    void TearDown() override
    {
        w.reset();
        if (m_contestador)
            dejarDeContestar();
        punteroFuera();
        frmZVI::reiniciarComandos();
        FrmAltasMasivas::fijarVentanaAmpliacion({});
        VentanaTest::TearDown();
    }

    fpSpread* grid() const { return w->sprOrdenes; }
    /// The document window opened over bulk capture, up, with what waited
    /// delivered: he types a new amount, so that leaving asks whether to
    /// leave unsaved.
    void cambiarImporte(FrmMantenimientoTalones& ficha)
    {
        ficha.activateWindow();
        entregarPendientes();
        EntradaX::clic(ficha.txtNumImporte);
        ficha.txtNumImporte->selectAll();
        EntradaX::pulsar(Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    }
    QString celda(int col, int fila) const { return grid()->GetText(col, fila); }
    /// The editor open on the grid (one just closed may wait to be deleted).
    QLineEdit* editor() const
    {
        if (!grid()->EditMode())
            return nullptr;
        for (QLineEdit* e : grid()->findChildren<QLineEdit*>(QStringLiteral("fpSpreadEditor")))
            if (e->isVisible())
                return e;
        return nullptr;
    }
    /// Opens the editor of cell (`col`, `fila`) of `g` as a clerk does (to
    /// the cell, F2), empties it and types `texto`; the editor, left open, or
    /// null.
    static QLineEdit* empezarATeclear(fpSpread* g, int col, int fila, const QString& texto)
    {
        g->SetActiveCell(col, fila);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_F2);
        QApplication::processEvents();
        auto* e = g->findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor"));
        if (!e)
            return nullptr;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        return e;
    }
    /// Types a new amount into row `fila` as a clerk does: to the cell, F2,
    /// the text, Enter.
    void teclearImporte(int fila, const QString& texto)
    {
        auto* e = empezarATeclear(grid(), AltaMasiva::ColImporte, fila, texto);
        ASSERT_NE(e, nullptr);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    /// The stored document's id on row `fila`.
    double id(int fila) const { return celda(AltaMasiva::ColIdTalon, fila).toDouble(); }
    /// The window open on screen with its first layout done. With
    /// `principal`, or in the key tests, as the program opens it: modal,
    /// over `principal` when given.
    FrmAltasMasivas& abrir(QWidget* principal = nullptr)
    {
        pasadoElMomento();
        w = std::make_unique<FrmAltasMasivas>();
        if (principal || m_comoElPrograma)
            comoElPrograma(*w, principal);
        w->show();
        QApplication::processEvents();
        return *w;
    }

    /// He opens a window some time after the last box he answered: the
    /// moment after it, the application's, is over.
    static void pasadoElMomento() { Reloj::avanzar(Comunica::kMomentoMs); }
    /// He has seen where the last read took him before his next key: a key
    /// sooner than that was typed on the cell he saw before it.
    static void vistaLaLectura() { Reloj::avanzar(OrigenTeclas::kSinVerMs + 1); }

    /// The clerk's hand off the mouse: no button held (a test elsewhere may
    /// have left one down), the pointer away from every window.
    static void punteroFuera()
    {
        struct Nadie : QWidget {
            void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
        } nadie;
        for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QGuiApplication::mouseButtons() & b)
                QTest::mouseRelease(&nadie, b);
        EntradaX::soltarBoton();
        EntradaX::fuera();
        QCursor::setPos(QPoint(-5000, -5000));
        QApplication::processEvents();
    }

    /// From here on every box is answered as a clerk in a hurry answers it:
    /// its default, Yes to the delete question; `alVer` sees it first.
    void contestarTodo(std::function<void(const MsgBox::Shown&)> alVer = {})
    {
        auto respuesta = std::make_shared<MsgBox::Respuesta>();
        std::weak_ptr<MsgBox::Respuesta> debil = respuesta;
        *respuesta = [debil, alVer](const MsgBox::Shown& s) {
            if (auto yo = debil.lock())
                MsgBox::nextAnswer(*yo);
            if (alVer)
                alVer(s);
            if (s.text.startsWith(QStringLiteral("Se eliminará")))
                return int(vb::vbYes);
            return s.defaultButton;
        };
        m_contestador = respuesta;
        MsgBox::nextAnswer(*respuesta);
    }
    /// Stops answering: the answer still queued is dropped with the boxes seen.
    void dejarDeContestar()
    {
        m_contestador.reset();
        MsgBox::reset();
    }
    /// How many boxes showed `texto`.
    static qsizetype veces(const QString& texto)
    {
        return std::count_if(MsgBox::shown().cbegin(), MsgBox::shown().cend(),
                             [&](const MsgBox::Shown& s) { return s.text == texto; });
    }

    std::unique_ptr<FrmAltasMasivas> w;
    /// The key tests open the window modal, as the program does.
    bool m_comoElPrograma = false;

private:
    std::shared_ptr<MsgBox::Respuesta> m_contestador;
};

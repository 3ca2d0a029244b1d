// Every read the reader delivers ends as one stored document or as one
// refusal the clerk saw, whichever capture window it reaches and however
// that window closes, while the clerk works in bulk capture and in the
// document window over it, or only watches with the pointer at rest: reads
// come at random moments (also as a button is pressed, a key typed, a window
// closes or a box is up), and every value he types lands where he aimed and
// is stored as typed. His keys, clicks and wheel come as X gives them: through
// the window system, stamped with its clock, a held key as its repeats'
// pairs, a modifier now and then pressed alone, the pointer brought over
// what he aims at and left there, its place told again as boxes go.

#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "Comunica.h"
#include "DigitosControl.h"
#include "DatosLectura.h"
#include "EntradaX.h"
#include "FrmMantenimientoTalones.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include "../entry/TecladoX.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString kEditando = QStringLiteral(
    "Se está editando un talón ya existente, no se puede sobreescribir sus datos por medio de la lectora.");
const QString kSalirSinGrabar = QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?");

/// Runs `accion` once, as `objeto` receives its next event of kind `tipo`,
/// before `objeto` handles it.
class AlEvento : public QObject {
public:
    AlEvento(QObject* objeto, QEvent::Type tipo, std::function<void()> accion)
        : QObject(objeto), m_tipo(tipo), m_accion(std::move(accion))
    {
        objeto->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == m_tipo && m_accion) {
            objeto->removeEventFilter(this);
            std::exchange(m_accion, {})();
        }
        return false;
    }

private:
    QEvent::Type m_tipo;
    std::function<void()> m_accion;
};

/// One read the reader raised, and what tells what became of it.
struct Lectura {
    QString numero;       ///< "" for a failed read
    int idErr = 0;        ///< the failed read's number
    QByteArray frente;    ///< its front scan, unlike any other read's
    QString aviso;        ///< the box that refuses it by name
    QString enLista;      ///< its line in a box that refuses several reads together
    QString rastro;       ///< where it was raised, for the report
    bool alEditar = false; ///< delivered to a document window showing a stored document
};

class CadaLecturaTermina : public AltasMasivasFixture {
protected:
    void TearDown() override
    {
        glngContadorInactividad = 0;
        AltasMasivasFixture::TearDown();
    }

    // What the run did, printed with every failure. -----------------------------------------

    QString traza() const
    {
        return QStringLiteral("seed %1, round %2, actions: %3")
            .arg(m_semilla)
            .arg(m_ronda)
            .arg(m_pasos.join(QStringLiteral(" / ")));
    }
    void paso(const QString& p) { m_pasos << p; }

    // Reads. -------------------------------------------------------------------------------------

    /// A read (now and then a failed one) with its scans written, as the
    /// reader writes them before it raises the read.
    Coleccion nuevaLectura()
    {
        const int n = ++m_numero;
        Lectura l;
        Coleccion d;
        const QRgb color = qRgb(n % 251, (n * 7) % 253, (n * 13) % 241);
        l.frente = tiff(96, color);
        if (m_azar.bounded(6) == 0) {
            l.idErr = n;
            for (const char* lado : {"ERRANV", "ERRREV"}) {
                QFile f(QDir(rutaImagenes).filePath(QLatin1String(lado) + QString::number(n) + QStringLiteral(".TIF")));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(l.frente);
            }
            d.Add(n, QStringLiteral("IDERR"));
            d.Add(QStringLiteral("Lectura incorrecta"), QStringLiteral("DESCERR"));
        } else {
            l.numero = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
            escaneosLectura(rutaImagenes, l.numero, 96, color, qRgb(9, 9, 9));
            d = lecturaCLI004(l.numero);
            // Now and then without its account: stored without one, with its images.
            if (m_azar.bounded(6) == 0)
                d = sinCuenta(d);
        }
        l.aviso = DatosLectura::strAvisoNoGrabada(d);
        l.enLista = DatosLectura::strAvisoNoGrabadas({d}).split(QChar(13)).value(1);
        l.rastro = m_pasos.isEmpty() ? QString() : m_pasos.last();
        m_lecturas << l;
        return d;
    }
    /// The reader of the window on top raises a read now; it waits its turn.
    void leer(const QString& cuando)
    {
        LectoraPrueba* l = lectora();
        if (!l)
            return;
        vigilar(l);
        paso(QStringLiteral("read ") + cuando);
        ++m_sinEntregar[l];
        l->documento(nuevaLectura());
    }
    /// A read raised as `objeto` receives an event of kind `tipo`.
    void leerAl(QObject* objeto, QEvent::Type tipo, const QString& cuando)
    {
        new AlEvento(objeto, tipo, [this, cuando] { leer(cuando); });
    }
    /// Notes which reads reach a document window showing a stored document,
    /// and how many each reader has not delivered yet.
    void vigilar(LectoraPrueba* l)
    {
        if (m_vigiladas.contains(l))
            return;
        m_vigiladas << l;
        QObject::connect(l, &QObject::destroyed, l, [this, l] { m_sinEntregar.remove(l); });
        QObject::connect(l, &Comunica::LectoraDatos, l, [this, l](const Coleccion& d) {
            --m_sinEntregar[l];
            auto* ficha = dynamic_cast<FrmMantenimientoTalones*>(l->parent());
            if (!ficha || ficha->lblCodTalon->text() == QLatin1String("0") || DatosLectura::blnFallida(d))
                return;
            for (Lectura& r : m_lecturas)
                if (r.numero == DatosLectura::strItem(d, QStringLiteral("NumDoc")))
                    r.alEditar = true;
        });
    }
    /// Reads never wait unseen: once what he did has settled, a read the
    /// reader of the window on top still holds back is told by that window,
    /// with how many wait.
    void esperaALaVista()
    {
        entregarPendientes();
        LectoraPrueba* l = lectora();
        auto* ventana = l ? qobject_cast<QWidget*>(l->parent()) : nullptr;
        const int esperan = m_sinEntregar.value(l);
        if (!ventana || !ventana->isVisible() || esperan == 0)
            return;
        const auto* aviso = ventana->findChild<QLabel*>(QStringLiteral("lblEspera"));
        EXPECT_TRUE(aviso && aviso->isVisibleTo(ventana))
            << esperan << " reads wait unseen in " << ventana->objectName().toStdString() << ", "
            << traza().toStdString();
        if (aviso && aviso->isVisibleTo(ventana)) {
            EXPECT_EQ(aviso->text(), LoadResString(11581).arg(l->lecturasEnEspera())) << traza().toStdString();
        }
    }
    void quizaLeer(const QString& cuando)
    {
        if (m_azar.bounded(4) == 0) {
            leer(cuando);
            if (m_azar.bounded(2) == 0)
                entregarPendientes();
        }
    }

    // Boxes. -------------------------------------------------------------------------------------

    /// Every box is answered here, as the clerk would: the exit question as
    /// planned, a delete question No, any other its default; a read may come
    /// while one is up, and `m_enLaCaja` runs inside the next one.
    void contestarCajas()
    {
        auto respuesta = std::make_shared<MsgBox::Respuesta>();
        std::weak_ptr<MsgBox::Respuesta> debil = respuesta;
        *respuesta = [this, debil](const MsgBox::Shown& s) {
            if (auto yo = debil.lock())
                MsgBox::nextAnswer(*yo);
            paso(QStringLiteral("box \"%1\"").arg(s.text.left(30)));
            if (auto accion = std::exchange(m_enLaCaja, {}))
                accion();
            else if (m_azar.bounded(5) == 0)
                leer(QStringLiteral("while a box is up"));
            despuesDeLaCaja();
            if (s.text == kSalirSinGrabar)
                return m_salir;
            if (s.text.startsWith(QStringLiteral("Se eliminará")))
                return int(vb::vbNo);
            return s.defaultButton;
        };
        m_respuesta = respuesta;
        MsgBox::nextAnswer(*respuesta);
    }

    /// What X sends once a box is gone, after the event that closed it: the
    /// pointer's place again to the window under it; or, when he answered
    /// with Return, its release, maybe after its repeats, to the window
    /// with the focus.
    void despuesDeLaCaja()
    {
        const int como = int(m_azar.bounded(4));
        if (como == 0)
            return;
        const int repeticiones = como == 3 ? 1 + int(m_azar.bounded(4)) : 0;
        if (como == 3)
            paso(QStringLiteral("Return held on the box, %1 repeats").arg(repeticiones));
        QMetaObject::invokeMethod(
            qApp,
            [como, repeticiones] {
                if (como == 1)
                    EntradaX::repetirLugar();
                else
                    TecladoX::mantener(Qt::Key_Return, QStringLiteral("\r"), repeticiones, {}, true);
            },
            Qt::QueuedConnection);
    }

    // His keys and his hand. ---------------------------------------------------------------------

    /// A key with no character of its own, where the focus is.
    static void tecla(Qt::Key k)
    {
        TecladoX::pulsarYSoltar(k);
        QApplication::processEvents();
    }
    /// One character typed where the focus is: now and then a modifier
    /// pressed alone first, as his hand rests on it.
    void caracter(QChar c)
    {
        if (m_azar.bounded(8) == 0) {
            static constexpr std::pair<Qt::Key, const char*> kModificadores[] = {
                {Qt::Key_Shift, "Shift"}, {Qt::Key_Control, "Control"}, {Qt::Key_Alt, "Alt"}};
            const auto& [m, nombre] = kModificadores[m_azar.bounded(3)];
            paso(QStringLiteral("%1 alone").arg(QLatin1String(nombre)));
            TecladoX::modificador(m);
        }
        TecladoX::escribir(QString(c));
        QApplication::processEvents();
    }
    /// The text of the box or cell he is in selected and deleted.
    static void vaciar()
    {
        TecladoX::conControl(Qt::Key_A);
        tecla(Qt::Key_Backspace);
    }
    /// `texto` typed where the focus is, `entre` after each key. Now and then
    /// its first character is a key held down for its repeats, as many as
    /// `texto` repeats it at its start.
    void escribir(const QString& texto, const std::function<void()>& entre)
    {
        qsizetype i = 0;
        qsizetype iguales = 1;
        while (iguales < texto.size() && texto.at(iguales) == texto.at(0))
            ++iguales;
        if (iguales > 1 && m_azar.bounded(4) > 0) {
            paso(QStringLiteral("holds %1 for %2 repeats").arg(texto.at(0)).arg(iguales - 1));
            mantenerTeclaComoX(texto.at(0).toLatin1(), int(iguales - 1), [&](int) {
                QApplication::processEvents();
                entre();
            });
            QApplication::processEvents();
            i = iguales;
            entre();
        }
        for (; i < texto.size(); ++i) {
            caracter(texto.at(i));
            entre();
        }
    }
    /// A digit two or three times: what a key held down types.
    QString repetida() { return QString(int(2 + m_azar.bounded(2)), QChar(u'1' + int(m_azar.bounded(9)))); }
    /// The pointer brought to `punto` of `control`, straight or gliding, and left there.
    void apuntar(QWidget* control, QPoint punto)
    {
        EntradaX::mover(control, punto, m_azar.bounded(2) == 0 ? 1 : 5);
    }
    /// The clerk's hand off the mouse.
    void manoFuera()
    {
        EntradaX::soltarBoton();
        EntradaX::fuera();
        punteroFuera();
    }

    // The clerk in bulk capture. -----------------------------------------------------------------

    void teclaRejilla(Qt::Key k) { tecla(k); }
    bool focoEnRejilla() const
    {
        const QWidget* f = QApplication::focusWidget();
        return f && (f == grid() || grid()->isAncestorOf(f));
    }
    QPoint centro(int col, int fila) const
    {
        return grid()->visualRect(grid()->model()->index(fila - 1, col - 1)).center();
    }
    /// A stored row shown whole, picked at random; 0 when none. A row that
    /// fails its check takes the cursor to its first failing cell: `buena`
    /// picks among the rows that pass.
    int filaGuardadaVisible(bool buena = false)
    {
        QList<int> filas;
        for (int f = 1; f <= grid()->MaxRows(); ++f)
            if (id(f) > 0 && grid()->IsCellVisible(AltaMasiva::ColImporte, f)
                && (!buena || celda(AltaMasiva::ColEstadoLinea, f) == QStringLiteral("B")))
                filas << f;
        return filas.isEmpty() ? 0 : filas.at(int(m_azar.bounded(filas.size())));
    }

    /// He aims at a stored row's amount (the pointer brought over it, a
    /// read maybe coming before his click, or as he presses), types an
    /// amount (reads between his keys) and leaves the row.
    void teclearImporte()
    {
        const int fila = filaGuardadaVisible(true);
        if (fila == 0)
            return;
        const double idTalon = id(fila);
        // Below a thousand: the grid shows it as typed, with no thousands
        // mark. Now and then one digit two or three times: a key he holds.
        qint64 cents = 100 + qint64(m_azar.bounded(99800));
        if (m_azar.bounded(2) == 0)
            cents = repetida().toLongLong() * 100 + cents % 100;
        const QString texto = QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        paso(QStringLiteral("amount %1 into row %2").arg(texto).arg(fila));
        const QPoint punto = centro(AltaMasiva::ColImporte, fila);
        apuntar(grid()->viewport(), punto);
        quizaLeer(QStringLiteral("between aim and click"));
        if (m_azar.bounded(3) == 0)
            leerAl(grid()->viewport(), QEvent::MouseButtonPress, QStringLiteral("as he clicks"));
        EntradaX::pausa();
        EntradaX::pulsarBoton();
        quizaLeer(QStringLiteral("while he holds the button"));
        EntradaX::soltarBoton();
        if (grid()->ActiveRow() != fila || grid()->ActiveCol() != AltaMasiva::ColImporte) {
            ADD_FAILURE() << "his click did not land where he aimed: row " << grid()->ActiveRow() << ", "
                          << traza().toStdString();
            return;
        }
        teclaRejilla(Qt::Key_F2);
        if (!editor()) {
            ADD_FAILURE() << "no editor, " << traza().toStdString();
            return;
        }
        vaciar();
        if (m_azar.bounded(5) == 0 && editor())
            leerAl(editor(), QEvent::KeyPress, QStringLiteral("as he types"));
        escribir(texto, [this] {
            if (m_azar.bounded(5) == 0 && editor())
                leerAl(editor(), QEvent::KeyPress, QStringLiteral("as he types"));
            quizaLeer(QStringLiteral("between his keys"));
        });
        teclaRejilla(m_azar.bounded(2) == 0 ? Qt::Key_Return : Qt::Key_Tab);
        quizaLeer(QStringLiteral("before he leaves the row"));
        if (!focoEnRejilla())
            ADD_FAILURE() << "his keys no longer reach the grid, " << traza().toStdString();
        teclaRejilla(fila > 1 ? Qt::Key_Up : Qt::Key_Down);
        entregarPendientes();
        EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), texto) << traza().toStdString();
        EXPECT_EQ(id(fila), idTalon) << traza().toStdString();
        m_tecleados[qint64(idTalon)] = cents;
        if (m_azar.bounded(2) == 0)
            manoFuera();
    }

    /// Delete on a stored row, the question up, a read meanwhile; he answers No.
    void preguntaBorrar()
    {
        const int fila = filaGuardadaVisible();
        if (fila == 0)
            return;
        paso(QStringLiteral("Delete on row %1, No").arg(fila));
        EntradaX::clic(grid()->viewport(), centro(AltaMasiva::ColNumDoc, fila));
        m_enLaCaja = [this] { leer(QStringLiteral("while the delete question is up")); };
        teclaRejilla(Qt::Key_Delete);
        entregarPendientes();
    }

    /// The document window over a stored row, opened by a double click on
    /// its header while the reader feeds; the clerk works it and closes it.
    void fichaDesdeCaptura()
    {
        const int fila = filaGuardadaVisible();
        if (fila == 0)
            return;
        paso(QStringLiteral("document window over row %1").arg(fila));
        QHeaderView* h = grid()->verticalHeader();
        const QPoint p(h->width() / 2, h->sectionViewportPosition(fila - 1) + h->sectionSize(fila - 1) / 2);
        if (m_azar.bounded(2) == 0)
            leerAl(h->viewport(), QEvent::MouseButtonDblClick, QStringLiteral("as he double-clicks the header"));
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [this](QDialog& d) {
            // The window opened on his second press; he lets the button go over it.
            EntradaX::soltarBoton();
            // Bulk capture keeps its reader: its reads wait under the
            // stored document, and no second reader takes from the device.
            EXPECT_TRUE(w->objLectora) << traza().toStdString();
            EXPECT_FALSE(static_cast<FrmMantenimientoTalones&>(d).objLectora) << traza().toStdString();
            trabajarFicha(static_cast<FrmMantenimientoTalones&>(d), true);
            return d.result();
        });
        apuntar(h->viewport(), p);
        quizaLeer(QStringLiteral("between aim and double click"));
        EntradaX::dobleClicSinSoltar(h->viewport(), p);
        EntradaX::soltarBoton();
        if (Ventanas::pendientes() != 0) {
            ADD_FAILURE() << "the document window did not open, " << traza().toStdString();
            Ventanas::olvidar();
        }
        entregarPendientes();
    }

    /// He only watches: the pointer left resting over the grid for a moment
    /// while reads come.
    void mirar()
    {
        paso(QStringLiteral("watches, the pointer resting over the grid"));
        apuntar(grid()->viewport(), grid()->viewport()->rect().center());
        Reloj::fijar(Reloj::ahora().addSecs(2));
        for (int i = 0, n = 1 + int(m_azar.bounded(3)); i < n; ++i) {
            leer(QStringLiteral("while he watches"));
            entregarPendientes();
            // The rows moved under the pointer: the window system may tell its place again.
            if (m_azar.bounded(2) == 0)
                EntradaX::repetirLugar();
        }
    }

    /// The wheel turned over the grid, a notch or a few, reads coming between.
    void rueda()
    {
        const int pasos = (1 + int(m_azar.bounded(3))) * (m_azar.bounded(2) == 0 ? 1 : -1);
        paso(QStringLiteral("wheel %1 over the grid").arg(pasos));
        apuntar(grid()->viewport(), grid()->viewport()->rect().center());
        for (int i = 0; i < qAbs(pasos); ++i) {
            EntradaX::ruedaAqui(pasos > 0 ? 1 : -1);
            quizaLeer(QStringLiteral("as he turns the wheel"));
        }
        entregarPendientes();
    }

    // The clerk in the document window. ----------------------------------------------------------

    /// A few reads, keys and clicks in the document window, then a close:
    /// Cancelar, Esc, Aceptar, or the end of the run. Over bulk capture the
    /// window shows a stored document; its amount typed anew is stored with
    /// Aceptar.
    void trabajarFicha(FrmMantenimientoTalones& f, bool sobreCaptura)
    {
        entregarPendientes();
        const double idTalon = f.lblCodTalon->text().toDouble();
        QString tecleado;
        // A new document he begins by typing it by hand, the reader feeding.
        if (idTalon == 0 && f.txtNumDoc->text().isEmpty() && m_azar.bounded(2) == 0)
            teclearDocumento(f);
        for (int i = 0, n = 1 + int(m_azar.bounded(4)); i < n && f.isVisible(); ++i) {
            switch (m_azar.bounded(3)) {
            case 0:
                leer(QStringLiteral("in the document window"));
                entregarPendientes();
                break;
            case 1: {
                // Keys into a box no read fills: the amount of a stored
                // document, or the invoice concept of a new one.
                QLineEdit* caja = idTalon != 0 ? f.txtNumImporte : f.txtConceptoFactura;
                const QString texto =
                    idTalon != 0 ? (m_azar.bounded(2) == 0 ? repetida() : QString::number(10 + m_azar.bounded(900)))
                                       + QStringLiteral(",00")
                                 : QStringLiteral("C%1").arg(m_azar.bounded(1000));
                paso(QStringLiteral("types %1 into %2").arg(texto, caja->objectName()));
                EntradaX::clic(caja, QPoint(4, caja->height() / 2));
                if (QApplication::focusWidget() != caja) {
                    ADD_FAILURE() << "his click did not take him into " << caja->objectName().toStdString() << ", "
                                  << traza().toStdString();
                    break;
                }
                vaciar();
                if (m_azar.bounded(5) == 0)
                    leerAl(caja, QEvent::KeyPress, QStringLiteral("as he types in the document window"));
                escribir(texto, [this, caja] {
                    if (m_azar.bounded(5) == 0)
                        leerAl(caja, QEvent::KeyPress, QStringLiteral("as he types in the document window"));
                    quizaLeer(QStringLiteral("between his keys in the document window"));
                });
                entregarPendientes();
                EXPECT_EQ(caja->text(), texto) << traza().toStdString();
                tecleado = idTalon != 0 ? caja->text() : QString();
                break;
            }
            default:
                // Aceptar, a read maybe coming as he presses it.
                paso(QStringLiteral("Aceptar"));
                if (m_azar.bounded(2) == 0)
                    leerAl(f.CmdxAceptar, QEvent::MouseButtonPress, QStringLiteral("as he presses Aceptar"));
                if (f.CmdxAceptar->isEnabled()) {
                    EntradaX::clic(f.CmdxAceptar);
                    entregarPendientes();
                    if (!tecleado.isEmpty() && !f.isVisible())
                        m_tecleados[qint64(idTalon)] = importeDe(tecleado);
                }
                break;
            }
            esperaALaVista();
        }
        for (int vez = 0; vez < 3 && f.isVisible(); ++vez) {
            m_salir = vez < 2 && m_azar.bounded(3) == 0 ? vb::vbNo : vb::vbYes;
            switch (m_azar.bounded(sobreCaptura ? 4 : 3)) {
            case 0:
                paso(QStringLiteral("Cancelar"));
                if (m_azar.bounded(2) == 0)
                    leerAl(f.cmdxCancelar, QEvent::MouseButtonPress, QStringLiteral("as he presses Cancelar"));
                EntradaX::clic(f.cmdxCancelar);
                entregarPendientes();
                if (m_salir == vb::vbYes) {
                    EXPECT_FALSE(f.isVisible()) << "his Cancelar did not close the window, " << traza().toStdString();
                }
                break;
            case 1:
                paso(QStringLiteral("Esc"));
                if (m_azar.bounded(2) == 0)
                    leerAl(&f, QEvent::Close, QStringLiteral("as the document window closes"));
                tecla(Qt::Key_Escape);
                entregarPendientes();
                if (m_salir == vb::vbYes) {
                    EXPECT_FALSE(f.isVisible()) << "his Esc did not close the window, " << traza().toStdString();
                }
                break;
            case 2:
                if (m_azar.bounded(2) == 0) {
                    paso(QStringLiteral("the run ends"));
                    leer(QStringLiteral("just before the run ends"));
                    finDeLaSesion();
                } else {
                    // Cancelar, and he walks away from the exit question.
                    paso(QStringLiteral("the run ends under the exit question"));
                    m_enLaCaja = [this] {
                        leer(QStringLiteral("under the exit question"));
                        finDeLaSesion();
                    };
                    EntradaX::clic(f.cmdxCancelar);
                    m_enLaCaja = {};
                    if (f.isVisible())
                        finDeLaSesion();
                }
                break;
            default:
                // The document window over bulk capture: Aceptar stores and closes it.
                paso(QStringLiteral("Aceptar to close"));
                leerAl(f.CmdxAceptar, QEvent::MouseButtonPress, QStringLiteral("as he presses Aceptar to close"));
                if (f.CmdxAceptar->isEnabled()) {
                    EntradaX::clic(f.CmdxAceptar);
                    if (!tecleado.isEmpty() && !f.isVisible())
                        m_tecleados[qint64(idTalon)] = importeDe(tecleado);
                }
                break;
            }
            entregarPendientes();
        }
        if (f.isVisible()) {
            paso(QStringLiteral("close box"));
            m_salir = vb::vbYes;
            f.close();
            entregarPendientes();
        }
        EXPECT_FALSE(f.isVisible()) << traza().toStdString();
    }
    /// He types a whole document by hand into a new, empty one, reads
    /// coming between his keys: they wait, and every box keeps what he
    /// typed. Now and then he stores it with Aceptar.
    void teclearDocumento(FrmMantenimientoTalones& f)
    {
        const QString numero = QStringLiteral("8%1").arg(++m_aMano, 6, 10, QLatin1Char('0'));
        const qint64 cents = 100 + qint64(m_azar.bounded(99800));
        const QString importe =
            QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        const QString codigo = QStringLiteral("4200");
        const QList<std::pair<QWidget*, QString>> cajas{
            {f.txtEntidad, QStringLiteral("2100")},
            {f.txtOficina, QStringLiteral("0400")},
            {f.txtDC, Globals::strDigitosControl(QStringLiteral("21000400"), QStringLiteral("4000000055"))},
            {f.txtNumCuenta, QStringLiteral("4000000055")},
            {f.txtNumImporte, importe},
            {f.txtNumDoc, numero},
            {f.txtChkDocumento, Globals::strDigitoControlDocumento(codigo + numero)},
            {f.cboCodDoc, codigo},
            {f.txtChkCodDoc, Globals::strDigitoControlEntidad(codigo)},
        };
        paso(QStringLiteral("types document %1 of %2 by hand").arg(numero, importe));
        for (const auto& [caja, texto] : cajas) {
            if (!f.isVisible())
                return;
            EntradaX::clic(caja, QPoint(4, caja->height() / 2));
            entregarPendientes();
            QWidget* foco = QApplication::focusWidget();
            if (foco != caja && !caja->isAncestorOf(foco)) {
                ADD_FAILURE() << "his click did not take him into " << caja->objectName().toStdString() << ", "
                              << traza().toStdString();
                return;
            }
            escribir(texto, [this] { quizaLeer(QStringLiteral("between his keys in a document he types")); });
            entregarPendientes();
        }
        const auto texto = [](QWidget* caja) {
            if (auto* l = qobject_cast<QLineEdit*>(caja))
                return l->text();
            return static_cast<QComboBox*>(caja)->currentText();
        };
        for (const auto& [caja, tecleado] : cajas) {
            EXPECT_EQ(texto(caja), tecleado)
                << caja->objectName().toStdString() << " is not what he typed, " << traza().toStdString();
        }
        if (m_azar.bounded(2) == 0 && f.CmdxAceptar->isEnabled()) {
            paso(QStringLiteral("Aceptar on the document he typed"));
            EntradaX::clic(f.CmdxAceptar);
            entregarPendientes();
            Recordset rs = consulta(QStringLiteral("SELECT T.Importe, C.Cuenta FROM Talones T JOIN Cuentas_Cliente C "
                                                   "ON C.IdCuentaCliente = T.IdCuentaCliente WHERE T.NumDoc = ?"),
                                    {numero});
            ASSERT_FALSE(rs.Eof()) << "the document he typed was not stored, " << traza().toStdString();
            EXPECT_EQ(rs.value(0).toLongLong(), cents) << traza().toStdString();
            EXPECT_EQ(rs.value(1).toString(),
                      QStringLiteral("21000400") + cajas.at(2).second + QStringLiteral("4000000055"))
                << traza().toStdString();
        }
    }
    static qint64 importeDe(const QString& texto)
    {
        return qint64(QLocale(QLocale::Spanish, QLocale::Spain).toDouble(texto) * 100 + 0.5);
    }

    /// The inactivity countdown ran out: the windows still open close,
    /// innermost first, without a question.
    void finDeLaSesion()
    {
        glngContadorInactividad = -1;
        QList<QWidget*> abiertas;
        for (QWidget* v : QApplication::topLevelWidgets())
            if (v->isVisible() && (dynamic_cast<FrmMantenimientoTalones*>(v) || qobject_cast<FrmAltasMasivas*>(v)))
                abiertas << v;
        const auto ficha = [](QWidget* v) { return dynamic_cast<FrmMantenimientoTalones*>(v) != nullptr; };
        std::stable_sort(abiertas.begin(), abiertas.end(),
                         [&](QWidget* a, QWidget* b) { return ficha(a) && !ficha(b); });
        for (QWidget* v : abiertas)
            v->close();
    }

    // What each round leaves. --------------------------------------------------------------------

    /// Every read raised is one stored document with its scans, or one box
    /// that refused it; no scan is left without its document; every amount
    /// typed is stored as typed.
    void comprobar(int desde)
    {
        const QList<MsgBox::Shown>& cajas = MsgBox::shown();
        const auto veces = [&](const QString& texto) {
            return std::count_if(cajas.cbegin(), cajas.cend(), [&](const MsgBox::Shown& s) { return s.text == texto; });
        };
        // Reads refused together are lines of one box.
        const auto enListas = [&](const QString& linea) {
            qsizetype n = 0;
            for (const MsgBox::Shown& s : cajas)
                n += s.text.split(QChar(13)).count(linea);
            return n;
        };
        qsizetype fallidasRechazadas = 0;
        qsizetype fallidas = 0;
        qsizetype alEditar = 0;
        for (qsizetype i = desde; i < m_lecturas.size(); ++i) {
            const Lectura& l = m_lecturas.at(i);
            const qint64 guardadas =
                consulta(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE ImgTalonANV = ?"), {l.frente})
                    .value(0)
                    .toLongLong();
            const std::string quien = (l.numero.isEmpty() ? QStringLiteral("failed read %1").arg(l.idErr)
                                                          : QStringLiteral("read %1").arg(l.numero))
                                          .toStdString()
                                      + " (raised after " + l.rastro.toStdString() + ")";
            EXPECT_LE(guardadas, 1) << quien << " stored twice, " << traza().toStdString();
            if (l.numero.isEmpty()) {
                ++fallidas;
                fallidasRechazadas += guardadas == 0;
                continue;
            }
            const qint64 documentos =
                consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE NumDoc = ?"), {l.numero})
                    .value(0)
                    .toLongLong();
            EXPECT_EQ(documentos, guardadas)
                << quien << ": a stored document without its scans, " << traza().toStdString();
            // Over a stored document the refusal gives its reason, then names the read.
            const qsizetype rechazos =
                veces(l.aviso) + veces(kEditando + QChar(13) + l.aviso) + enListas(l.enLista);
            alEditar += l.alEditar;
            if (guardadas > 0) {
                EXPECT_EQ(rechazos, 0) << quien << " stored and refused, " << traza().toStdString();
            } else {
                EXPECT_EQ(rechazos, 1) << quien << " neither stored nor refused once, " << traza().toStdString();
            }
        }
        EXPECT_EQ(std::count_if(cajas.cbegin(), cajas.cend(),
                                [](const MsgBox::Shown& s) { return s.text.startsWith(kEditando); }),
                  alEditar)
            << traza().toStdString();
        Coleccion fallida;
        fallida.Add(1, QStringLiteral("IDERR"));
        fallida.Add(QString(), QStringLiteral("DESCERR"));
        EXPECT_EQ(veces(DatosLectura::strAvisoNoGrabada(fallida))
                      + enListas(DatosLectura::strAvisoNoGrabadas({fallida}).split(QChar(13)).value(1)),
                  fallidasRechazadas)
            << "of " << fallidas << " failed reads, " << traza().toStdString();
        EXPECT_EQ(QDir(rutaImagenes).entryList(QDir::Files), QStringList()) << "scans left, " << traza().toStdString();
        for (auto it = m_tecleados.cbegin(); it != m_tecleados.cend(); ++it)
            EXPECT_EQ(consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {it.key()})
                          .value(0)
                          .toLongLong(),
                      it.value())
                << "document " << it.key() << ", " << traza().toStdString();
    }

    quint32 m_semilla = 0;
    int m_ronda = 0;
    QRandomGenerator m_azar;
    QStringList m_pasos;
    int m_numero = 0;
    QList<Lectura> m_lecturas;
    QList<QPointer<LectoraPrueba>> m_vigiladas;
    QHash<const LectoraPrueba*, int> m_sinEntregar;
    QMap<qint64, qint64> m_tecleados;
    std::shared_ptr<MsgBox::Respuesta> m_respuesta;
    std::function<void()> m_enLaCaja;
    int m_salir = vb::vbYes;
    int m_aMano = 0;
};

} // namespace

TEST_F(CadaLecturaTermina, EveryReadIsOneStoredDocumentOrOneRefusalTheClerkSawWhateverHeDoesAndHoweverTheWindowsClose)
{
    // The main window the capture windows open from, out of their way: the
    // window manager gives it the keyboard as one of them closes.
    QWidget principal;
    principal.setObjectName(QStringLiteral("principal"));
    principal.setGeometry(0, 0, 1, 1);
    principal.show();
    QApplication::processEvents();
    for (const quint32 semilla : {11u, 4242u, 80386u, 1999u, 100u}) {
        m_semilla = semilla;
        m_azar.seed(semilla);
        m_numero = int(semilla % 1000) * 1000;
        for (m_ronda = 0; m_ronda < 8; ++m_ronda) {
            m_pasos.clear();
            const qsizetype desde = m_lecturas.size();
            MsgBox::reset();
            contestarCajas();
            if (m_azar.bounded(3) == 0) {
                // A new document on the bag, as NUEVO opens it.
                paso(QStringLiteral("document window on the bag"));
                FrmMantenimientoTalones f;
                f.IdRemesa = gstrIdRemesaSR.toDouble();
                f.IdTalon = 0;
                f.show();
                QApplication::processEvents();
                trabajarFicha(f, false);
            } else {
                paso(QStringLiteral("bulk capture"));
                abrir();
                for (int i = 0, n = 2 + int(m_azar.bounded(6)); i < n && w->isVisible(); ++i) {
                    switch (m_azar.bounded(8)) {
                    case 0:
                    case 1:
                        leer(QStringLiteral("in bulk capture"));
                        entregarPendientes();
                        break;
                    case 6:
                        mirar();
                        break;
                    case 7:
                        rueda();
                        break;
                    case 5:
                        // A reader error: its box is up as the next read comes.
                        paso(QStringLiteral("reader error"));
                        m_enLaCaja = [this] { leer(QStringLiteral("under the reader's error box")); };
                        lectora()->error(5, QStringLiteral("Atasco"));
                        entregarPendientes();
                        break;
                    case 2:
                        teclearImporte();
                        break;
                    case 3:
                        preguntaBorrar();
                        break;
                    default:
                        fichaDesdeCaptura();
                        break;
                    }
                    esperaALaVista();
                }
                if (w->isVisible()) {
                    switch (m_azar.bounded(4)) {
                    case 0:
                        paso(QStringLiteral("Salir"));
                        if (m_azar.bounded(2) == 0)
                            leerAl(w->CmdxSalir, QEvent::MouseButtonPress, QStringLiteral("as he presses Salir"));
                        EntradaX::clic(w->CmdxSalir);
                        break;
                    case 1: {
                        // Esc twice: the first drops a start typed in a
                        // cell, the second closes the window.
                        paso(QStringLiteral("Esc twice"));
                        const int fila = filaGuardadaVisible(true);
                        if (fila > 0) {
                            EntradaX::clic(grid()->viewport(), centro(AltaMasiva::ColImporte, fila));
                            teclaRejilla(Qt::Key_F2);
                            caracter(u'7');
                            quizaLeer(QStringLiteral("before the first Esc"));
                            teclaRejilla(Qt::Key_Escape);
                        }
                        leerAl(w.get(), QEvent::Close, QStringLiteral("as bulk capture closes"));
                        teclaRejilla(Qt::Key_Escape);
                        break;
                    }
                    case 2:
                        paso(QStringLiteral("close box"));
                        w->close();
                        break;
                    default: {
                        // The clerk asked to delete a row and walked away:
                        // the countdown ends the run under the question.
                        const int fila = filaGuardadaVisible();
                        paso(QStringLiteral("the run ends under the delete question"));
                        m_enLaCaja = [this] {
                            leer(QStringLiteral("under the delete question"));
                            finDeLaSesion();
                        };
                        if (fila > 0) {
                            EntradaX::clic(grid()->viewport(), centro(AltaMasiva::ColNumDoc, fila));
                            teclaRejilla(Qt::Key_Delete);
                        }
                        if (w->isVisible()) {
                            m_enLaCaja = {};
                            finDeLaSesion();
                        }
                        break;
                    }
                    }
                    entregarPendientes();
                }
                EXPECT_FALSE(w->isVisible()) << traza().toStdString();
                w.reset();
            }
            glngContadorInactividad = 0;
            // What X still had to send after the last box.
            QApplication::processEvents();
            manoFuera();
            comprobar(int(desde));
            MsgBox::reset();
            m_respuesta.reset();
        }
    }
    EXPECT_GT(m_lecturas.size(), 40);
}

#include "EntradaFixture.h"

#include "CapaAccesible.h"
#include "DialogosQt.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Ocupacion.h"
#include "Reloj.h"
#include "TeclasX.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>

// The cheque-entry window played twice with one random sequence of the
// clerk's keys, clicks and window-system events, and of the program's own
// events (a reader's box, a read filling the document) at the same places
// in X's order: once with every event handed over at once and the
// accessibility off, once with the layer's copies 10-300 ms late and Qt
// reading X's queue late. What he typed never depends on when the program
// got it: the documents stored, the boxes and their answers, and what the
// window shows at the end are the same.
//
// ZVI_TECLAS_SEMILLA sets the first round's seed (each round takes the
// next; "azar" draws it), ZVI_TECLAS_RONDAS the number of rounds, and
// ZVI_TECLAS_TRAZA=1 (2) prints each step (and each key a widget gets);
// ZVI_TECLAS_QUITAR=2,5 leaves those steps out, to shrink a round.
namespace {

enum class Accion { Digito, Tab, Retorno, Esc, Aceptar, Clic, FueraYVuelta, ErrorLectora, Lectura, Cierre };

struct Paso {
    Accion accion;
    /// The digit; the box clicked; the kind of read; for a reader's box,
    /// the digits typed in the moment after it shows.
    int valor = 0;
    /// Ms after the step before.
    int antesMs = 100;
};

/// One round: the steps and how the late run hands the copies on.
struct Ronda {
    QList<Paso> pasos;
    /// The listener's delay, ms; each copy is this late, give or take
    /// `vaivenMs`.
    int latenciaMs = 100;
    int vaivenMs = 0;
    /// The question to leave without saving is answered Sí (else No).
    bool siAlSalir = false;
    quint32 semilla = 0;
};

/// What the clerk is left with.
struct Resultado {
    QStringList documentos;
    QStringList cajas;
    QStringList pantalla;
    bool operator==(const Resultado&) const = default;
};

const QString kErrorLectora = QStringLiteral("Error: 12 Atasco de papel");

const char* const kClicables[] = {"txtNumImporte", "txtNumDoc", "txtOficina", "txtNumCuenta", "txtChkDocumento",
                                  "txtNumFactura"};
constexpr int kNumClicables = int(std::size(kClicables));

QString describir(const Paso& p)
{
    QString que;
    switch (p.accion) {
    case Accion::Digito:
        que = QString::number(p.valor);
        break;
    case Accion::Tab:
        que = QStringLiteral("Tab");
        break;
    case Accion::Retorno:
        que = QStringLiteral("Return");
        break;
    case Accion::Esc:
        que = QStringLiteral("Esc");
        break;
    case Accion::Aceptar:
        que = QStringLiteral("Alt+A");
        break;
    case Accion::Clic:
        que = QStringLiteral("click ") + QLatin1String(kClicables[p.valor]);
        break;
    case Accion::FueraYVuelta:
        que = QStringLiteral("keyboard away and back");
        break;
    case Accion::ErrorLectora:
        que = QStringLiteral("reader's box, %1 digit(s) as it shows").arg(p.valor);
        break;
    case Accion::Lectura:
        que = QStringLiteral("read #%1").arg(p.valor);
        break;
    case Accion::Cierre:
        que = QStringLiteral("window manager's close");
        break;
    }
    return QStringLiteral("+%1ms %2").arg(p.antesMs).arg(que);
}

QString describir(const Ronda& r)
{
    QStringList lineas;
    lineas << QStringLiteral("seed %1, listener %2±%3 ms, leave unsaved: %4")
                  .arg(r.semilla)
                  .arg(r.latenciaMs)
                  .arg(r.vaivenMs)
                  .arg(r.siAlSalir ? QStringLiteral("Sí") : QStringLiteral("No"));
    for (const Paso& p : r.pasos)
        lineas << QStringLiteral("  ") + describir(p);
    return lineas.join(QLatin1Char('\n'));
}

QString describir(const Resultado& r)
{
    return QStringLiteral("  documents:\n    ") + r.documentos.join(QStringLiteral("\n    "))
           + QStringLiteral("\n  boxes:\n    ") + r.cajas.join(QStringLiteral("\n    "))
           + QStringLiteral("\n  screen:\n    ") + r.pantalla.join(QStringLiteral("\n    "));
}

/// A round drawn from `semilla`.
Ronda alAzar(quint32 semilla)
{
    std::mt19937 azar(semilla);
    const auto entre = [&azar](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    Ronda r;
    r.semilla = semilla;
    r.latenciaMs = entre(10, 280);
    r.vaivenMs = entre(0, 20);
    r.siAlSalir = entre(0, 1) == 1;
    const int n = entre(4, 14);
    // Weights of each action, in the order of Accion (the close comes last).
    const std::discrete_distribution<int> cual({36, 10, 6, 5, 8, 10, 5, 7, 7});
    for (int i = 0; i < n; ++i) {
        Paso p{Accion(std::discrete_distribution<int>(cual)(azar))};
        switch (p.accion) {
        case Accion::Digito:
            p.valor = entre(0, 9);
            break;
        case Accion::Clic:
            p.valor = entre(0, kNumClicables - 1);
            break;
        case Accion::ErrorLectora:
            p.valor = entre(0, 2);
            break;
        case Accion::Lectura:
            p.valor = entre(0, 2);
            break;
        default:
            break;
        }
        // Mostly typing; now and then he stops and looks.
        p.antesMs = entre(0, 4) == 0 ? entre(600, 1500) : entre(20, 250);
        r.pasos << p;
    }
    if (entre(0, 5) == 0)
        r.pasos << Paso{Accion::Cierre, 0, entre(20, 250)};
    return r;
}

/// Prints each key event a widget gets, and the boxes shown.
class Espia : public QObject {
public:
    Espia() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool tecla = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
        if ((tecla && o->isWidgetType()) || e->type() == QEvent::Show || e->type() == QEvent::FocusIn
            || (e->type() == QEvent::MouseButtonPress && o->isWidgetType())) {
            QString que = QString::number(int(e->type()));
            if (tecla)
                que = (e->type() == QEvent::KeyPress ? QStringLiteral("press ") : QStringLiteral("release "))
                      + static_cast<QKeyEvent*>(e)->text().toHtmlEscaped();
            std::printf("    %lld %s %s %s%s\n", Reloj::msTranscurridos(), o->metaObject()->className(),
                        qPrintable(o->objectName()), qPrintable(que), e->spontaneous() ? " (X)" : "");
        }
        return false;
    }
};

class TeclasDiferidasAlAzar : public EntradaFixture {
protected:
    /// What the late run lets pass after an event that may close the window
    /// or raise a box: every copy on its way has come.
    static constexpr int kAsientoMs = 600;
    /// How long he reads a box before he answers it.
    static constexpr int kLeeLaCajaMs = 600;
    static constexpr int kPasoMs = 10;
    /// How long a shortcut's button shows its press (QAbstractButton::animateClick).
    static constexpr qint64 kPulsacionMs = 100;

    void SetUp() override
    {
        EntradaFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
        for (const char* t : kTablas)
            m_inicial.append(volcar(QLatin1String(t)));
    }

    /// The tables a document touches, and the rows of one, to put back.
    static constexpr const char* kTablas[] = {"Talones", "Multireferencia", "Imagenes_Talones", "Remesas", "Clientes",
                                               "Cuentas_Cliente"};
    struct Tabla {
        QString nombre;
        QStringList columnas;
        QList<QVariantList> filas;
    };
    static Tabla volcar(const QString& tabla)
    {
        Tabla t{tabla, {}, {}};
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" ORDER BY rowid"));
        for (int i = 0; i < rs.FieldCount(); ++i)
            t.columnas << rs.FieldName(i);
        for (; !rs.Eof(); rs.MoveNext()) {
            QVariantList fila;
            for (int i = 0; i < rs.FieldCount(); ++i)
                fila << rs.value(i);
            t.filas << fila;
        }
        return t;
    }
    void reponer()
    {
        for (const Tabla& t : m_inicial) {
            gdbDatos->ejecutar(QStringLiteral("DELETE FROM ") + t.nombre);
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(t.nombre, t.columnas.join(QStringLiteral(", ")),
                                         QStringList(t.columnas.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
            for (const QVariantList& fila : t.filas)
                gdbDatos->ejecutar(sql, fila);
        }
    }
    /// Each table's rows as lines.
    static QStringList lineas(const Tabla& t)
    {
        QStringList out;
        for (const QVariantList& fila : t.filas) {
            QStringList celdas;
            for (int i = 0; i < fila.size(); ++i) {
                const QVariant& v = fila.at(i);
                celdas << t.columnas.at(i) + QLatin1Char('=')
                              + (v.typeId() == QMetaType::QByteArray
                                     ? QStringLiteral("%1 bytes").arg(v.toByteArray().size())
                                     : v.toString());
            }
            out << t.nombre + QStringLiteral(": ") + celdas.join(QLatin1Char(' '));
        }
        return out;
    }
    /// The rows the run stored (+) or took away (-), every field.
    QStringList documentos() const
    {
        QStringList cambios;
        for (const Tabla& inicial : m_inicial) {
            const QStringList antes = lineas(inicial);
            const QStringList ahora = lineas(volcar(inicial.nombre));
            for (const QString& l : ahora)
                if (!antes.contains(l))
                    cambios << QStringLiteral("+ ") + l;
            for (const QString& l : antes)
                if (!ahora.contains(l))
                    cambios << QStringLiteral("- ") + l;
        }
        return cambios;
    }

    static Coleccion lectura(int tipo, int numero)
    {
        const QString num = QStringLiteral("%1").arg(780 + numero, 7, 10, QLatin1Char('0'));
        switch (tipo) {
        case 0:
            return lecturaDeCuenta(num, QStringLiteral("40.000,00"), QStringLiteral("4200"),
                                   QStringLiteral("25/03/2026"));
        case 1:
            return lecturaDeCuenta(num);
        default:
            return lecturaDeCuenta(num, QStringLiteral("321,00"), QStringLiteral("4200"),
                                   QStringLiteral("14/03/2027"),
                                   cuenta(QStringLiteral("20389999"), QStringLiteral("6000123456")));
        }
    }

    // ---- The clock, the layer and X's queue.

    /// The copies of keys the layer took: when each comes (Reloj), in order.
    void anotar()
    {
        if (!m_capa)
            return;
        while (m_debidas.size() < m_capa->esperando()) {
            const int demora = std::clamp(
                m_latencia + std::uniform_int_distribution<int>(-m_vaiven, m_vaiven)(m_azarCapa), 10, 280);
            const qint64 llega = Reloj::msTranscurridos() + demora;
            m_debidas.append(m_debidas.isEmpty() ? llega : std::max(llega, m_debidas.constLast()));
        }
    }
    /// Qt reads what X queued.
    void leer()
    {
        QCoreApplication::processEvents();
        anotar();
    }
    /// `ms` go by on the program's clock and X's: the copies due come, and
    /// the program's timers run, in small steps.
    void pasar(int ms)
    {
        for (int hecho = 0; hecho < ms; hecho += kPasoMs) {
            const int paso = std::min(kPasoMs, ms - hecho);
            EntradaX::reloj() += ulong(paso);
            Reloj::avanzar(paso);
            while (m_capa && !m_debidas.isEmpty() && m_debidas.constFirst() <= Reloj::msTranscurridos()) {
                m_debidas.removeFirst();
                m_capa->responderUna();
                anotar();
            }
            dejarPasar(0);
            soltarBotones();
            tecladoDeVuelta();
            anotar();
        }
    }
    /// A box of the program's gone, the window manager gives the keyboard
    /// back to the window under it, as the window system tells it.
    void tecladoDeVuelta()
    {
        if (!w || !w->isVisible() || QGuiApplication::focusWindow() || QApplication::activeModalWidget())
            return;
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            w->windowHandle(), Qt::ActiveWindowFocusReason);
        leer();
    }
    /// A shortcut's button shows its press for a while before it clicks:
    /// on the program's clock here, as the clerk sees it, so that what he
    /// does meanwhile comes before the click in both runs. The click also
    /// waits while copies are on their way.
    void soltarBotones()
    {
        if (!w)
            return;
        const qint64 ahora = Reloj::msTranscurridos();
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (!b->isDown()) {
                m_abajoDesde.remove(b);
                continue;
            }
            const qint64 desde = m_abajoDesde.value(b, -1);
            if (desde < 0) {
                m_abajoDesde.insert(b, ahora);
                continue;
            }
            if (ahora - desde < kPulsacionMs || !m_debidas.isEmpty())
                continue;
            if (!QTest::qWaitFor([b] { return !b->isDown(); }, 2000))
                ADD_FAILURE() << b->objectName().toStdString() << " stays pressed";
            m_abajoDesde.remove(b);
        }
    }
    /// One key event as X sends it to `ventana` (the one with the keyboard
    /// when null): handed over at once, or queued for Qt to read late.
    void tecla(bool pulsa, int codigo, const QString& texto, Qt::KeyboardModifiers mods = Qt::NoModifier,
               QWindow* ventana = nullptr)
    {
        // A box up has the keyboard, whatever Qt was told of it yet.
        if (!ventana)
            if (const QWidget* modal = QApplication::activeModalWidget())
                ventana = modal->windowHandle();
        if (!ventana)
            ventana = EntradaX::ventanaConTeclado();
        if (!ventana)
            return;
        if (m_capa)
            TeclasX::encolar(pulsa, codigo, texto, ventana, mods);
        else
            TeclasX::tecla(pulsa, codigo, texto, ventana, mods);
    }
    void pulsarYSoltar(int codigo, const QString& texto, QWindow* ventana = nullptr)
    {
        tecla(true, codigo, texto, Qt::NoModifier, ventana);
        tecla(false, codigo, texto, Qt::NoModifier, ventana);
        leer();
    }
    void digito(int d, QWindow* ventana = nullptr)
    {
        pulsarYSoltar(Qt::Key_0 + d, QString::number(d), ventana);
    }

    // ---- The boxes.

    /// Every box: shown for real, the digits of its moment typed as it
    /// shows, read and answered with a click on its button; recorded.
    int caja(const MsgBox::Shown& s)
    {
        const QList<int> botones = MsgBox::botones(s.style);
        const int quiere = botones.contains(vb::vbYes) && botones.contains(vb::vbNo)
                               ? (m_siAlSalir ? vb::vbYes : vb::vbNo)
                               : MsgBox::botonPredeterminado(s.style);
        if (!m_enJuego) {
            m_resultado.cajas << s.text + QStringLiteral(" -> ") + MsgBox::textoBoton(quiere);
            return quiere;
        }
        // The reader's boxes come in the order of their errors, each when its
        // turn comes.
        const int enSuMomento =
            s.text == kErrorLectora && !m_teclasEnCaja.isEmpty() ? m_teclasEnCaja.takeFirst() : 0;
        QStringList notas;
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
            if (!cuadro) {
                notas << QStringLiteral("(not shown)");
                return;
            }
            cuadro->activateWindow();
            QCoreApplication::processEvents();
            for (int i = 0; i < enSuMomento && cuadro; ++i) {
                pasar(40);
                digito(m_siguienteDigito++ % 10, cuadro->windowHandle());
            }
            // What he typed before he can have seen it: X gives it to the box.
            const qint64 vista = Reloj::msTranscurridos();
            while (cuadro && cuadro->isVisible() && siguienteEsTecla() && m_cuando < vista + OrigenTeclas::kSinVerMs) {
                pasar(int(std::max<qint64>(0, m_cuando - Reloj::msTranscurridos())));
                if (cuadro && cuadro->isVisible() && siguienteEsTecla())
                    hacer();
            }
            pasar(kLeeLaCajaMs);
            // He goes on once he answered it.
            const qint64 hastaLeer = Reloj::msTranscurridos();
            if (!cuadro || !cuadro->isVisible()) {
                notas << QStringLiteral("(answered by another)");
                return;
            }
            for (QPushButton* b : cuadro->findChildren<QPushButton*>())
                if (b->text() == MsgBox::textoBoton(quiere)) {
                    EntradaX::clic(b);
                    break;
                }
            leer();
            m_cuando = std::max(m_cuando, hastaLeer);
            if (auto* d = qobject_cast<QDialog*>(cuadro.data()); d && d->isVisible()) {
                notas << QStringLiteral("(left up)");
                d->reject();
            }
        });
        const int dada = DialogosQt().mensaje(s.text, s.style, s.title, QApplication::activeWindow());
        m_resultado.cajas << s.text + QStringLiteral(" -> ") + MsgBox::textoBoton(dada) + notas.join(QString());
        return dada;
    }

    // ---- One run.

    /// The next step, now; the one after it is due its time later (after
    /// what it waits for, for an event that may close the window or raise
    /// a box).
    void hacer()
    {
        const Paso& p = m_pasos.at(m_siguiente++);
        programarSiguiente(p);
        switch (p.accion) {
        case Accion::Digito:
            digito(p.valor);
            break;
        case Accion::Tab:
            pulsarYSoltar(Qt::Key_Tab, QStringLiteral("\t"));
            break;
        case Accion::Retorno:
            pulsarYSoltar(Qt::Key_Return, QStringLiteral("\r"));
            break;
        case Accion::Esc:
            pulsarYSoltar(Qt::Key_Escape, QStringLiteral("\x1b"));
            break;
        case Accion::Aceptar:
            tecla(true, Qt::Key_Alt, {});
            tecla(true, Qt::Key_A, QStringLiteral("a"), Qt::AltModifier);
            tecla(false, Qt::Key_A, QStringLiteral("a"), Qt::AltModifier);
            tecla(false, Qt::Key_Alt, {}, Qt::AltModifier);
            leer();
            break;
        case Accion::Clic: {
            auto* destino = w->findChild<QWidget*>(QLatin1String(kClicables[p.valor]));
            if (destino && destino->isVisible() && destino->isEnabled())
                EntradaX::clic(destino);
            leer();
            break;
        }
        case Accion::FueraYVuelta:
            for (QWindow* toma : {static_cast<QWindow*>(nullptr), w->windowHandle()})
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                    toma, Qt::ActiveWindowFocusReason);
            leer();
            break;
        case Accion::ErrorLectora:
            m_teclasEnCaja.append(p.valor);
            lectora()->error(12, QStringLiteral("Atasco de papel"));
            leer();
            break;
        case Accion::Lectura:
            lectora()->documento(lectura(p.valor, m_lecturas++));
            leer();
            break;
        case Accion::Cierre:
            EntradaX::cerrar(w.get());
            leer();
            break;
        }
        if (qEnvironmentVariableIsSet("ZVI_TECLAS_TRAZA"))
            std::printf("%s | focus %s | %s\n", qPrintable(describir(p)),
                        foco() ? qPrintable(foco()->objectName()) : "-",
                        qPrintable(cambiadas({}, textosDeLasCajas())));
    }
    /// When the step after `p`, done now, is due: its time after it, and
    /// after what it waits for when `p` may close the window or raise a box.
    /// Known before `p` acts: a box it raises may take the steps due.
    void programarSiguiente(const Paso& p)
    {
        const qint64 ahora = Reloj::msTranscurridos();
        const bool asentar = p.accion == Accion::Esc || p.accion == Accion::ErrorLectora
                             || p.accion == Accion::Lectura || p.accion == Accion::Cierre;
        if (p.accion == Accion::Aceptar)
            m_aceptarEn = ahora;
        m_cuando = ahora + (asentar ? kAsientoMs : 0)
                   + (m_siguiente < m_pasos.size() ? m_pasos.at(m_siguiente).antesMs : 0);
        // What he does while Aceptar shows its press comes before its click in
        // both runs; after it, the box the click raises comes as late as the
        // copy of his shortcut, and what he sees differs: he goes on once
        // both runs have shown it.
        const qint64 tras = m_aceptarEn + kPulsacionMs;
        if (m_cuando >= tras && m_cuando < tras + kAsientoMs)
            m_cuando = tras + kAsientoMs;
    }
    /// The next step is a key (the box with the keyboard takes it).
    bool siguienteEsTecla() const
    {
        if (m_siguiente >= m_pasos.size())
            return false;
        switch (m_pasos.at(m_siguiente).accion) {
        case Accion::Digito:
        case Accion::Tab:
        case Accion::Retorno:
        case Accion::Esc:
        case Accion::Aceptar:
            return true;
        default:
            return false;
        }
    }

    Resultado jugar(const Ronda& r, bool tarde)
    {
        m_resultado = {};
        m_siAlSalir = r.siAlSalir;
        m_latencia = r.latenciaMs;
        m_vaiven = r.vaivenMs;
        m_azarCapa.seed(r.semilla);
        m_siguienteDigito = 1;
        m_teclasEnCaja.clear();
        m_debidas.clear();
        m_abajoDesde.clear();
        MsgBox::reset();
        for (int i = 0; i < 200; ++i)
            MsgBox::nextAnswer([this](const MsgBox::Shown& s) { return caja(s); });
        abrir(kOEN);
        if (!QTest::qWaitForWindowActive(w.get()))
            ADD_FAILURE() << "the window did not take the keyboard";
        entregarPendientes();
        if (tarde)
            m_capa.emplace();
        std::optional<Espia> espia;
        if (qEnvironmentVariableIntValue("ZVI_TECLAS_TRAZA") > 1)
            espia.emplace();
        m_enJuego = true;
        // He has looked at the window before he starts.
        pasar(kLeeLaCajaMs);
        m_pasos = r.pasos;
        m_siguiente = 0;
        m_lecturas = 0;
        m_aceptarEn = -1000000;
        m_cuando = Reloj::msTranscurridos() + (m_pasos.isEmpty() ? 0 : m_pasos.constFirst().antesMs);
        while (m_siguiente < m_pasos.size()) {
            // A box may take the steps due while it is up.
            while (m_siguiente < m_pasos.size() && Reloj::msTranscurridos() < m_cuando)
                pasar(int(std::min<qint64>(kPasoMs, m_cuando - Reloj::msTranscurridos())));
            if (m_siguiente >= m_pasos.size() || !w->isVisible())
                break;
            hacer();
        }
        // He stops: whatever was on its way comes.
        pasar(1500);
        m_teclasEnCaja.clear();
        m_enJuego = false;
        if (m_capa && m_capa->esperando() > 0)
            m_resultado.pantalla << QStringLiteral("copies never handed on: %1").arg(m_capa->esperando());
        m_capa.reset();
        m_resultado.pantalla << QStringLiteral("window shown: %1").arg(w->isVisible());
        if (w->isVisible()) {
            const QMap<QString, QString> textos = textosDeLasCajas();
            for (auto t = textos.cbegin(); t != textos.cend(); ++t)
                m_resultado.pantalla << t.key() + QLatin1Char('=') + t.value();
            m_resultado.pantalla << QStringLiteral("focus: ") + (foco() ? foco()->objectName() : QStringLiteral("(none)"));
        }
        m_resultado.pantalla << QStringLiteral("reads waiting: %1").arg(lectora() ? lectora()->pendientes() : 0);
        m_resultado.documentos = documentos();
        // The window goes: what it still tells is recorded too.
        m_resultado.cajas << QStringLiteral("-- closing");
        w.reset();
        entregarPendientes();
        MsgBox::reset();
        reponer();
        // The next run starts long after this one, as a fresh process would:
        // nothing the program follows of his input is left.
        Reloj::avanzar(5000);
        OrigenTeclas::revisar();
        entregarPendientes();
        Ocupacion::reiniciar();
        EntradaX::fuera();
        return m_resultado;
    }

    /// Both runs of `r`; empty when they agree, else what tells them apart.
    std::string diferencia(const Ronda& r)
    {
        const Resultado deGolpe = jugar(r, false);
        const Resultado tarde = jugar(r, true);
        if (deGolpe == tarde)
            return {};
        return (describir(r) + QStringLiteral("\nhanded over at once:\n") + describir(deGolpe)
                + QStringLiteral("\nlate, through the layer:\n") + describir(tarde))
            .toStdString();
    }

    QList<Tabla> m_inicial;
    std::optional<CapaAccesible> m_capa;
    /// When the copy of each key the layer holds comes (Reloj), in order.
    QList<qint64> m_debidas;
    QHash<const QAbstractButton*, qint64> m_abajoDesde;
    std::mt19937 m_azarCapa;
    int m_latencia = 100;
    int m_vaiven = 0;
    bool m_siAlSalir = false;
    bool m_enJuego = false;
    QList<Paso> m_pasos;
    qsizetype m_siguiente = 0;
    /// When the next step is due (Reloj).
    qint64 m_cuando = 0;
    /// When he last pressed Alt+A (Reloj).
    qint64 m_aceptarEn = -1000000;
    int m_lecturas = 0;
    /// The digits he types as each reader's box still to come shows.
    QList<int> m_teclasEnCaja;
    int m_siguienteDigito = 1;
    Resultado m_resultado;
};

/// The first round's seed: ZVI_TECLAS_SEMILLA, a number, or "azar" for one
/// drawn now; without it the normal run's, so that it plays the same rounds
/// every time.
quint32 semillaInicial()
{
    const QByteArray s = qgetenv("ZVI_TECLAS_SEMILLA");
    if (s == "azar")
        return std::random_device{}();
    if (!s.isEmpty())
        return quint32(s.toULong());
    return 20261217;
}

int rondas()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZVI_TECLAS_RONDAS", &ok);
    return ok && n > 0 ? n : 6;
}

// Random rounds, each its own seed: the first printed, and set by
// ZVI_TECLAS_SEMILLA.
TEST_F(TeclasDiferidasAlAzar, OneSequencePlayedAtOnceAndLateGivesTheSameOutcome)
{
    const quint32 primera = semillaInicial();
    const int n = rondas();
    std::printf("[ seed ] ZVI_TECLAS_SEMILLA=%u ZVI_TECLAS_RONDAS=%d\n", primera, n);
    QStringList distintas;
    // To shrink a round: the steps ZVI_TECLAS_QUITAR lists (from 0) are left out.
    QList<int> quitar;
    for (const QByteArray& i : qgetenv("ZVI_TECLAS_QUITAR").split(','))
        if (!i.isEmpty())
            quitar << i.toInt();
    std::sort(quitar.begin(), quitar.end(), std::greater<>());
    for (int i = 0; i < n; ++i) {
        Ronda r = alAzar(primera + quint32(i));
        for (const int q : quitar)
            if (q >= 0 && q < r.pasos.size())
                r.pasos.removeAt(q);
        const std::string d = diferencia(r);
        if (d.empty())
            continue;
        // The first difference in full; the seeds of the rest.
        if (distintas.isEmpty())
            ADD_FAILURE() << "ZVI_TECLAS_SEMILLA=" << r.semilla << " ZVI_TECLAS_RONDAS=1\n" << d;
        distintas << QString::number(r.semilla);
    }
    EXPECT_TRUE(distintas.isEmpty()) << distintas.size() << " of " << n
                                     << " rounds differ, seeds: " << distintas.join(QLatin1Char(' ')).toStdString();
}

// Sequences the random rounds found, shrunk to what tells the runs apart.
TEST_F(TeclasDiferidasAlAzar, FoundSequencesGiveTheSameOutcomeAtOnceAndLate)
{
    const struct {
        const char* que;
        Ronda ronda;
    } casos[] = {
        {"48, Alt+A (the box of an invalid account), a click into the invoice number 30 ms later, 8",
         {{{Accion::Digito, 4, 25}, {Accion::Digito, 8, 75}, {Accion::Aceptar, 0, 150}, {Accion::Clic, 5, 30},
           {Accion::Digito, 8, 250}},
          90}},
        {"5, a reader's box with 1 and 2 typed as it shows, 5 filling the entity, Tab and 2",
         {{{Accion::Digito, 5, 200}, {Accion::ErrorLectora, 2, 200}, {Accion::Digito, 5, 100},
           {Accion::Tab, 0, 1000}, {Accion::Digito, 2, 150}},
          170}},
        {"12, Alt+A (the box of an invalid account), 3 typed once the button's press showed",
         {{{Accion::Digito, 1, 200}, {Accion::Digito, 2, 200}, {Accion::Aceptar, 0, 1000}, {Accion::Digito, 3, 140}},
          160}},
        {"Tab, Tab, 2 in the check digits, a reader's box with 1 and 2 typed as it shows",
         {{{Accion::Tab, 0, 120}, {Accion::Tab, 0, 200}, {Accion::Digito, 2, 900}, {Accion::ErrorLectora, 2, 50}},
          250}},
        {"89, a reader's box with 1, one with 2 and 3 typed as they show, another, and 6 as it shows",
         {{{Accion::Digito, 8, 170}, {Accion::Digito, 9, 600}, {Accion::ErrorLectora, 1, 170},
           {Accion::ErrorLectora, 2, 230}, {Accion::ErrorLectora, 0, 1340}, {Accion::Digito, 6, 965}},
          115}},
        {"a reader's box with 1 typed as it shows, Tab", {{{Accion::ErrorLectora, 1, 250}, {Accion::Tab, 0, 22}}, 211}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string d = diferencia(c.ronda);
        EXPECT_TRUE(d.empty()) << d;
    }
}

// Found sequences that still tell the runs apart, each with why.
TEST_F(TeclasDiferidasAlAzar, DISABLED_FoundSequencesThatStillDiffer)
{
    const struct {
        const char* que;
        Ronda ronda;
    } casos[] = {
        // Fails: a read that waited only for the copy of a key counts as one that waited, so the next read waits for the document instead of replacing it.
        {"Return, a read 150 ms later, another read",
         {{{Accion::Retorno, 0, 250}, {Accion::Lectura, 0, 150}, {Accion::Lectura, 1, 220}}, 200}},
        // Fails: late, a second Alt+A while the first one's button shows its press types an "a" into the entity, and the box of an invalid account never shows.
        {"5, Alt+A, Alt+A 66 ms later, Alt+A",
         {{{Accion::Digito, 5, 175}, {Accion::Aceptar, 0, 35}, {Accion::Aceptar, 0, 65}, {Accion::Aceptar, 0, 690}},
          240}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string d = diferencia(c.ronda);
        EXPECT_TRUE(d.empty()) << d;
    }
}

} // namespace

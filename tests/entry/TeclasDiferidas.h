#pragma once

#include "CapaAccesible.h"
#include "Coleccion.h"
#include "Comunica.h"
#include "DialogosQt.h"
#include "EntradaX.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"
#include "Ocupacion.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TeclaTomada.h"
#include "TeclasX.h"
#include "cConexion.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>

// One random sequence of the clerk's keys, clicks and window-system events,
// and of the program's own events (a reader's box, a read filling the
// document) at the same places in X's order, played twice on a window: once
// with every event handed over at once and the accessibility off, once with
// the layer's copies 10-300 ms late and Qt reading X's queue late. What he
// typed never depends on when the program got it: the documents stored, the
// boxes and their answers, and what the window shows at the end are the
// same.
//
// ZVI_TECLAS_SEMILLA sets the first round's seed (each round takes the
// next; "azar" draws it), ZVI_TECLAS_RONDAS the number of rounds,
// ZVI_TECLAS_TRAZA=1 (2) prints each step (and each key a widget gets), and
// ZVI_TECLAS_QUITAR=2,5 leaves those steps out, to shrink a round, and
// ZVI_TECLAS_OCUPADA=ms keeps the late run's machine busy that long on each
// step of the clock, as a loaded machine would.
namespace TeclasDiferidas {

enum class Accion {
    Digito,
    Tab,
    Retorno,
    Esc,
    Aceptar,
    Clic,
    FueraYVuelta,
    ErrorLectora,
    Lectura,
    Cierre,
    // Drawn apart (see alAzar): a reader's box he answers with Return.
    ErrorConRetorno,
};

struct Paso {
    Accion accion;
    /// The digit; the box clicked; the kind of read (0-2; 3-5 the same with
    /// a digit typed in the moment after it fills); for a reader's box, the
    /// digits typed in the moment after it shows; for the keyboard away, the
    /// ms he works in another program before he comes back (0: at once).
    int valor = 0;
    /// Ms after the step before.
    int antesMs = 100;
    /// From this step to the next, the late run's machine is busy this long
    /// on each step of the clock (real ms), as a loaded one: Qt's own timers
    /// run on real time meanwhile.
    int ocupadaMs = 0;
    /// For a read with a digit typed as it fills: that digit goes this many
    /// ms after it fills, inside the moment before he can have seen it.
    int momentoMs = 50;
    /// The step after it comes its own time after it, not once what this
    /// one may raise has settled: his hand goes on.
    bool sinAsentar = false;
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
    /// He answers some boxes with Return and reads some long.
    bool variaRespuestas = false;
};

/// What the clerk is left with.
struct Resultado {
    QStringList documentos;
    QStringList cajas;
    QStringList pantalla;
    /// What must hold in every run, at once or late, and did not.
    QStringList fallos;
    bool operator==(const Resultado&) const = default;
};

inline const QString kErrorLectora = QStringLiteral("Error: 12 Atasco de papel");
inline const QString kSalir = QStringLiteral("¿Desea salir sin grabar?");


inline QString describir(const Paso& p)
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
        que = QStringLiteral("click #%1").arg(p.valor);
        break;
    case Accion::FueraYVuelta:
        que = p.valor > 0 ? QStringLiteral("keyboard away, back %1 ms later").arg(p.valor)
                          : QStringLiteral("keyboard away and back");
        break;
    case Accion::ErrorLectora:
        que = QStringLiteral("reader's box, %1 digit(s) as it shows").arg(p.valor);
        break;
    case Accion::Lectura:
        que = QStringLiteral("read #%1").arg(p.valor % 3);
        if (p.valor >= 3)
            que += QStringLiteral(", a digit %1 ms after it fills").arg(p.momentoMs);
        break;
    case Accion::Cierre:
        que = QStringLiteral("window manager's close");
        break;
    case Accion::ErrorConRetorno:
        que = QStringLiteral("reader's box answered with Return");
        break;
    }
    if (p.sinAsentar)
        que += QStringLiteral(" (his hand goes on)");
    if (p.ocupadaMs > 0)
        que += QStringLiteral(" (busy %1 ms a step)").arg(p.ocupadaMs);
    return QStringLiteral("+%1ms %2").arg(p.antesMs).arg(que);
}

inline QString describir(const Ronda& r)
{
    QStringList lineas;
    lineas << QStringLiteral("seed %1, listener %2±%3 ms, leave unsaved: %4%5")
                  .arg(r.semilla)
                  .arg(r.latenciaMs)
                  .arg(r.vaivenMs)
                  .arg(r.siAlSalir ? QStringLiteral("Sí") : QStringLiteral("No"))
                  .arg(r.variaRespuestas ? QStringLiteral(", some boxes answered with Return") : QString());
    for (const Paso& p : r.pasos)
        lineas << QStringLiteral("  ") + describir(p);
    return lineas.join(QLatin1Char('\n'));
}

inline QString describir(const Resultado& r)
{
    return QStringLiteral("  documents:\n    ") + r.documentos.join(QStringLiteral("\n    "))
           + QStringLiteral("\n  boxes:\n    ") + r.cajas.join(QStringLiteral("\n    "))
           + QStringLiteral("\n  screen:\n    ") + r.pantalla.join(QStringLiteral("\n    "))
           + (r.fallos.isEmpty() ? QString()
                                 : QStringLiteral("\n  broken:\n    ") + r.fallos.join(QStringLiteral("\n    ")));
}

/// A round drawn from `semilla`, clicking on one of `clicables` boxes; in
/// a window whose Esc asks before it leaves a document he typed when
/// `preguntaAlSalir`, and where a read without a due date moves the
/// keyboard into it, its default shown, when `vencimientoPorDefecto`.
inline Ronda alAzar(quint32 semilla, int clicables, bool preguntaAlSalir, bool vencimientoPorDefecto = false)
{
    std::mt19937 azar(semilla);
    const auto entre = [&azar](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    Ronda r;
    r.semilla = semilla;
    r.latenciaMs = entre(10, 280);
    r.vaivenMs = entre(0, 20);
    r.siAlSalir = entre(0, 1) == 1;
    r.variaRespuestas = true;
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
            p.valor = entre(0, clicables - 1);
            break;
        case Accion::ErrorLectora:
            p.valor = entre(0, 2);
            break;
        case Accion::Lectura:
            p.valor = entre(0, 5);
            break;
        default:
            break;
        }
        // Mostly typing; now and then he stops and looks.
        p.antesMs = entre(0, 4) == 0 ? entre(600, 1500) : entre(20, 250);
        r.pasos << p;
    }
    if (entre(0, 5) == 0) {
        r.pasos << Paso{Accion::Cierre, 0, entre(20, 250)};
        // Now and then his hand is still typing as he closes it.
        if (entre(0, 1) == 0)
            for (int i = entre(1, 3); i > 0; --i)
                r.pasos << Paso{Accion::Digito, entre(0, 9), entre(20, 150)};
    }
    // What the rounds gained since is drawn apart, so that a seed keeps
    // the steps it always had.
    std::mt19937 mas(semilla ^ 0x5bd1e995u);
    const auto tambien = [&mas](int a, int b) { return std::uniform_int_distribution<int>(a, b)(mas); };
    QList<Paso> pasos;
    for (Paso p : std::as_const(r.pasos)) {
        if (p.accion == Accion::Lectura && p.valor >= 3)
            p.momentoMs = tambien(10, 190);
        pasos << p;
        // Esc right after Alt+A, before its box can show.
        if (p.accion == Accion::Aceptar && tambien(0, 3) == 0)
            pasos << Paso{Accion::Esc, 0, tambien(20, 90)};
        // Another read right after one, replacing it, a digit typed as it
        // fills, as its refusal box shows.
        if (p.accion == Accion::Lectura && tambien(0, 3) == 0)
            pasos << Paso{Accion::Lectura, tambien(3, 5), tambien(20, 250), 0, tambien(15, 60)};
    }
    // Now and then he types an amount and at once goes to another program,
    // as the listener hands his digits on.
    if (tambien(0, 3) == 0) {
        const qsizetype donde = tambien(0, int(pasos.size()));
        QList<Paso> importe{{Accion::Clic, 0, tambien(100, 400)}};
        for (int i = tambien(2, 4); i > 0; --i)
            importe << Paso{Accion::Digito, tambien(0, 9), tambien(20, 80)};
        importe << Paso{Accion::FueraYVuelta, tambien(300, 1500), tambien(20, 80)};
        for (qsizetype i = 0; i < importe.size(); ++i)
            pasos.insert(donde + i, importe.at(i));
    }
    // Now and then he answers a reader's box with Return in a document he
    // typed and at once types a digit, Esc and another: the question to
    // leave shows as the box goes, before the copies of his keys come, and
    // he reads it long. (Answered Sí, a digit typed as the question shows is
    // still told apart, as in the found sequences that still differ.)
    std::mt19937 seguidos(semilla ^ 0x9e3779b9u);
    const auto yOtro = [&seguidos](int a, int b) { return std::uniform_int_distribution<int>(a, b)(seguidos); };
    if (yOtro(0, 2) != 0 && preguntaAlSalir && !r.siAlSalir) {
        // First, while the window is his.
        const qsizetype donde = 0;
        const QList<Paso> errores{{Accion::Digito, yOtro(0, 9), yOtro(100, 300)},
                                  {Accion::ErrorConRetorno, 0, yOtro(100, 600)},
                                  {Accion::Digito, yOtro(0, 9), yOtro(15, 45)},
                                  {Accion::Esc, 0, yOtro(15, 35), 0, 50, true},
                                  {Accion::Digito, yOtro(0, 9), yOtro(15, 35)}};
        for (qsizetype i = 0; i < errores.size(); ++i)
            pasos.insert(donde + i, errores.at(i));
        // He looks a while once he answered the question. (Without it, a
        // Tab or Esc among the keys he types as he answers it still tells
        // the runs apart.)
        if (donde + errores.size() < pasos.size())
            pasos[donde + errores.size()].antesMs += 3500;
    }
    // Now and then, first, he types a digit, Alt+A and Esc before its box
    // shows, then a digit and Esc again: the question his first Esc raises
    // comes as Aceptar's box goes, the keyboard between windows, and keeps
    // the keys of its moment.
    std::mt19937 escapa(semilla ^ 0xc2b2ae35u);
    const auto yEsc = [&escapa](int a, int b) { return std::uniform_int_distribution<int>(a, b)(escapa); };
    if (yEsc(0, 5) != 0 && preguntaAlSalir && !r.siAlSalir) {
        const QList<Paso> escs{{Accion::Digito, yEsc(0, 9), yEsc(100, 300)},
                               {Accion::Aceptar, 0, yEsc(80, 200)},
                               {Accion::Esc, 0, yEsc(20, 60)},
                               {Accion::Digito, yEsc(0, 9), yEsc(60, 160)},
                               {Accion::Esc, 0, yEsc(100, 250)}};
        // He looks a while before he goes on.
        if (!pasos.isEmpty())
            pasos.first().antesMs += 1500;
        pasos = escs + pasos;
    }
    // Now and then, last, he types in his window, closes it with the title
    // bar's X and his hand goes on with a Tab as the question to leave comes:
    // answered Sí, that Tab reaches no other window (a Tab is named to no
    // one, wherever it waited).
    std::mt19937 cierra(semilla ^ 0x85ebca6bu);
    const auto alCerrar = [&cierra](int a, int b) { return std::uniform_int_distribution<int>(a, b)(cierra); };
    const bool conCierre = std::any_of(pasos.cbegin(), pasos.cend(),
                                       [](const Paso& p) { return p.accion == Accion::Cierre; });
    if (r.siAlSalir && !conCierre && alCerrar(0, 2) != 0)
        pasos << Paso{Accion::Digito, alCerrar(0, 9), alCerrar(100, 300)}
              << Paso{Accion::Cierre, 0, alCerrar(20, 250)} << Paso{Accion::Tab, 0, alCerrar(10, 150)};
    // Now and then, first of all, a read without a due date for a
    // customer's account fills the empty document and moves the keyboard
    // into the due date, which shows its default: he types a digit in the
    // moment after it fills.
    std::mt19937 vence(semilla ^ 0x27d4eb2fu);
    const auto alVencer = [&vence](int a, int b) { return std::uniform_int_distribution<int>(a, b)(vence); };
    if (vencimientoPorDefecto && alVencer(0, 3) == 0)
        pasos.prepend(Paso{Accion::Lectura, 4, alVencer(100, 600), 0, alVencer(20, 190)});
    r.pasos = pasos;
    const int ocupada = qEnvironmentVariableIntValue("ZVI_TECLAS_OCUPADA");
    for (Paso& p : r.pasos)
        p.ocupadaMs = ocupada;
    return r;
}

/// Qt clicks a button a shortcut pressed on its own timer, on real time,
/// which a busy machine runs ahead of the program's clock: its ticks are held
/// until the press has shown `kPulsacionMs` on the program's clock.
class Botones : public QObject {
public:
    static constexpr qint64 kPulsacionMs = OrigenTeclas::kPulsacionBotonMs;

    Botones() { qApp->installEventFilter(this); }

    /// Each button whose press has shown its time, and whose click waits for
    /// no key on its way, clicks now: a tick held is told again, or Qt's
    /// next one is waited for, the clock standing.
    void soltar()
    {
        const qint64 ahora = Reloj::msTranscurridos();
        // Its click may raise a box, which plays on: what is due is taken first.
        QList<Pulsado> debidos;
        for (auto p = m_pulsados.begin(); p != m_pulsados.end();) {
            if (!p->boton || !p->boton->isDown()) {
                p = m_pulsados.erase(p);
            } else if (ahora - p->desde < kPulsacionMs || OrigenTeclas::clicEspera(p->boton)) {
                ++p;
            } else {
                debidos << *p;
                p = m_pulsados.erase(p);
            }
        }
        for (const Pulsado& p : std::as_const(debidos)) {
            const QPointer<QAbstractButton> b = p.boton;
            if (b && b->isDown() && p.tic) {
                QTimerEvent evento(p.tic);
                QCoreApplication::sendEvent(b, &evento);
            }
            if (!QTest::qWaitFor([b] { return !b || !b->isDown(); }, 2000))
                ADD_FAILURE() << b->objectName().toStdString() << " stays pressed";
        }
    }

    /// A button his shortcut pressed shows its press still: its click is
    /// to come.
    bool pulsado() const
    {
        return std::any_of(m_pulsados.cbegin(), m_pulsados.cend(),
                           [](const Pulsado& p) { return p.boton && p.boton->isDown(); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* boton = qobject_cast<QAbstractButton*>(o);
        if (!boton)
            return false;
        if (e->type() == QEvent::Shortcut && !boton->isDown())
            m_pulsados.insert(boton, {boton, Reloj::msTranscurridos(), 0});
        if (e->type() == QEvent::Timer && boton->isDown()) {
            const auto p = m_pulsados.find(boton);
            if (p != m_pulsados.end() && Reloj::msTranscurridos() - p->desde < kPulsacionMs) {
                p->tic = static_cast<QTimerEvent*>(e)->timerId();
                return true;
            }
        }
        return false;
    }

private:
    struct Pulsado {
        QPointer<QAbstractButton> boton;
        /// When its press began to show (Reloj).
        qint64 desde = 0;
        /// Qt's tick held (0: none).
        int tic = 0;
    };
    QHash<const QObject*, Pulsado> m_pulsados;
};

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

/// Calls back on each event an object gets (every object's, given the
/// application).
class Vigia : public QObject {
public:
    Vigia(QObject* objeto, std::function<void(const QEvent*)> ver)
        : Vigia(objeto, [ver = std::move(ver)](QObject*, const QEvent* e) { ver(e); })
    {
    }
    Vigia(QObject* objeto, std::function<void(QObject*, const QEvent*)> ver) : m_ver(std::move(ver))
    {
        objeto->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        m_ver(o, e);
        return false;
    }

private:
    std::function<void(QObject*, const QEvent*)> m_ver;
};

/// The first round's seed: ZVI_TECLAS_SEMILLA, a number, or "azar" for one
/// drawn now; without it the normal run's, so that it plays the same rounds
/// every time.
inline quint32 semillaInicial()
{
    const QByteArray s = qgetenv("ZVI_TECLAS_SEMILLA");
    if (s == "azar")
        return std::random_device{}();
    if (!s.isEmpty())
        return quint32(s.toULong());
    return 20261217;
}

inline int rondas()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZVI_TECLAS_RONDAS", &ok);
    return ok && n > 0 ? n : 6;
}

template <class Base>
class Jugada : public Base {
protected:
    // What each window gives the runs.
    /// The window played; null once gone.
    virtual QWidget* ventana() const = 0;
    /// Opens it, shown and with the keyboard, as the program opens it:
    /// modal over principal().
    virtual void abrirVentana() = 0;
    /// The program's main window, under his.
    QWidget* principal() { return m_principal ? &*m_principal : nullptr; }
    /// A box up over his window, which is modal itself; null when none.
    QWidget* cajaArriba() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != ventana() ? modal : nullptr;
    }
    /// Destroys it: as the program's own windows, once closed (and at the
    /// end of a run).
    virtual void cerrarVentana() = 0;
    /// What it shows at the end.
    virtual QStringList pantalla() const = 0;
    /// How many places a step clicks, and a click on the `i`th, as X gives it.
    virtual int clicables() const = 0;
    virtual void hacerClic(int i) = 0;
    /// Esc asks before it leaves a document he typed.
    virtual bool preguntaAlSalir() const { return true; }
    /// A read of kind 1 (no due date) moves the keyboard into the due date,
    /// which shows its default.
    virtual bool vencimientoPorDefecto() const { return false; }
    /// A read of kind `tipo` (0-2), the `numero`th of the run.
    virtual Coleccion lectura(int tipo, int numero) = 0;
    /// The tables its documents touch.
    virtual QStringList tablas() const = 0;

    /// What the late run lets pass after an event that may close the window
    /// or raise a box: every copy on its way has come.
    static constexpr int kAsientoMs = 600;
    /// How long he reads a box before he answers it.
    static constexpr int kLeeLaCajaMs = 600;
    static constexpr int kPasoMs = 10;
    /// How long after a box shows the window manager gives it the keyboard.
    static constexpr int kTomaTecladoMs = 40;
    static constexpr qint64 kPulsacionMs = Botones::kPulsacionMs;

    /// The tables as the test found them, to put back after each run.
    void guardarTablas()
    {
        for (const QString& t : tablas())
            m_inicial.append(volcar(t));
    }

    /// A table's rows, to put back.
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
            // Closed, it goes, as the program's windows go once closed, once
            // nothing of it is on the screen.
            if (m_idaEnX && ventana() && !ventana()->isVisible() && !QApplication::activeModalWidget())
                cerrarVentana();
            const int paso = std::min(kPasoMs, ms - hecho);
            EntradaX::reloj() += ulong(paso);
            Reloj::avanzar(paso);
            while (m_capa && !m_debidas.isEmpty() && m_debidas.constFirst() <= Reloj::msTranscurridos()) {
                m_debidas.removeFirst();
                m_capa->responderUna();
                anotar();
            }
            ocupada();
            this->dejarPasar(0);
            // His moment after a box ends on the clock too when no reader
            // is left to look at it (a box that waited for it, for a window
            // gone).
            Comunica::revisarMomento();
            this->entregarPendientes();
            soltarBotones();
            volverDeOtroPrograma();
            tecladoDeVuelta();
            while (!m_digitoTrasLlenar.isEmpty() && m_digitoTrasLlenar.constFirst() <= Reloj::msTranscurridos()) {
                const qint64 debida = m_digitoTrasLlenar.takeFirst();
                const std::optional<Puesta> puesta = puestaAntesDe(debida);
                const int d = m_siguienteDigito++ % 10;
                // Its press takes X's next stamp.
                const ulong pulsada = EntradaX::reloj() + TecladoX::kPasoMs;
                if (seguirTecla())
                    m_sinLlegar.insert(pulsada, QString::number(d));
                digito(d);
                if (EntradaX::reloj() < pulsada)
                    m_sinLlegar.remove(pulsada);
                if (puesta)
                    comprobar(*puesta);
            }
            anotar();
        }
    }
    /// The box that takes text `w` belongs to (a date's line edit is the
    /// date's); null when it takes none.
    static QWidget* cajaConTexto(QWidget* w)
    {
        if (!w || !w->isVisible() || !w->isEnabled())
            return nullptr;
        for (QWidget* padre = w->parentWidget(); padre; padre = padre->parentWidget())
            if (qobject_cast<QAbstractSpinBox*>(padre) || qobject_cast<QComboBox*>(padre)) {
                w = padre;
                break;
            }
        if (const auto* linea = qobject_cast<QLineEdit*>(w))
            return linea->isReadOnly() ? nullptr : w;
        if (const auto* combo = qobject_cast<QComboBox*>(w))
            return combo->isEditable() ? w : nullptr;
        if (const auto* giro = qobject_cast<QAbstractSpinBox*>(w))
            return giro->isReadOnly() ? nullptr : w;
        return nullptr;
    }
    static QString textoDe(const QWidget* caja)
    {
        if (const auto* linea = qobject_cast<const QLineEdit*>(caja))
            return linea->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(caja))
            return combo->currentText();
        if (const auto* giro = qobject_cast<const QAbstractSpinBox*>(caja))
            return giro->text();
        return {};
    }
    /// The box with the keyboard in his window, when it takes text.
    QWidget* cajaConFoco() const { return ventana() ? cajaConTexto(ventana()->focusWidget()) : nullptr; }

    /// A read moved the keyboard from the box he was in to `caja`, which
    /// holds what the read left there (a due date's default): the digit he
    /// types in the moment after the fill, due `tecla`, was meant for the
    /// document he saw, and does not change it.
    struct Puesta {
        QPointer<QWidget> caja;
        qint64 tecla = 0;
        QString nombre;
        QString texto;
    };
    /// The box the read whose digit is due `debida` left the keyboard in,
    /// with its text now, while nothing else of his came since the fill.
    std::optional<Puesta> puestaAntesDe(qint64 debida)
    {
        for (qsizetype i = 0; i < m_puestas.size(); ++i) {
            if (m_puestas.at(i).tecla != debida)
                continue;
            Puesta p = m_puestas.takeAt(i);
            // Checked where he typed it at once, no box of the program's up:
            // late, or under a box, it acts later.
            if (m_tarde || !p.caja || !p.caja->isVisible() || cajaArriba())
                return std::nullopt;
            p.texto = textoDe(p.caja);
            return p;
        }
        return std::nullopt;
    }
    /// The digit of a read's moment about to be typed is followed to where
    /// it lands: typed at once, into his window, with no box up but one the
    /// program raised since the read filled (which it never answers).
    bool seguirTecla() const
    {
        if (m_tarde || !ventana() || !ventana()->isVisible() || m_cerro
            || QGuiApplication::focusWindow() == nullptr)
            return false;
        const QWidget* modal = cajaArriba();
        return !modal || std::any_of(m_cajasTrasLlenar.cbegin(), m_cajasTrasLlenar.cend(),
                                     [modal](const QPointer<QWidget>& c) { return c == modal; });
    }
    /// Each digit of a read's moment reached his window (to be written, or
    /// named there), or a box named it: none is lost under a box the
    /// program raised after it.
    void comprobarLlegadas()
    {
        for (auto t = m_sinLlegar.cbegin(); t != m_sinLlegar.cend(); ++t) {
            const QRegularExpression nombrada(QStringLiteral("«[^»]*") + t.value() + QStringLiteral("[^»]*»"));
            const bool dicha = std::any_of(m_resultado.cajas.cbegin(), m_resultado.cajas.cend(),
                                           [&](const QString& c) { return c.contains(nombrada); });
            if (!dicha)
                m_resultado.fallos << QStringLiteral("the digit %1 typed in the moment after a read was neither "
                                                     "written nor named")
                                          .arg(t.value());
        }
        m_sinLlegar.clear();
    }
    void comprobar(const Puesta& p)
    {
        if (p.caja && textoDe(p.caja) != p.texto)
            m_resultado.fallos << QStringLiteral("the digit typed in the moment after a read changed %1, the box the "
                                                 "read left the keyboard in: %2 -> %3")
                                      .arg(p.nombre, p.texto, textoDe(p.caja));
    }

    /// The machine is busy a while: real time passes, and Qt's own timers
    /// with it, while the program's clock stands.
    void ocupada()
    {
        if (m_ocupada <= 0)
            return;
        const QDeadlineTimer hasta(m_ocupada);
        while (!hasta.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, hasta.remainingTime())));
    }
    /// A box of the program's gone, the window manager gives the keyboard
    /// back to the window under it, as the window system tells it. Only
    /// then: a window the program left without the keyboard otherwise stays
    /// so, as under X.
    void tecladoDeVuelta()
    {
        if (QWidget* modal = cajaArriba()) {
            m_cajaSinTeclado = true;
            // A box gone from over another, the window manager gives the
            // keyboard to the one left up (a modal window of the same
            // window), as X gives it his keys (ventanaDeX); not while he is
            // in another program.
            const bool otraSeFue = m_cajasArriba.contains(modal)
                                   && std::any_of(m_cajasArriba.cbegin(), m_cajasArriba.cend(),
                                                  [](const QPointer<QWidget>& c) { return !c || !c->isVisible(); });
            m_cajasArriba = OrigenTeclas::cajasAbiertas();
            if (otraSeFue && !QGuiApplication::focusWindow() && m_vueltaEn < 0 && modal->isVisible()) {
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                    modal->windowHandle(), Qt::ActiveWindowFocusReason);
                leer();
            }
            return;
        }
        m_cajasArriba.clear();
        // A box he answered went (late, as his Return's copy came) and its
        // loop has not ended yet: as under X, the window manager's change
        // comes after what the program does as that loop ends, as at once.
        if (m_respondiendo > 0)
            return;
        QWidget* suya = ventana();
        if (!suya || !suya->isVisible()) {
            // His window gone, the window manager gives the keyboard to the
            // one under it.
            if (m_principal && m_principal->isVisible() && !QGuiApplication::focusWindow()) {
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                    m_principal->windowHandle(), Qt::ActiveWindowFocusReason);
                leer();
            }
            return;
        }
        if (const QWindow* con = QGuiApplication::focusWindow()) {
            if (con == suya->windowHandle())
                m_cajaSinTeclado = false;
            return;
        }
        if (!m_cajaSinTeclado)
            return;
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            suya->windowHandle(), Qt::ActiveWindowFocusReason);
        leer();
    }
    /// He comes back from another program: he gives his window (or the box
    /// up over it) the keyboard.
    void volverDeOtroPrograma()
    {
        if (m_vueltaEn < 0 || Reloj::msTranscurridos() < m_vueltaEn)
            return;
        m_vueltaEn = -1;
        QWidget* a = QApplication::activeModalWidget();
        if (!a)
            a = ventana();
        if (!a || !a->isVisible())
            return;
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            a->windowHandle(), Qt::ActiveWindowFocusReason);
        leer();
    }
    /// A shortcut's button shows its press for a while before it clicks:
    /// on the program's clock here, as the clerk sees it, so that what he
    /// does meanwhile comes before the click in both runs. The click also
    /// waits while the keys before it are on their way.
    void soltarBotones()
    {
        if (m_botones)
            m_botones->soltar();
    }
    /// The window X gives his keys to: a box up has the keyboard, whatever
    /// Qt was told of it yet, once the window manager gave it to it; until
    /// then (kTomaTecladoMs after it showed) the window that had it does.
    QWindow* ventanaDeX() const
    {
        if (const QWidget* modal = cajaArriba()) {
            if (modal == m_cajaVista && Reloj::msTranscurridos() - m_cajaVistaEn < kTomaTecladoMs && m_bajoLaCaja
                && m_bajoLaCaja->isVisible())
                return m_bajoLaCaja;
            return modal->windowHandle();
        }
        return EntradaX::ventanaConTeclado();
    }
    /// One key event as X sends it to `ventana` (the one with the keyboard
    /// when null): handed over at once, or queued for Qt to read late.
    void tecla(bool pulsa, int codigo, const QString& texto, Qt::KeyboardModifiers mods = Qt::NoModifier,
               QWindow* ventana = nullptr)
    {
        if (!ventana)
            ventana = ventanaDeX();
        if (!ventana)
            return;
        if (m_capa)
            TeclasX::encolar(pulsa, codigo, texto, ventana, mods);
        else
            TeclasX::tecla(pulsa, codigo, texto, ventana, mods);
    }
    void pulsarYSoltar(int codigo, const QString& texto, QWindow* ventana = nullptr)
    {
        if (!m_capa) {
            // X hands both over together: a box the press raises finds the
            // release in the queue behind it, as the late run does, not
            // after he answered it.
            if (!ventana)
                ventana = ventanaDeX();
            if (ventana) {
                TeclasX::encolar(true, codigo, texto, ventana);
                TeclasX::encolar(false, codigo, texto, ventana);
                QWindowSystemInterface::flushWindowSystemEvents();
            }
            leer();
            return;
        }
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
        m_puestas.clear();
        const QList<int> botones = MsgBox::botones(s.style);
        const int quiere = botones.contains(vb::vbYes) && botones.contains(vb::vbNo)
                               ? (m_siAlSalir ? vb::vbYes : vb::vbNo)
                               : MsgBox::botonPredeterminado(s.style);
        // Asked by his Esc (he did not close it), after what he typed before
        // it acted: his shortcut's click is never still to come.
        if (m_enJuego && s.text.contains(kSalir) && !m_cerro && m_botones && m_botones->pulsado())
            m_resultado.fallos << QStringLiteral("the question to leave showed before the click of his shortcut");
        if (!m_enJuego) {
            m_resultado.cajas << s.text + QStringLiteral(" -> ") + MsgBox::textoBoton(quiere);
            return quiere;
        }
        // The reader's boxes come in the order of their errors, each when its
        // turn comes.
        const int enSuMomento =
            s.text == kErrorLectora && !m_teclasEnCaja.isEmpty() ? m_teclasEnCaja.takeFirst() : 0;
        const bool forzarRetorno = s.text == kErrorLectora && m_erroresConRetorno > 0;
        if (forzarRetorno)
            --m_erroresConRetorno;
        // Now and then he answers with Return, his hand going on at once;
        // a box that shows as he does he reads long, past the time a key
        // of a window gone was once kept.
        bool conRetorno = false;
        int leeMs = kLeeLaCajaMs;
        if (m_variaRespuestas) {
            conRetorno = quiere == MsgBox::botonPredeterminado(s.style) && m_azarCajas() % 3 == 0;
            if (Reloj::msTranscurridos() - m_retornoEn < kLeeLaCajaMs)
                leeMs = 2100 + int(m_azarCajas() % 500);
        }
        if (forzarRetorno)
            conRetorno = true;
        QStringList notas;
        QTimer::singleShot(0, qApp, [&] {
            ++m_respondiendo;
            const auto respondida = qScopeGuard([this] { --m_respondiendo; });
            const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
            if (!cuadro) {
                notas << QStringLiteral("(not shown)");
                return;
            }
            cuadro->activateWindow();
            QCoreApplication::processEvents();
            for (int i = 0; i < enSuMomento && cuadro; ++i) {
                // A key of his due before this one comes first in X's order,
                // as the run where the box came later plays it.
                const qint64 esta = Reloj::msTranscurridos() + 40;
                while (cuadro && cuadro->isVisible() && siguienteEsTecla() && m_cuando <= esta) {
                    pasar(int(std::max<qint64>(0, m_cuando - Reloj::msTranscurridos())));
                    if (cuadro && cuadro->isVisible() && siguienteEsTecla())
                        hacer();
                }
                pasar(int(std::max<qint64>(0, esta - Reloj::msTranscurridos())));
                if (cuadro)
                    digito(m_siguienteDigito++ % 10, cuadro->windowHandle());
            }
            // What he typed before he can have seen it: X gives it to the box.
            // A box that shows as the one he answered with Return goes he
            // sees come as his Return acts, however late its copy: its
            // moment counts from his Return, as at once.
            const bool trasSuRetorno =
                (m_contestaConRetorno && Reloj::msTranscurridos() == m_retornoEn)
                || (m_vioIrseEn >= 0 && Reloj::msTranscurridos() - m_vioIrseEn <= kPasoMs && m_retornoEn <= m_vioIrseEn);
            const qint64 vista = trasSuRetorno ? m_retornoEn : Reloj::msTranscurridos();
            while (cuadro && cuadro->isVisible() && siguienteEsTecla() && m_cuando < vista + OrigenTeclas::kSinVerMs) {
                pasar(int(std::max<qint64>(0, m_cuando - Reloj::msTranscurridos())));
                if (cuadro && cuadro->isVisible() && siguienteEsTecla())
                    hacer();
            }
            bool lecturaBajoLaCaja = false;
            for (const qint64 hasta = Reloj::msTranscurridos() + leeMs; Reloj::msTranscurridos() < hasta;) {
                if (cuadro && cuadro->isVisible() && lectorTrasEscDebido() && m_cuando < m_lectorBajoCajaHasta) {
                    hacer();
                    lecturaBajoLaCaja = true;
                } else if (cuadro && cuadro->isVisible() && trasSuRetorno && lectorBajoRespuestaDebido()) {
                    // Late, the reader's event due while his Return's copy
                    // was on its way came under the box he answered: under
                    // the one his Return raised it comes at its time too.
                    hacer();
                    lecturaBajoLaCaja = true;
                } else {
                    pasar(int(std::min<qint64>(kPasoMs, hasta - Reloj::msTranscurridos())));
                }
            }
            // He goes on once he answered it, and once he saw what the
            // reader's event that came under it did.
            const qint64 hastaLeer = Reloj::msTranscurridos();
            const qint64 visto = hastaLeer + (lecturaBajoLaCaja ? kAsientoMs : 0);
            if (!cuadro || !cuadro->isVisible()) {
                notas << QStringLiteral("(answered by another)");
                return;
            }
            // His hand let go of a click that raised it long before he answers
            // it: X sends that release to the window it went down in.
            EntradaX::soltarBoton();
            if (conRetorno) {
                m_retornoEn = hastaLeer;
                m_contestaConRetorno = true;
                pulsarYSoltar(Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                m_contestaConRetorno = false;
                // The keys after it come their time after it. Those due
                // before he can have seen what it did go wherever X sends
                // them then: to the box while it stays up (its copy late),
                // else where the keyboard went once what raised the box
                // ran on, his window gone or not. The rest once it went in
                // both runs, as he saw it go. What the reader raises comes
                // at its time, and waits for the box as it does once the box
                // went at once; not once his Sí to leave closes his window:
                // at once it went with his Return, and he stopped.
                if (m_siguiente < m_pasos.size())
                    m_cuando = std::max(m_cuando, visto + m_pasos.at(m_siguiente).antesMs);
                m_aCiegasHasta = hastaLeer + OrigenTeclas::kSinVerMs;
                const bool laCierra = s.text.contains(kSalir) && quiere == vb::vbYes;
                for (int ms = 0; cuadro && cuadro->isVisible() && ms < kAsientoMs; ms += kPasoMs) {
                    const bool suyaVista = ventana() && ventana()->isVisible() && !laCierra;
                    if (((siguienteEsTecla() && m_cuando < m_aCiegasHasta) || (siguienteEsDelLector() && suyaVista))
                        && Reloj::msTranscurridos() >= m_cuando)
                        hacer();
                    else
                        pasar(kPasoMs);
                }
                // He watched the box go: his window going with it (Sí), as
                // late as its copy, he sees go as at once, and the keys he
                // types blind are those of the moment after his Return.
                if (!cuadro || !cuadro->isVisible())
                    m_vioIrseEn = Reloj::msTranscurridos();
            } else {
                for (QPushButton* b : cuadro->findChildren<QPushButton*>())
                    if (b->text() == MsgBox::textoBoton(quiere)) {
                        EntradaX::clic(b);
                        break;
                    }
                // His next step comes its own time after his answer, as after
                // a Return: a box the program raises a time after that answer
                // (the next reader's box, after his moment) keeps its place
                // among his steps however late the box he answered showed.
                if (m_siguiente < m_pasos.size())
                    m_cuando = std::max(m_cuando, visto + m_pasos.at(m_siguiente).antesMs);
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
        // The reader's event after his Esc waited for the Esc's copy late:
        // what follows it keeps its time after the one at once.
        const qint64 desde = std::min(m_lectorTrasEsc ? m_cuando : Reloj::msTranscurridos(), Reloj::msTranscurridos());
        const Paso& p = m_pasos.at(m_siguiente++);
        const qint64 empezado = Reloj::msTranscurridos();
        programarSiguiente(p, desde);
        // What he does next may change the box the read left him in.
        m_puestas.clear();
        m_ocupada = m_tarde ? p.ocupadaMs : 0;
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
            hacerClic(p.valor);
            leer();
            break;
        }
        case Accion::FueraYVuelta:
            if (p.valor > 0) {
                // He goes on once he is back.
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                    nullptr, Qt::ActiveWindowFocusReason);
                m_vueltaEn = Reloj::msTranscurridos() + p.valor;
                m_cuando = std::max(m_cuando, m_vueltaEn + kPasoMs);
                leer();
                break;
            }
            for (QWindow* toma : {static_cast<QWindow*>(nullptr), ventana() ? ventana()->windowHandle() : nullptr})
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                    toma, Qt::ActiveWindowFocusReason);
            leer();
            break;
        case Accion::ErrorConRetorno:
            ++m_erroresConRetorno;
            m_teclasEnCaja.append(0);
            this->lectora()->error(12, QStringLiteral("Atasco de papel"));
            leer();
            break;
        case Accion::ErrorLectora:
            m_teclasEnCaja.append(p.valor);
            this->lectora()->error(12, QStringLiteral("Atasco de papel"));
            leer();
            break;
        case Accion::Lectura:
            m_digitoAlLlenar.append(p.valor >= 3 ? p.momentoMs : 0);
            this->lectora()->documento(lectura(p.valor % 3, m_lecturas++));
            leer();
            break;
        case Accion::Cierre:
            m_cerro = true;
            if (ventana())
                EntradaX::cerrar(ventana());
            leer();
            break;
        }
        if (qEnvironmentVariableIsSet("ZVI_TECLAS_TRAZA"))
            std::printf("%lld %s | %s\n", empezado, qPrintable(describir(p)),
                        qPrintable(ventana() ? pantalla().join(QStringLiteral(", ")) : QStringLiteral("(gone)")));
    }
    /// When the step after `p`, done now, is due: its time after it, and
    /// after what it waits for when `p` may close the window or raise a box.
    /// Known before `p` acts: a box it raises may take the steps due. `ahora`:
    /// when `p` is done, on the program's clock.
    void programarSiguiente(const Paso& p, qint64 ahora)
    {
        // A reader's box that waits for his moment shows once the key that
        // ends it has come: late, as late as its copy. He goes on once both
        // runs have shown it.
        const bool cajaTrasTecla = !m_teclasEnCaja.isEmpty() && siguienteEsTecla(m_siguiente - 1);
        // So does a read that waits for it: it fills right after that key,
        // as late as its copy.
        const bool lecturaTrasTecla = !m_digitoAlLlenar.isEmpty() && siguienteEsTecla(m_siguiente - 1);
        if (p.accion == Accion::Aceptar)
            m_aceptarEn = ahora;
        const qint64 antes = m_siguiente < m_pasos.size() ? m_pasos.at(m_siguiente).antesMs : 0;
        // What he does while Aceptar shows its press comes before its click in
        // both runs; after it, the box the click raises comes as late as the
        // copy of his shortcut, and what he sees differs: he goes on once
        // both runs have shown it.
        const qint64 tras = m_aceptarEn + kPulsacionMs;
        const auto trasElClic = [tras](qint64 cuando) { return cuando >= tras && cuando < tras + kAsientoMs; };
        // The reader does not wait to see what his Esc raised: its event
        // comes its time after the Esc, once the Esc reached the program, and
        // under the question the Esc raised while at once he still reads it.
        m_lectorTrasEsc = p.accion == Accion::Esc && !p.sinAsentar && siguienteEsDelLector()
                          && !trasElClic(ahora + antes);
        m_lectorBajoCajaHasta = ahora + kLeeLaCajaMs;
        const bool asentar = (p.accion == Accion::Esc && !p.sinAsentar && !m_lectorTrasEsc)
                             || p.accion == Accion::ErrorLectora || p.accion == Accion::ErrorConRetorno
                             || p.accion == Accion::Lectura || cajaTrasTecla || lecturaTrasTecla;
        m_cuando = ahora + (asentar ? kAsientoMs : 0) + antes;
        if (trasElClic(m_cuando))
            m_cuando = tras + kAsientoMs;
    }
    /// The next step is the reader's: an error or a read, which waits while
    /// a box is up.
    bool siguienteEsDelLector() const
    {
        if (m_siguiente >= m_pasos.size())
            return false;
        const Accion a = m_pasos.at(m_siguiente).accion;
        return a == Accion::ErrorLectora || a == Accion::ErrorConRetorno || a == Accion::Lectura;
    }
    /// The reader's event after his Esc is due, and the Esc has reached his
    /// window: no copy of his keys is on its way, and the window is there.
    bool lectorTrasEscDebido() const
    {
        return m_lectorTrasEsc && siguienteEsDelLector() && Reloj::msTranscurridos() >= m_cuando
               && !(m_capa && m_capa->esperando() > 0) && ventana() && ventana()->isVisible();
    }
    /// The reader's event is due within the time his Return's copy may
    /// take (kAsientoMs), while his window is there: late, it comes under
    /// the box he answered.
    bool lectorBajoRespuestaDebido() const
    {
        return siguienteEsDelLector() && Reloj::msTranscurridos() >= m_cuando && m_cuando < m_retornoEn + kAsientoMs
               && ventana() && ventana()->isVisible();
    }
    /// The next step is a click of his.
    bool siguienteEsClic() const
    {
        return m_siguiente < m_pasos.size() && m_pasos.at(m_siguiente).accion == Accion::Clic;
    }
    /// The next step (the `i`th) is a key (the box with the keyboard takes it).
    bool siguienteEsTecla() const { return siguienteEsTecla(m_siguiente); }
    bool siguienteEsTecla(qsizetype i) const
    {
        if (i < 0 || i >= m_pasos.size())
            return false;
        switch (m_pasos.at(i).accion) {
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
        m_ocupada = 0;
        m_tarde = tarde;
        m_cajaSinTeclado = false;
        m_respondiendo = 0;
        m_cajasArriba.clear();
        m_azarCapa.seed(r.semilla);
        m_azarCajas.seed(r.semilla ^ 0x2545f491u);
        m_variaRespuestas = r.variaRespuestas;
        m_retornoEn = -1000000;
        m_aCiegasHasta = -1000000;
        m_vioIrseEn = -1;
        m_cerro = false;
        m_vueltaEn = -1;
        m_siguienteDigito = 1;
        m_teclasEnCaja.clear();
        m_erroresConRetorno = 0;
        m_debidas.clear();
        MsgBox::reset();
        m_botones.emplace();
        for (int i = 0; i < 200; ++i)
            MsgBox::nextAnswer([this](const MsgBox::Shown& s) { return caja(s); });
        m_digitoAlLlenar.clear();
        m_digitoTrasLlenar.clear();
        m_digitoDeLaLectura = -1;
        m_puestas.clear();
        m_sinLlegar.clear();
        m_cajasTrasLlenar.clear();
        m_llenadaEn = -1;
        m_cajaVista = nullptr;
        m_bajoLaCaja = nullptr;
        // Where each key of his lands, and which boxes came after a read
        // filled, in its moment.
        m_vigiaTeclas.emplace(qApp, [this](QObject* o, const QEvent* e) {
            if (!o->isWidgetType())
                return;
            auto* widget = static_cast<QWidget*>(o);
            if (e->type() == QEvent::Show && widget->isWindow() && widget->isModal()) {
                if (m_llenadaEn >= 0 && Reloj::msTranscurridos() - m_llenadaEn <= OrigenTeclas::kSinVerMs)
                    m_cajasTrasLlenar.append(widget);
                m_cajaVista = widget;
                m_cajaVistaEn = Reloj::msTranscurridos();
                m_bajoLaCaja = QGuiApplication::focusWindow();
                if (m_bajoLaCaja == widget->windowHandle())
                    m_bajoLaCaja = nullptr;
            }
            if (e->type() != QEvent::KeyPress || m_sinLlegar.isEmpty() || !ventana())
                return;
            const QWidget* suya = widget->window();
            if (suya == ventana() || (ventana()->isAncestorOf(widget) && !suya->isModal()))
                m_sinLlegar.remove(static_cast<const QKeyEvent*>(e)->timestamp());
        });
        // The main window stays under his window: what he typed while his
        // window was up never reaches it.
        m_principal.emplace();
        m_principal->setObjectName(QStringLiteral("principal"));
        m_principal->setAttribute(Qt::WA_ShowWithoutActivating);
        m_cajaPrincipal = new QLineEdit(m_principal.operator->());
        m_principal->resize(300, 100);
        m_principal->show();
        m_ajenas.clear();
        m_idaEnX.reset();
        m_vigiaPrincipal.emplace(m_cajaPrincipal, [this](const QEvent* e) {
            if (e->type() != QEvent::KeyPress)
                return;
            const auto* k = static_cast<const QKeyEvent*>(e);
            if (!k->text().isEmpty() && (!m_idaEnX || k->timestamp() <= *m_idaEnX))
                m_ajenas += k->text();
        });
        abrirVentana();
        m_vigiaVentana.emplace(ventana(), [this](const QEvent* e) {
            if (e->type() == QEvent::Hide && !m_idaEnX) {
                m_idaEnX = EntradaX::reloj();
                // He types on until he can have seen it go: X gives those
                // keys to the window under it.
                if (Reloj::msTranscurridos() != m_vioIrseEn)
                    m_aCiegasHasta = std::max(m_aCiegasHasta, Reloj::msTranscurridos() + OrigenTeclas::kSinVerMs);
            }
        });
        if (!QTest::qWaitForWindowActive(ventana()))
            ADD_FAILURE() << "the window did not take the keyboard";
        // A read fills the document when the program lets it: the digit he
        // types before he can have seen it comes that long after the fill,
        // in both runs, whatever the window does with the read (a box it
        // raises and he answers). Where he was as it came is noted before
        // the window has it, where it left him once it has.
        if (this->lectora()) {
            this->lectora()->antesDeEntregar = [this](const Coleccion&) {
                m_antesDeLeer = cajaConFoco();
                const int ms = m_digitoAlLlenar.isEmpty() ? 0 : m_digitoAlLlenar.takeFirst();
                m_digitoDeLaLectura = -1;
                if (ms > 0) {
                    const qint64 cuando = Reloj::msTranscurridos() + ms;
                    m_digitoTrasLlenar.insert(
                        std::upper_bound(m_digitoTrasLlenar.cbegin(), m_digitoTrasLlenar.cend(), cuando), cuando);
                    m_llenadaEn = Reloj::msTranscurridos();
                    m_digitoDeLaLectura = cuando;
                }
            };
            QObject::connect(this->lectora(), &Comunica::LectoraDatos, this->lectora(), [this] {
                // Typed already (under a box the read raised): it was not
                // meant for where the read left him once handled.
                if (m_digitoDeLaLectura < 0 || !m_digitoTrasLlenar.contains(m_digitoDeLaLectura))
                    return;
                QWidget* puesta = cajaConFoco();
                if (puesta && puesta != m_antesDeLeer)
                    m_puestas.append({puesta, m_digitoDeLaLectura, puesta->objectName(), {}});
            });
        }
        this->entregarPendientes();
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
        m_lectorTrasEsc = false;
        m_lectorBajoCajaHasta = -1;
        m_cuando = Reloj::msTranscurridos() + (m_pasos.isEmpty() ? 0 : m_pasos.constFirst().antesMs);
        while (m_siguiente < m_pasos.size()) {
            // A box may take the steps due while it is up. The reader's event
            // after his Esc waits for the Esc to reach his window too, as at
            // once.
            while (m_siguiente < m_pasos.size()) {
                const qint64 falta = m_cuando - Reloj::msTranscurridos();
                if (falta > 0)
                    pasar(int(std::min<qint64>(kPasoMs, falta)));
                else if (m_lectorTrasEsc && siguienteEsDelLector() && m_capa && m_capa->esperando() > 0)
                    pasar(kPasoMs);
                // The box he answered with Return went just now, as late as
                // its copy: what waited for it acts on the program's next
                // turn, before his next step, as at once with his Return.
                else if (m_vioIrseEn == Reloj::msTranscurridos() && m_vioIrseEn > m_retornoEn)
                    pasar(kPasoMs);
                else
                    break;
            }
            // His window gone, he stops once he can have seen it go: his
            // keys and clicks until then go on blind, as late while it still
            // shows.
            if (m_siguiente >= m_pasos.size()
                || ((!ventana() || !ventana()->isVisible())
                    && !((siguienteEsTecla() || siguienteEsClic()) && m_cuando < m_aCiegasHasta)))
                break;
            hacer();
        }
        // He stops: whatever was on its way comes, and each box that waited
        // for his moment after the one before.
        for (qsizetype cajas = -1; cajas != m_resultado.cajas.size();) {
            cajas = m_resultado.cajas.size();
            pasar(Comunica::kMomentoMs + kLeeLaCajaMs);
        }
        m_teclasEnCaja.clear();
        m_enJuego = false;
        m_vigiaTeclas.reset();
        comprobarLlegadas();
        if (m_capa && m_capa->esperando() > 0)
            m_resultado.pantalla << QStringLiteral("copies never handed on: %1").arg(m_capa->esperando());
        m_capa.reset();
        m_botones.reset();
        const bool vista = ventana() && ventana()->isVisible();
        m_resultado.pantalla << QStringLiteral("window shown: %1").arg(vista);
        if (vista)
            m_resultado.pantalla << pantalla();
        m_resultado.pantalla << QStringLiteral("reads waiting: %1")
                                    .arg(this->lectora() ? this->lectora()->pendientes() : 0);
        m_resultado.documentos = documentos();
        // What he typed into his window never reaches another.
        if (!m_ajenas.isEmpty())
            m_resultado.fallos << QStringLiteral("keys typed while his window was up reached the main window: ")
                                      + m_ajenas;
        m_vigiaVentana.reset();
        m_vigiaPrincipal.reset();
        // The window goes: what it still tells is recorded too.
        m_resultado.cajas << QStringLiteral("-- closing");
        cerrarVentana();
        this->entregarPendientes();
        MsgBox::reset();
        m_principal.reset();
        reponer();
        // The next run starts long after this one, as a fresh process would:
        // nothing the program follows of his input is left.
        Reloj::avanzar(5000);
        OrigenTeclas::revisar();
        this->entregarPendientes();
        Ocupacion::reiniciar();
        EntradaX::fuera();
        return m_resultado;
    }

    /// Both runs of `r`; empty when they agree, else what tells them apart.
    std::string diferencia(const Ronda& r)
    {
        const Resultado deGolpe = jugar(r, false);
        const Resultado tarde = jugar(r, true);
        if (deGolpe == tarde && deGolpe.fallos.isEmpty())
            return {};
        return (describir(r) + QStringLiteral("\nhanded over at once:\n") + describir(deGolpe)
                + QStringLiteral("\nlate, through the layer:\n") + describir(tarde))
            .toStdString();
    }

    QList<Tabla> m_inicial;
    std::optional<CapaAccesible> m_capa;
    std::optional<Botones> m_botones;
    /// The program's main window, under his.
    std::optional<QWidget> m_principal;
    QLineEdit* m_cajaPrincipal = nullptr;
    std::optional<Vigia> m_vigiaPrincipal;
    std::optional<Vigia> m_vigiaVentana;
    /// When his window went (X's time), and what keys typed before that
    /// the main window got.
    std::optional<ulong> m_idaEnX;
    QString m_ajenas;
    /// A box was up since his window last had the keyboard.
    bool m_cajaSinTeclado = false;
    /// How many boxes he is answering, whose loop has not ended.
    int m_respondiendo = 0;
    /// The boxes up at the clock's last step, to tell one gone from over
    /// another.
    QList<QPointer<QWidget>> m_cajasArriba;
    /// When the copy of each key the layer holds comes (Reloj), in order.
    QList<qint64> m_debidas;
    std::mt19937 m_azarCapa;
    /// How he answers each box, when the round varies it.
    std::mt19937 m_azarCajas;
    bool m_variaRespuestas = false;
    /// When he comes back from another program (Reloj; -1: he is here).
    qint64 m_vueltaEn = -1;
    /// He asked the window manager to close his window.
    bool m_cerro = false;
    /// When he last answered a box with Return (Reloj), and until when he
    /// cannot have seen what it did.
    qint64 m_retornoEn = -1000000;
    qint64 m_aCiegasHasta = -1000000;
    /// When the box he answered with Return went as he watched it (Reloj).
    qint64 m_vioIrseEn = -1;
    /// His Return on a box is being handed over (at once, what it raises
    /// shows meanwhile).
    bool m_contestaConRetorno = false;
    int m_latencia = 100;
    int m_vaiven = 0;
    int m_ocupada = 0;
    bool m_tarde = false;
    bool m_siAlSalir = false;
    bool m_enJuego = false;
    QList<Paso> m_pasos;
    qsizetype m_siguiente = 0;
    /// When the next step is due (Reloj).
    qint64 m_cuando = 0;
    /// When he last pressed Alt+A (Reloj).
    qint64 m_aceptarEn = -1000000;
    /// The next step is the reader's event right after his Esc, and until
    /// when (Reloj) it comes under the question that Esc raised.
    bool m_lectorTrasEsc = false;
    qint64 m_lectorBajoCajaHasta = -1;
    int m_lecturas = 0;
    /// The digits he types as each reader's box still to come shows.
    QList<int> m_teclasEnCaja;
    /// Reader's boxes still to come he answers with Return.
    int m_erroresConRetorno = 0;
    /// How long after each read still to fill he types a digit (0: none),
    /// and when each such digit is due (Reloj).
    QList<int> m_digitoAlLlenar;
    QList<qint64> m_digitoTrasLlenar;
    /// When the digit of the read being handed over is due (Reloj; -1: none).
    qint64 m_digitoDeLaLectura = -1;
    /// The box he was in as the last read came.
    QPointer<QWidget> m_antesDeLeer;
    QList<Puesta> m_puestas;
    /// The digits of a read's moment followed that have not reached his
    /// window yet, by the time X stamped their press.
    QHash<ulong, QString> m_sinLlegar;
    std::optional<Vigia> m_vigiaTeclas;
    /// When the last read with a digit of its moment filled (Reloj), and the
    /// boxes of the program's shown in that moment.
    qint64 m_llenadaEn = -1;
    QList<QPointer<QWidget>> m_cajasTrasLlenar;
    /// The last box shown, when (Reloj), and the window that had the
    /// keyboard as it showed.
    QPointer<QWidget> m_cajaVista;
    qint64 m_cajaVistaEn = -1;
    QPointer<QWindow> m_bajoLaCaja;
    int m_siguienteDigito = 1;
    Resultado m_resultado;

    /// The random rounds: each its own seed, the first printed and set by
    /// ZVI_TECLAS_SEMILLA. The first difference in full, the seeds of the
    /// rest.
    void rondasAlAzar()
    {
        const quint32 primera = semillaInicial();
        const int n = rondas();
        std::printf("[ seed ] ZVI_TECLAS_SEMILLA=%u ZVI_TECLAS_RONDAS=%d\n", primera, n);
        // To shrink a round: the steps ZVI_TECLAS_QUITAR lists (from 0) are left out.
        QList<int> quitar;
        for (const QByteArray& i : qgetenv("ZVI_TECLAS_QUITAR").split(','))
            if (!i.isEmpty())
                quitar << i.toInt();
        std::sort(quitar.begin(), quitar.end(), std::greater<>());
        QStringList distintas;
        for (int i = 0; i < n; ++i) {
            Ronda r = alAzar(primera + quint32(i), clicables(), preguntaAlSalir(), vencimientoPorDefecto());
            for (const int q : quitar)
                if (q >= 0 && q < r.pasos.size())
                    r.pasos.removeAt(q);
            const std::string d = diferencia(r);
            if (d.empty())
                continue;
            if (distintas.isEmpty())
                ADD_FAILURE() << "ZVI_TECLAS_SEMILLA=" << r.semilla << " ZVI_TECLAS_RONDAS=1\n" << d;
            distintas << QString::number(r.semilla);
        }
        EXPECT_TRUE(distintas.isEmpty()) << distintas.size() << " of " << n << " rounds differ, seeds: "
                                         << distintas.join(QLatin1Char(' ')).toStdString();
    }
};

} // namespace TeclasDiferidas

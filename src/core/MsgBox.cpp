/*
 * Answers message boxes, input boxes and file dialogs from one of three places: queued answers in
 * scripted mode, the installed presenter, or a fallback when there is none (the default button, or
 * a cancelled dialog). The state they share sits in the single Script behind script(). Scripted
 * message boxes take from answers, while input boxes and file dialogs share texts through
 * scriptedText; both kinds are then recorded in shown.
 */
#include "MsgBox.h"

#include "Ocupacion.h"

#include <QQueue>
#include <QtGlobal>

namespace {

// The queues outlast a switch of mode: setScripted only changes the flag, and reset is what
// empties them.
struct Script {
    bool on = false;
    bool strict = false;
    QQueue<MsgBox::Respuesta> answers;
    QQueue<MsgBox::RespuestaTexto> texts;
    QList<MsgBox::Shown> shown;
    QStringList infracciones;
    PresentadorDialogos* presentador = nullptr;
};

Script& script()
{
    static Script s;
    return s;
}

QString describir(const MsgBox::Shown& b)
{
    return QStringLiteral("\"%1\" (%2)").arg(b.text, b.title);
}

// A box holds the write lock of an open transaction while the user thinks.
void comprobarTransaccion(const MsgBox::Shown& b)
{
    if (Ocupacion::transacciones() == 0)
        return;
    // Noted in any scripted run, strict or not; outside one a warning is logged and the box still
    // goes ahead.
    if (script().on)
        MsgBox::infraccion(QStringLiteral("box shown inside a write transaction: ") + describir(b));
    else
        qWarning("A box was shown inside a write transaction");
}

// Input boxes and file dialogs in scripted mode.
QString scriptedText(MsgBox::Shown shown, bool* answered = nullptr)
{
    Script& s = script();
    comprobarTransaccion(shown);
    // Held until return, so an answer callback runs while the dialog counts as open.
    const Ocupacion::Dialogo abierto;
    const bool hay = !s.texts.isEmpty();
    if (!hay && s.strict)
        MsgBox::infraccion(QStringLiteral("no answer queued for ") + describir(shown));
    // The callback leaves the queue before it runs, so it may queue more answers or open a box of
    // its own, which is then recorded ahead of this one.
    shown.answerText = hay ? s.texts.dequeue()(shown) : QString();
    s.shown.append(shown);
    if (answered)
        *answered = hay;
    return shown.answerText;
}

MsgBox::Shown dialogo(MsgBox::Kind kind, const QString& caption, const QString& dir, const QString& filter)
{
    MsgBox::Shown b;
    b.kind = kind;
    b.text = caption;
    b.title = caption;
    b.folder = dir;
    b.filter = filter;
    return b;
}

} // namespace

QList<int> MsgBox::botones(int style)
{
    // The low three bits choose the button row: 36 (vbQuestion + vbYesNo) & 7 is 4, so Yes and No.
    // The values 0, 6 and 7 get a lone OK.
    switch (style & 7) {
    case vb::vbOKCancel: return {vb::vbOK, vb::vbCancel};
    case vb::vbAbortRetryIgnore: return {vb::vbAbort, vb::vbRetry, vb::vbIgnore};
    case vb::vbYesNoCancel: return {vb::vbYes, vb::vbNo, vb::vbCancel};
    case vb::vbYesNo: return {vb::vbYes, vb::vbNo};
    case vb::vbRetryCancel: return {vb::vbRetry, vb::vbCancel};
    default: return {vb::vbOK};
    }
}

int MsgBox::botonPredeterminado(int style)
{
    const QList<int> buttons = botones(style);
    int index = 0;
    if (style & vb::vbDefaultButton2)
        index = 1;
    if (style & vb::vbDefaultButton3)
        index = 2;
    // A default beyond the row falls back to the first button: vbYesNo + vbDefaultButton3 asks for
    // index 2 of two buttons and gets vbYes.
    return buttons.value(index, buttons.first());
}

QString MsgBox::textoBoton(int button)
{
    switch (button) {
    case vb::vbOK: return QStringLiteral("Aceptar");
    case vb::vbCancel: return QStringLiteral("Cancelar");
    case vb::vbAbort: return QStringLiteral("Anular");
    case vb::vbRetry: return QStringLiteral("Reintentar");
    case vb::vbIgnore: return QStringLiteral("Omitir");
    case vb::vbYes: return QStringLiteral("Sí");
    case vb::vbNo: return QStringLiteral("No");
    default: return QString();
    }
}

int MsgBox::Show(const QString& text, int style, const QString& title, QWidget* parent)
{
    Shown b;
    b.kind = Kind::Message;
    b.text = text;
    b.title = title.isEmpty() ? tituloAplicacion() : title;
    b.style = style;
    b.icon = style & 0x70;
    b.buttons = botones(style);
    b.defaultButton = botonPredeterminado(style);
    comprobarTransaccion(b);
    const Ocupacion::Dialogo abierto;
    Script& s = script();
    if (s.on) {
        int answer = b.defaultButton;
        if (!s.answers.isEmpty())
            answer = s.answers.dequeue()(b);
        else if (s.strict)
            infraccion(QStringLiteral("no answer queued for ") + describir(b));
        // The caller must only get a button the box has, so a wrong answer gives way to the
        // default, which is also what gets recorded.
        if (!b.buttons.contains(answer)) {
            if (s.strict)
                infraccion(QStringLiteral("answer %1 is no button of ").arg(answer) + describir(b));
            answer = b.defaultButton;
        }
        b.answer = answer;
        s.shown.append(b);
        return answer;
    }
    // Without a presenter nobody is asked, and the caller goes on as if the default button had
    // been pressed.
    if (!s.presentador)
        return b.defaultButton;
    return s.presentador->mensaje(text, style, b.title, parent);
}

QString MsgBox::InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* ok,
                         QWidget* parent)
{
    const QString caption = title.isEmpty() ? tituloAplicacion() : title;
    if (script().on) {
        Shown b;
        b.kind = Kind::Input;
        b.text = prompt;
        b.title = caption;
        b.defaultText = defaultText;
        bool answered = false;
        const QString text = scriptedText(b, &answered);
        // A null text stands for Cancel, while an empty but non-null one is an accepted empty
        // entry. With nothing queued, ok is false as well.
        if (ok)
            *ok = answered && !text.isNull();
        return text;
    }
    if (!script().presentador) {
        if (ok)
            *ok = false;
        return QString();
    }
    const Ocupacion::Dialogo abierto;
    return script().presentador->entrada(prompt, caption, defaultText, ok, parent);
}

QString MsgBox::OpenFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                             const QString& filtroElegido)
{
    if (script().on) {
        Shown b = dialogo(Kind::OpenFile, caption, dir, filter);
        b.filtroInicial = filtroElegido.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : filtroElegido;
        return scriptedText(b);
    }
    const Ocupacion::Dialogo abierto;
    return script().presentador ? script().presentador->abrirFichero(caption, dir, filter, parent, filtroElegido)
                                : QString();
}

QString MsgBox::SaveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                             Sobrescritura sobrescritura)
{
    const bool confirmar = sobrescritura == ConfirmarSobrescritura;
    if (script().on) {
        Shown s = dialogo(Kind::SaveFile, caption, dir, filter);
        s.confirmarSobrescritura = confirmar;
        return scriptedText(s);
    }
    const Ocupacion::Dialogo abierto;
    return script().presentador ? script().presentador->guardarFichero(caption, dir, filter, parent, confirmar)
                                : QString();
}

QString MsgBox::ExistingDirectory(const QString& caption, const QString& dir, QWidget* parent)
{
    if (script().on)
        return scriptedText(dialogo(Kind::Folder, caption, dir, QString()));
    const Ocupacion::Dialogo abierto;
    return script().presentador ? script().presentador->carpeta(caption, dir, parent) : QString();
}

void MsgBox::fijarPresentador(PresentadorDialogos* presentador) { script().presentador = presentador; }
void MsgBox::setScripted(bool on) { script().on = on; }
bool MsgBox::scripted() { return script().on; }
void MsgBox::setStrict(bool on) { script().strict = on; }
bool MsgBox::strict() { return script().strict; }
void MsgBox::nextAnswer(int button)
{
    // Wrapped in a callback so that fixed and computed answers share one queue and keep their
    // order.
    script().answers.enqueue([button](const Shown&) { return button; });
}
void MsgBox::nextAnswer(Respuesta respuesta) { script().answers.enqueue(std::move(respuesta)); }
void MsgBox::nextText(const QString& text)
{
    script().texts.enqueue([text](const Shown&) { return text; });
}
void MsgBox::nextText(RespuestaTexto respuesta) { script().texts.enqueue(std::move(respuesta)); }
// A reference to the live list: a later box or a reset changes what the caller holds.
const QList<MsgBox::Shown>& MsgBox::shown() { return script().shown; }

void MsgBox::reset()
{
    // The infractions, the mode flags and the presenter stay; tomarInfracciones is what clears the
    // infractions.
    script().answers.clear();
    script().texts.clear();
    script().shown.clear();
}

int MsgBox::pendingAnswers()
{
    return int(script().answers.size() + script().texts.size());
}

void MsgBox::registrar(const Shown& shown) { script().shown.append(shown); }
void MsgBox::infraccion(const QString& descripcion) { script().infracciones.append(descripcion); }

QStringList MsgBox::tomarInfracciones()
{
    QStringList out;
    // Swapping with an empty list hands the infractions over and clears them in one step.
    out.swap(script().infracciones);
    return out;
}

#include "MsgBox.h"

#include <QQueue>

namespace {

struct Script {
    bool on = false;
    QQueue<int> answers;
    QQueue<QString> texts;
    QList<MsgBox::Shown> shown;
    PresentadorDialogos* presentador = nullptr;
};

Script& script()
{
    static Script s;
    return s;
}

QString scriptedText(MsgBox::Kind kind, const QString& text, const QString& title)
{
    Script& s = script();
    MsgBox::Shown shown{kind, text, title, 0, 0, s.texts.isEmpty() ? QString() : s.texts.dequeue()};
    s.shown.append(shown);
    return shown.answerText;
}

} // namespace

QList<int> MsgBox::botones(int style)
{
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
    const QString caption = title.isEmpty() ? tituloAplicacion() : title;
    Script& s = script();
    if (s.on) {
        int answer = s.answers.isEmpty() ? botonPredeterminado(style) : s.answers.dequeue();
        if (!botones(style).contains(answer))
            answer = botonPredeterminado(style);
        s.shown.append({Kind::Message, text, caption, style, answer, QString()});
        return answer;
    }
    if (!s.presentador)
        return botonPredeterminado(style);
    return s.presentador->mensaje(text, style, caption, parent);
}

QString MsgBox::InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* ok,
                         QWidget* parent)
{
    const QString caption = title.isEmpty() ? tituloAplicacion() : title;
    if (script().on) {
        const bool answered = !script().texts.isEmpty();
        const QString text = scriptedText(Kind::Input, prompt, caption);
        if (ok)
            *ok = answered && !text.isNull();
        return text;
    }
    if (!script().presentador) {
        if (ok)
            *ok = false;
        return QString();
    }
    return script().presentador->entrada(prompt, caption, defaultText, ok, parent);
}

QString MsgBox::OpenFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (script().on)
        return scriptedText(Kind::OpenFile, caption, caption);
    return script().presentador ? script().presentador->abrirFichero(caption, dir, filter, parent) : QString();
}

QString MsgBox::SaveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (script().on)
        return scriptedText(Kind::SaveFile, caption, caption);
    return script().presentador ? script().presentador->guardarFichero(caption, dir, filter, parent) : QString();
}

QString MsgBox::ExistingDirectory(const QString& caption, const QString& dir, QWidget* parent)
{
    if (script().on)
        return scriptedText(Kind::Folder, caption, caption);
    return script().presentador ? script().presentador->carpeta(caption, dir, parent) : QString();
}

void MsgBox::fijarPresentador(PresentadorDialogos* presentador) { script().presentador = presentador; }
void MsgBox::setScripted(bool on) { script().on = on; }
bool MsgBox::scripted() { return script().on; }
void MsgBox::nextAnswer(int button) { script().answers.enqueue(button); }
void MsgBox::nextText(const QString& text) { script().texts.enqueue(text); }
const QList<MsgBox::Shown>& MsgBox::shown() { return script().shown; }

void MsgBox::reset()
{
    script().answers.clear();
    script().texts.clear();
    script().shown.clear();
}

int MsgBox::pendingAnswers()
{
    return int(script().answers.size() + script().texts.size());
}

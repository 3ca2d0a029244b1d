#include "MsgBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace {

struct Script {
    bool on = false;
    QQueue<int> answers;
    QQueue<QString> texts;
    QList<MsgBox::Shown> shown;
};

Script& script()
{
    static Script s;
    return s;
}

QList<int> buttonsOf(int style)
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

int defaultButton(int style)
{
    const QList<int> buttons = buttonsOf(style);
    int index = 0;
    if (style & vb::vbDefaultButton2)
        index = 1;
    if (style & vb::vbDefaultButton3)
        index = 2;
    return buttons.value(index, buttons.first());
}

QString buttonText(int button)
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

QString scriptedText(MsgBox::Kind kind, const QString& text, const QString& title)
{
    Script& s = script();
    MsgBox::Shown shown{kind, text, title, 0, 0, s.texts.isEmpty() ? QString() : s.texts.dequeue()};
    s.shown.append(shown);
    return shown.answerText;
}

QWidget* parentOr(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

int MsgBox::Show(const QString& text, int style, const QString& title, QWidget* parent)
{
    const QString caption = title.isEmpty() ? tituloAplicacion() : title;
    Script& s = script();
    if (s.on) {
        int answer = s.answers.isEmpty() ? defaultButton(style) : s.answers.dequeue();
        if (!buttonsOf(style).contains(answer))
            answer = defaultButton(style);
        s.shown.append({Kind::Message, text, caption, style, answer, QString()});
        return answer;
    }

    QMessageBox box(parentOr(parent));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (style & 0x70) {
    case vb::vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vb::vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vb::vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vb::vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QList<std::pair<QPushButton*, int>> buttons;
    for (const int b : buttonsOf(style)) {
        const auto role = (b == vb::vbCancel || b == vb::vbNo) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* button = box.addButton(buttonText(b), role);
        buttons.append({button, b});
        if (b == defaultButton(style))
            box.setDefaultButton(button);
        if (b == vb::vbCancel || (b == vb::vbNo && !buttonsOf(style).contains(vb::vbCancel)))
            box.setEscapeButton(button);
    }
    box.exec();
    for (const auto& [button, value] : buttons)
        if (box.clickedButton() == button)
            return value;
    return buttonsOf(style).contains(vb::vbCancel) ? vb::vbCancel : defaultButton(style);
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
    bool accepted = false;
    const QString text = QInputDialog::getText(parentOr(parent), caption, prompt, QLineEdit::Normal, defaultText, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? text : QString();
}

QString MsgBox::OpenFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (script().on)
        return scriptedText(Kind::OpenFile, caption, caption);
    return QFileDialog::getOpenFileName(parentOr(parent), caption, dir, filter);
}

QString MsgBox::SaveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (script().on)
        return scriptedText(Kind::SaveFile, caption, caption);
    return QFileDialog::getSaveFileName(parentOr(parent), caption, dir, filter);
}

QString MsgBox::ExistingDirectory(const QString& caption, const QString& dir, QWidget* parent)
{
    if (script().on)
        return scriptedText(Kind::Folder, caption, caption);
    return QFileDialog::getExistingDirectory(parentOr(parent), caption, dir);
}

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

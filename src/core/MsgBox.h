#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

/// Styles and answers of message boxes, numbered as the callers know them.
namespace vb {
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;
} // namespace vb

/// What shows message boxes, input boxes and file dialogs for real. The
/// window layer installs one at start-up; without one (and outside scripted
/// mode) every box answers its default button and every dialog cancels.
class PresentadorDialogos {
public:
    virtual ~PresentadorDialogos() = default;
    virtual int mensaje(const QString& text, int style, const QString& caption, QWidget* parent) = 0;
    virtual QString entrada(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok,
                            QWidget* parent) = 0;
    /// `filtroElegido`, one of `filter`'s entries, is the one the dialog
    /// opens on; empty: the first.
    virtual QString abrirFichero(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                                 const QString& filtroElegido) = 0;
    /// `confirmar`: the dialog itself asks before an existing file is chosen.
    virtual QString guardarFichero(const QString& caption, const QString& dir, const QString& filter,
                                   QWidget* parent, bool confirmar) = 0;
    virtual QString carpeta(const QString& caption, const QString& dir, QWidget* parent) = 0;
};

/// The one way the program shows message boxes, input boxes and file
/// dialogs. In scripted mode (tests) nothing is shown: each call is recorded
/// and answered from the queue of next answers. In strict mode (the default
/// of the tests) a box with no queued answer, or answered with a button it
/// does not have, is an infraction the test fixture reports. Every box counts
/// as an open modal dialog (Ocupacion) while it is up.
class MsgBox {
public:
    /// The product name, title of every box that has none of its own.
    static QString tituloAplicacion() { return QStringLiteral("Talvenor"); }

    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Window };
    /// What a user saw, and the answer given.
    struct Shown {
        Kind kind = Kind::Message;
        QString text;   // message or prompt, the dialog's caption, the window's objectName
        QString title;
        int style = 0;
        int answer = 0;        // the button for messages, the result of a window
        QString answerText;    // the text for input boxes and dialogs
        int icon = 0;          // vb::vbCritical, vbQuestion, vbExclamation, vbInformation or 0
        QList<int> buttons;    // in the order shown
        int defaultButton = 0;
        QString defaultText;   // of an input box
        QString folder;        // of a file dialog
        QString filter;        // of a file dialog
        QString filtroInicial; // the filter an open-file dialog opens on
        bool confirmarSobrescritura = true; // of a save dialog: it asks before an existing file
    };
    /// Whether a save dialog asks before an existing file is chosen; without
    /// it the caller asks.
    enum Sobrescritura { ConfirmarSobrescritura, SinConfirmarSobrescritura };
    using Respuesta = std::function<int(const Shown&)>;
    using RespuestaTexto = std::function<QString(const Shown&)>;

    /// A message box; returns the button pressed (vb::vbOK, vb::vbYes, …).
    static int Show(const QString& text, int style = vb::vbOKOnly, const QString& title = QString(),
                    QWidget* parent = nullptr);
    /// An input box; `ok` tells whether it was accepted.
    static QString InputBox(const QString& prompt, const QString& title = QString(),
                            const QString& defaultText = QString(), bool* ok = nullptr, QWidget* parent = nullptr);
    /// File dialogs; an empty result means cancelled. An open-file dialog
    /// opens on `filtroElegido` (one of `filter`'s entries), else on the first.
    static QString OpenFileName(const QString& caption, const QString& dir = QString(),
                                const QString& filter = QString(), QWidget* parent = nullptr,
                                const QString& filtroElegido = QString());
    static QString SaveFileName(const QString& caption, const QString& dir = QString(),
                                const QString& filter = QString(), QWidget* parent = nullptr,
                                Sobrescritura sobrescritura = ConfirmarSobrescritura);
    static QString ExistingDirectory(const QString& caption, const QString& dir = QString(),
                                     QWidget* parent = nullptr);

    /// Installs what shows boxes outside scripted mode; null removes it.
    /// The presenter is not owned and must outlive its use.
    static void fijarPresentador(PresentadorDialogos* presentador);

    /// The buttons of a style, in the order shown.
    static QList<int> botones(int style);
    /// The button a style makes the default.
    static int botonPredeterminado(int style);
    /// The Spanish caption of a button.
    static QString textoBoton(int button);

    // Scripted mode.
    static void setScripted(bool on);
    static bool scripted();
    /// Strict scripted mode: unanswered boxes and wrong answers are infractions.
    static void setStrict(bool on);
    static bool strict();
    /// The next message box is answered with `button`.
    static void nextAnswer(int button);
    /// The next message box is answered by `respuesta`, which sees it as it appears.
    static void nextAnswer(Respuesta respuesta);
    /// The next input box or file dialog is answered with `text` ("" cancels).
    static void nextText(const QString& text);
    static void nextText(RespuestaTexto respuesta);
    /// Every box shown since the last reset, oldest first.
    static const QList<Shown>& shown();
    /// Forgets what was shown and any answer still queued.
    static void reset();
    /// Answers queued but not used yet.
    static int pendingAnswers();

    /// Records a box shown by another seam (the program's modal windows).
    static void registrar(const Shown& shown);
    /// Notes an infraction of strict mode (also from other seams).
    static void infraccion(const QString& descripcion);
    /// The infractions noted so far, which are then forgotten.
    static QStringList tomarInfracciones();
};

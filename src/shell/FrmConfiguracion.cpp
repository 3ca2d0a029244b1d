/*
 * Shows three configured folders as fixed text and lets the user edit the inactivity limit in
 * minutes. The constructor fills the controls from the global variables, and the event filter
 * screens what is typed in the limit box and records that something was typed. Accepting parses
 * the text through limite(), writes it to the registry if the number differs from the running
 * limit, and applies it through the ControlInactividad or, without one, straight to the globals.
 * Closing in another way goes through reject(), which asks first if the box was typed in.
 */
#include "FrmConfiguracion.h"

#include "AyudasVentana.h"
#include "ClassRegistry.h"
#include "CodigosTecla.h"
#include "ControlInactividad.h"
#include "FiltrosTeclado.h"
#include "MsgBox.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "TextoNumerico.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"
#include "modCapturar.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace {


// A sunken label for a path: its text can be selected with the mouse for copying but not edited.
QLabel* ruta(QWidget* padre, const char* nombre, const QString& texto)
{
    QLabel* l = Globals::Etiqueta(padre, nombre);
    l->setText(texto);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(340);
    return l;
}

// The limit as a whole number of ticks; nothing for a text that is not a number.
std::optional<qint32> limite(const QString& texto)
{
    const std::optional<double> v = TextoNumerico::valorRegional(texto);
    // NaN has to be stopped here: it would pass both range comparisons below, which are false for
    // it, and reach the cast.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double redondeado = std::nearbyint(*v);
    // Checked before the cast, because converting a double outside the qint32 range is undefined.
    // 3000000000 therefore counts as no number at all.
    if (redondeado < std::numeric_limits<qint32>::min() || redondeado > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(redondeado);
}

} // namespace

FrmConfiguracion::FrmConfiguracion(ControlInactividad* inactividad, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_inactividad(inactividad)
{
    setObjectName(QStringLiteral("FrmConfiguracion"));
    setProperty("Tag", QStringLiteral("0136"));

    auto* banda = new QFrame(this);
    banda->setObjectName(QStringLiteral("Banda"));
    // Without this the frame would not paint the white set in its palette.
    banda->setAutoFillBackground(true);
    QPalette blanco = banda->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    banda->setPalette(blanco);
    Picture1 = Globals::Etiqueta(banda, "Picture1");
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    LblConfiguracion = Globals::Etiqueta(banda, "LblConfiguracion", QStringLiteral("0539"));
    QFont negrita = LblConfiguracion->font();
    negrita.setBold(true);
    LblConfiguracion->setFont(negrita);
    Texto = Globals::Etiqueta(banda, "Texto", QStringLiteral("0126"));

    LblExport = Globals::Etiqueta(this, "LblExport", QStringLiteral("0127"));
    lblRutaExport = ruta(this, "lblRutaExport", gstrDirExportacion);
    LblHist = Globals::Etiqueta(this, "LblHist");
    LblHist->setText(QStringLiteral("Directorio por defecto Históricos"));
    lblRutaHist = ruta(this, "lblRutaHist", gstrDirHistorico);
    LblBackup = Globals::Etiqueta(this, "LblBackup", QStringLiteral("1129"));
    LblDirBackup = ruta(this, "LblDirBackup", gstrRutaCopiaBD);
    Label1 = Globals::Etiqueta(this, "Label1");
    Label1->setText(QStringLiteral("Control de Inactividad"));
    // The box starts with the running limit, so accepting it untouched changes nothing.
    txtInactividad = new QLineEdit(QString::number(glngMinutosInactividad), this);
    txtInactividad->setObjectName(QStringLiteral("txtInactividad"));
    txtInactividad->setMaximumWidth(80);
    txtInactividad->setAlignment(Qt::AlignRight);
    Label2 = Globals::Etiqueta(this, "Label2");
    Label2->setText(QStringLiteral("Minutos"));
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setProperty("Tag", QStringLiteral("0001"));
    cmdAceptar->setAutoDefault(false);
    // Enter in the limit box stores it.
    cmdAceptar->setDefault(true);
    SinEspacio::en(cmdAceptar);

    auto* cabecera = new QGridLayout(banda);
    cabecera->addWidget(Picture1, 0, 0, 2, 1, Qt::AlignTop);
    cabecera->addWidget(LblConfiguracion, 0, 1);
    cabecera->addWidget(Texto, 1, 1);
    cabecera->setColumnStretch(1, 1);
    auto* inactividadFila = new QHBoxLayout;
    inactividadFila->addWidget(Label1);
    inactividadFila->addWidget(txtInactividad);
    inactividadFila->addWidget(Label2);
    inactividadFila->addStretch();
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(12, 8, 12, 12);
    for (QWidget* w : {static_cast<QWidget*>(LblExport), static_cast<QWidget*>(lblRutaExport)})
        cuerpo->addWidget(w);
    cuerpo->addSpacing(6);
    cuerpo->addWidget(LblHist);
    cuerpo->addWidget(lblRutaHist);
    cuerpo->addSpacing(6);
    cuerpo->addWidget(LblBackup);
    cuerpo->addWidget(LblDirBackup);
    cuerpo->addSpacing(10);
    cuerpo->addLayout(inactividadFila);
    cuerpo->addSpacing(6);
    cuerpo->addLayout(botones);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addWidget(banda);
    todo->addLayout(cuerpo);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    todo->setSizeConstraint(QLayout::SetFixedSize);

    // Runs once the controls exist and carry their tags, as the button has no text of its own
    // here, and before adjustSize() so that the window is measured with its final texts.
    Globals::TraducirFormulario(this);
    // The heading's text is a menu caption: its "&" marks a mnemonic, not a character to show.
    LblConfiguracion->setBuddy(txtInactividad);

    // The window previews its controls' keys.
    txtInactividad->installEventFilter(this);
    cmdAceptar->installEventFilter(this);
    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &FrmConfiguracion::cmdAceptar_Click);
    adjustSize();
    Globals::CentrarFormulario(this);
}

// Sees the key presses of the limit box and the button before they do. Window keys are tried first
// for both; the character filter applies to the limit box alone. Returning true swallows the key,
// false lets the control have it.
bool FrmConfiguracion::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    if (TeclasVentana::teclaVentana(this, tecla, true))
        return true;
    if (watched != txtInactividad)
        return false;
    // A code of 0 means the key gives no character to filter: it passes to the box and does not
    // count as a modification.
    const int original = CodigosTecla::codigoCaracter(tecla);
    if (original == 0)
        return false;
    int key = original;
    // The filter works on `key` in place. If it leaves 0 the character is refused, and the true
    // returned below keeps it out of the box.
    Globals::KeyPressNumerico(key);
    blnModificado = true;
    return key == 0;
}

void FrmConfiguracion::keyPressEvent(QKeyEvent* event)
{
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}

void FrmConfiguracion::cmdAceptar_Click()
{
    // A text that is not a usable number leaves the window open, with nothing stored and the typed
    // text still there.
    const std::optional<qint32> v = limite(txtInactividad->text());
    if (!v) {
        MsgBox::Show(QStringLiteral("El valor del control de inactividad debe ser numerico"), vb::vbInformation,
                     QStringLiteral("Error"), this);
        return;
    }
    // The rounded number is compared, not the text: with 10 running, a text worth 10.4 rounds to
    // 10 and neither the registry nor the counter is touched.
    if (*v != glngMinutosInactividad) {
        ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\zvingresostesselanda"),
                                       QStringLiteral("InactivityTimer"), txtInactividad->text());
        if (m_inactividad) {
            // With a control present, applying the limit is left to it. The other branches set the
            // globals by hand and restart the count from 0.
            m_inactividad->cambiarLimite(*v);
        } else if (*v != 0) {
            glngMinutosInactividad = *v;
            glngContadorInactividad = 0;
        } else {
            // A limit of 0 ends the capture. The call is given the limit that was in force, so it
            // must come before the variable is cleared.
            modCapturar::FinalizarCaptura(nullptr, glngMinutosInactividad);
            glngMinutosInactividad = 0;
            glngContadorInactividad = 0;
        }
    }
    blnModificado = false;
    accept();
}

// Escape and the title bar's close button both end up here, while accept() does not. A counter of
// -1 means the run is closing, so no question is asked that could hold it up. An answer other than
// Yes keeps the window open.
void FrmConfiguracion::reject()
{
    if (blnModificado && glngContadorInactividad != -1
        && MsgBox::Show(LoadResString(11142), vb::vbQuestion | vb::vbYesNo, windowTitle(), this) != vb::vbYes)
        return;
    QDialog::reject();
}

/*
 * Shows the reader models as a list with check boxes, keeps a single one ticked and records it.
 * Label3 carries the current choice: a tick or a double click goes through marcarSolo, which
 * rewrites the label, and Aceptar reads the model from there, not from the list. Aceptar then
 * looks up the model's configuration, may create its image folder, records the choice and asks
 * whether to leave the application. `m_marcando` is shared by the methods that tick lines, to keep
 * their own changes from being taken for the user's.
 */
#include "frmSelLectora.h"

#include "AyudasVentana.h"
#include "CierreAplicacion.h"
#include "CodigosTecla.h"
#include "TeclasVentana.h"
#include "Failure.h"
#include "MsgBox.h"
#include "SeleccionLectora.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TraducirFormulario.h"
#include "Unidades.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The controls are built first, then `gstrLectora` is read, and the list is filled from it,
// because CargarLectoras compares each model with that value and writes to Label3. The signals are
// connected last.
frmSelLectora::frmSelLectora(Salir salir, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_salir(std::move(salir))
{
    setObjectName(QStringLiteral("frmSelLectora"));
    setProperty("Tag", QStringLiteral("1363"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Tag", QStringLiteral("1364"));
    Label1->setWordWrap(true);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("1365"));
    Label3 = new QLabel(Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    QPalette azul = Label3->palette();
    azul.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Label3->setPalette(azul);
    CmdxAceptar = new QPushButton(this);
    CmdxAceptar->setObjectName(QStringLiteral("CmdxAceptar"));
    CmdxAceptar->setProperty("Tag", QStringLiteral("0001"));
    cmdxCancelar = new QPushButton(this);
    cmdxCancelar->setObjectName(QStringLiteral("cmdxCancelar"));
    cmdxCancelar->setProperty("Tag", QStringLiteral("0002"));
    // With auto-default off and no default button set, QDialog has no button of its own to press
    // on Enter.
    for (QPushButton* b : {CmdxAceptar, cmdxCancelar}) {
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }

    auto* marco = new QVBoxLayout(Frame1);
    marco->addWidget(Label3);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdxAceptar);
    botones->addWidget(cmdxCancelar);
    botones->addStretch();
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(Label1);
    todo->addWidget(List1, 1);
    todo->addWidget(Frame1);
    todo->addLayout(botones);
    // A twip is 1/1440 inch, so at 96 dpi the window measures 289 by 311 pixels.
    setFixedSize(Unidades::twipsAPixeles(4335, Unidades::dpiX(this)),
                 Unidades::twipsAPixeles(4665, Unidades::dpiY(this)));

    gstrLectora = SeleccionLectora::leerElegida();
    Globals::TraducirFormulario(this);
    CargarLectoras();

    Ventanas::conectar(List1, &QListWidget::itemChanged, this, &frmSelLectora::List1_ItemCheck);
    Ventanas::conectar(List1, &QListWidget::itemDoubleClicked, this, &frmSelLectora::List1_DblClick);
    Ventanas::conectar(CmdxAceptar, &QPushButton::clicked, this, &frmSelLectora::CmdxAceptar_Click);
    Ventanas::conectar(cmdxCancelar, &QPushButton::clicked, this, &frmSelLectora::cmdxCancelar_Click);
    Globals::CentrarFormulario(this);
}

// Each item adds itself to List1, which owns it. When the recorded model is not among the models,
// no line is ticked and Label3 stays empty.
void frmSelLectora::CargarLectoras()
{
    m_marcando = true;
    for (const QString& modelo : SeleccionLectora::modelos()) {
        auto* linea = new QListWidgetItem(modelo, List1);
        linea->setFlags(linea->flags() | Qt::ItemIsUserCheckable);
        linea->setCheckState(Qt::Unchecked);
        if (modelo == gstrLectora) {
            List1->setCurrentItem(linea);
            linea->setCheckState(Qt::Checked);
            Label3->setText(modelo);
        }
    }
    m_marcando = false;
}

// Clears the other ticks and leaves `item` as it is. With A ticked, ticking B brings B here: A is
// unticked and Label3 shows B. Unticking B afterwards finds nothing else to clear and empties the
// label.
void frmSelLectora::marcarSolo(QListWidgetItem* item)
{
    // Unticking a line sends itemChanged again. Without the flag, the nested call for the line
    // just cleared would find the new one ticked and clear it too.
    m_marcando = true;
    for (int i = 0; i < List1->count(); ++i) {
        QListWidgetItem* otra = List1->item(i);
        if (otra != item && otra->checkState() == Qt::Checked)
            otra->setCheckState(Qt::Unchecked);
    }
    List1->setCurrentItem(item);
    m_marcando = false;
    // The label is written from the item's state, so an unticked or null item leaves no choice
    // behind.
    Label3->setText(item && item->checkState() == Qt::Checked ? item->text() : QString());
}

void frmSelLectora::List1_ItemCheck(QListWidgetItem* item)
{
    if (!m_marcando)
        marcarSolo(item);
}

void frmSelLectora::List1_DblClick()
{
    if (List1->currentItem())
        marcarSolo(List1->currentItem());
}

// A missing configuration or a Failure ends the method with the window still open, so another
// model can be chosen. Once the choice is recorded the window closes whatever the answer to the
// last question; that answer decides only whether the run ends too.
void frmSelLectora::CmdxAceptar_Click()
{
    const QString elegida = Label3->text();
    try {
        const QString config = SeleccionLectora::configuracion(elegida);
        if (config.isEmpty()) {
            MsgBox::Show(QStringLiteral("Error de Configuración de Lectora."), vb::vbExclamation, windowTitle(), this);
            return;
        }
        const QString imagenes = SeleccionLectora::carpetaImagenes(config);
        // The question comes up only when the configuration names a folder that does not exist.
        // Answering No skips its creation but the model is still recorded.
        if (!imagenes.isEmpty() && !QFileInfo(imagenes).isDir()
            && MsgBox::Show(QStringLiteral("No existe el directorio para ubicar las imágenes. ¿Desea crearlo?"),
                            vb::vbQuestion | vb::vbYesNo, windowTitle(), this)
                   == vb::vbYes)
            SeleccionLectora::crearCarpetaImagenes(imagenes);
        // Receives the model read when the window was opened together with the new one.
        SeleccionLectora::registrar(gstrLectora, elegida);
    } catch (const Failure& f) {
        MsgBox::Show(QString::number(f.number()) + f.description(), vb::vbExclamation, windowTitle(), this);
        return;
    }
    // The two texts are one sentence: they share a line, the question has its own.
    const QString pregunta = LoadResString(11370) + QLatin1Char(' ') + LoadResString(11371) + QStringLiteral("\r\n")
                             + QStringLiteral("¿Desea salir de la aplicación?");
    if (MsgBox::Show(pregunta, vb::vbQuestion | vb::vbYesNo, LoadResString(11202), this) != vb::vbYes) {
        accept();
        return;
    }
    accept();
    // The run ends as an orderly exit does: the database is closed and compacted first.
    CierreAplicacion::cerrarBaseDatos();
    // An empty std::function throws when called, so the caller may leave `salir` unset.
    if (m_salir)
        m_salir();
}

void frmSelLectora::cmdxCancelar_Click()
{
    reject();
}

void frmSelLectora::keyPressEvent(QKeyEvent* event)
{
    // Keys that teclaVentana does not take go on to QDialog.
    if (!TeclasVentana::teclaVentana(this, event, false))
        QDialog::keyPressEvent(event);
}

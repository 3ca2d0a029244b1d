/*
 * Asks the user how to settle a remittance whose amounts do not match, and keeps the choice as a
 * text for the caller. The constructor builds the whole window with no option marked, so an answer
 * exists only after `cmdAceptar_Click` or `reject` has run. Both store it in `m_respuesta` before
 * the dialog ends, and the caller reads it afterwards through `strCuadreRemesa`.
 */
#include "frmCuadreRemesa.h"

#include "AyudasVentana.h"
#include "MsgBox.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "Ventanas.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Both amounts arrive as finished text and are neither parsed nor compared here. Each widget gets
// a parent, so Qt deletes it together with the dialog.
frmCuadreRemesa::frmCuadreRemesa(const QString& descripcion, const QString& importeRemesa,
                                 const QString& importeDocumentos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCuadreRemesa"));
    setWindowTitle(QStringLiteral("Cuadre de Remesa ") + descripcion);

    Label1 = new QLabel(QStringLiteral("Importe Remesa:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LblImpRemesa = new QLabel(importeRemesa, this);
    LblImpRemesa->setObjectName(QStringLiteral("LblImpRemesa"));
    Label2 = new QLabel(QStringLiteral("Importe Documentos:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    LblImporteDoc = new QLabel(importeDocumentos, this);
    LblImporteDoc->setObjectName(QStringLiteral("LblImporteDoc"));
    for (QLabel* l : {LblImpRemesa, LblImporteDoc}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(130);
    }

    auto* fraOpciones = new QGroupBox(this);
    fraOpciones->setObjectName(QStringLiteral("fraOpciones"));
    // Radio buttons with the same parent exclude each other, so sharing `fraOpciones` is what
    // keeps the choice single.
    optAutomatico = new QRadioButton(QStringLiteral("Cuadre Automático"), fraOpciones);
    optAutomatico->setObjectName(QStringLiteral("optAutomatico"));
    optRevisar = new QRadioButton(QStringLiteral("Revisar"), fraOpciones);
    optRevisar->setObjectName(QStringLiteral("optRevisar"));
    optNoCuadrar = new QRadioButton(QStringLiteral("No cuadrar"), fraOpciones);
    optNoCuadrar->setObjectName(QStringLiteral("optNoCuadrar"));
    auto* opciones = new QVBoxLayout(fraOpciones);
    for (QRadioButton* o : {optAutomatico, optRevisar, optNoCuadrar})
        opciones->addWidget(o);

    cmdAceptar = new QPushButton(LoadResString(10001), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);
    SinEspacio::en(cmdAceptar);

    auto* importes = new QGridLayout;
    importes->addWidget(Label1, 0, 0);
    importes->addWidget(LblImpRemesa, 0, 1);
    importes->addWidget(Label2, 1, 0);
    importes->addWidget(LblImporteDoc, 1, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(importes);
    todo->addWidget(fraOpciones);
    todo->addLayout(botones);

    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &frmCuadreRemesa::cmdAceptar_Click);
    adjustSize();
    // Runs after `adjustSize`, when `width()` is what the layout asks for. With a layout 260 wide
    // and a caption 300 wide, the minimum becomes 420 and the window grows to it, which has to
    // happen before centring.
    setMinimumWidth(std::max(width(), fontMetrics().horizontalAdvance(windowTitle()) + 120));
    Globals::CentrarFormulario(this);
}

// Turns the marked option into its answer and closes.
void frmCuadreRemesa::cmdAceptar_Click()
{
    if (optAutomatico->isChecked())
        m_respuesta = QStringLiteral("AUTOMATICO");
    else if (optRevisar->isChecked())
        m_respuesta = QStringLiteral("REVISAR");
    else if (optNoCuadrar->isChecked())
        m_respuesta = QStringLiteral("NOCUADRAR");
    else {
        // With nothing marked the dialog stays open and `m_respuesta` stays empty, so closing it
        // next still counts as unanswered.
        MsgBox::Show(QStringLiteral("Debe elegir una de las opciones"), vb::vbInformation, windowTitle(), this);
        return;
    }
    accept();
}

// `QDialog::closeEvent` also ends up here, so one check covers both ways out. An answer already
// stored by the button is not overwritten.
void frmCuadreRemesa::reject()
{
    // Closed without an answer: the generation stops, as for "Revisar".
    if (m_respuesta.isEmpty())
        m_respuesta = QStringLiteral("REVISAR");
    QDialog::reject();
}

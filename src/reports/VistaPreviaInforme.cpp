/*
 * Fills a preview dialog by running the report's own imprimir on the printer that each paint
 * request hands over, inside ManejoFallos::ejecutar. The report is held by reference and read
 * again at each repaint.
 */
#include "VistaPreviaInforme.h"

#include "Informe.h"
#include "ManejoFallos.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

VistaPreviaInforme::VistaPreviaInforme(const Informe& informe, QWidget* parent)
    : QPrintPreviewDialog(parent), m_informe(informe)
{
    setObjectName(QStringLiteral("VistaPreviaInforme"));
    setWindowTitle(informe.Tag);
    resize(900, 700);
    // Set before the dialog is shown, so the first paint request already has pages of the right
    // shape.
    printer()->setPageOrientation(informe.orientacion == Informe::Orientacion::Horizontal ? QPageLayout::Landscape
                                                                                        : QPageLayout::Portrait);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* impresora) {
        ManejoFallos::ejecutar([&] { m_informe.imprimir(*impresora); }, this);
    });
}

/*
 * Builds the about box: an emblem, the title, the version label and two buttons, one for the
 * system information and one to close. The texts are not set here: the controls carry only a Tag
 * and rely on TraducirFormulario(), which runs before the window is sized and placed.
 */
#include "frmAbout.h"

#include "ClassRegistry.h"
#include "SinEspacio.h"
#include "TeclasVentana.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The application's icon when it has one; otherwise a plain emblem.
QPixmap emblema()
{
    // The icon may come back smaller than 48 by 48 if it has no image that large.
    if (!QApplication::windowIcon().isNull())
        return QApplication::windowIcon().pixmap(48, 48);
    QPixmap p(48, 48);
    // A new pixmap has undefined content, so it is cleared first; the corners outside the rounded
    // square stay transparent.
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(0, 0, 128));
    // Starts at 2 and is 44 wide, so it ends at 46 and leaves a margin of 2 on each side of the
    // 48.
    pintor.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
    QFont letra = pintor.font();
    letra.setBold(true);
    letra.setPixelSize(30);
    pintor.setFont(letra);
    // Text is drawn with the pen, and the square was painted with none: without this line the
    // letter would not appear.
    pintor.setPen(Qt::white);
    pintor.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("T"));
    return p;
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setProperty("Tag", QStringLiteral("0669"));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette blanco = Picture1->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(blanco);
    Picture1->setFrameShape(QFrame::StyledPanel);
    Picture1->setFixedSize(72, 72);
    Picture2 = new QLabel(Picture1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setPixmap(emblema());
    // Placed by hand, as Picture1 has no layout: 72 less 48 leaves 24, which is 12 on each side.
    Picture2->setGeometry(12, 12, 48, 48);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setProperty("Tag", QStringLiteral("1202"));
    QFont titulo = lblTitle->font();
    titulo.setBold(true);
    titulo.setPointSize(12);
    lblTitle->setFont(titulo);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setProperty("Tag", QStringLiteral("1141"));
    lblVersion->setAlignment(Qt::AlignCenter);
    cmdSysInfo = new QPushButton(this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setProperty("Tag", QStringLiteral("0668"));
    cmdCerrar = new QPushButton(this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    cmdCerrar->setProperty("Tag", QStringLiteral("0065"));
    for (QPushButton* b : {cmdSysInfo, cmdCerrar}) {
        // With autoDefault off and no default button set, QDialog's handling of Enter clicks
        // neither of them.
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }

    auto* textos = new QVBoxLayout;
    textos->addStretch();
    textos->addWidget(lblTitle);
    textos->addWidget(lblVersion);
    textos->addStretch();
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(Picture1);
    arriba->addSpacing(12);
    arriba->addLayout(textos, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdSysInfo);
    botones->addWidget(cmdCerrar);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addSpacing(12);
    todo->addLayout(botones);
    setMinimumWidth(340);
    todo->setSizeConstraint(QLayout::SetFixedSize);

    Globals::TraducirFormulario(this);
    Ventanas::conectar(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    Ventanas::conectar(cmdCerrar, &QPushButton::clicked, this, &frmAbout::cmdCerrar_Click);
    // The size has to be settled before the move below, which takes half of it.
    adjustSize();
    // Centres the box over the top-level window that holds `parent`. With that centre at (500,
    // 400) and a box of 340 by 200, rect().center() is (169, 99) and the box moves to (331, 301).
    // Without a parent the position is left to the system.
    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
}

void frmAbout::cmdSysInfo_Click()
{
    Tools::InformacionSistema();
}

void frmAbout::cmdCerrar_Click()
{
    accept();
}

// Window keys come first; QDialog gets just those that teclaVentana() did not take.
void frmAbout::keyPressEvent(QKeyEvent* event)
{
    if (!TeclasVentana::teclaVentana(this, event, false))
        QDialog::keyPressEvent(event);
}

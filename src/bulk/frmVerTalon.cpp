/*
 * Shows one side of a document enlarged in a dialog of fixed size. The constructor builds two
 * panels on the same spot, sets the texts and ends with Form_Load, which takes the folder and the
 * side from the capture window and calls MostrarImagen. That method puts an auxiliary picture file
 * in Picture3 or a picture from the image row in Picture1; when the first load finds neither, the
 * white Picture1 stays empty.
 */
#include "frmVerTalon.h"

#include "FrmAltasMasivas.h"
#include "ImagenesDocumento.h"
#include "Ventanas.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* dato(QWidget* padre, const char* nombre)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    return l;
}

QLabel* titulo(QWidget* padre, const char* nombre, const QString& texto)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

/// The picture scaled to fit the view, never enlarged past twice its size.
QPixmap ajustada(const QImage& imagen, const QSize& limite)
{
    // With a view of 900 by 420, a picture of 1000 by 400 doubles to 2000 by 800 and is fitted to
    // 900 by 360. One of 300 by 100 stops at its double, 600 by 200, because boundedTo takes the
    // smaller of limit and double.
    QSize tam = imagen.size() * 2;
    tam.scale(limite.boundedTo(tam), Qt::KeepAspectRatio);
    return QPixmap::fromImage(imagen.scaled(tam, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

constexpr int kAncho = 900;
constexpr int kAlto = 420;

} // namespace

frmVerTalon::frmVerTalon(FrmAltasMasivas& altas, double idTalon, const QString& cuenta, const QString& numero)
    : QDialog(&altas, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , mdblIdTalon(idTalon)
{
    setObjectName(QStringLiteral("frmVerTalon"));
    setWindowTitle(QStringLiteral("Visualización ampliada del talón"));
    Label1 = titulo(this, "Label1", QStringLiteral("CCC:"));
    Label2 = dato(this, "Label2");
    Label4 = titulo(this, "Label4", QStringLiteral("Número Documento:"));
    Label3 = dato(this, "Label3");
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette blanco = Picture1->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(blanco);
    // The fixed size applies at once, so size() already gives the full view when Form_Load scales
    // the picture, before the window is shown.
    Picture1->setFixedSize(kAncho, kAlto);
    Painting1 = new QLabel(Picture1);
    Painting1->setObjectName(QStringLiteral("Painting1"));
    Painting1->setAlignment(Qt::AlignCenter);
    Painting1->setGeometry(0, 0, kAncho, kAlto);
    Painting1->hide();
    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFixedSize(kAncho, kAlto);
    Image1 = new QLabel(Picture3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(0, 0, kAncho, kAlto);
    Picture3->hide();
    cmdxAceptarEleccion = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdxAceptarEleccion->setObjectName(QStringLiteral("cmdxAceptarEleccion"));

    auto* raiz = new QVBoxLayout(this);
    auto* cabecera = new QHBoxLayout;
    cabecera->addWidget(Label1);
    cabecera->addWidget(Label2);
    cabecera->addSpacing(24);
    cabecera->addWidget(Label4);
    cabecera->addWidget(Label3);
    cabecera->addStretch();
    raiz->addLayout(cabecera);
    auto* vistas = new QGridLayout;
    // Both panels share one cell and one size, so swapping them does not move the rest of the
    // window.
    vistas->addWidget(Picture1, 0, 0);
    vistas->addWidget(Picture3, 0, 0);
    raiz->addLayout(vistas);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(cmdxAceptarEleccion);
    raiz->addLayout(pie);
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    Ventanas::conectar(cmdxAceptarEleccion, &QPushButton::clicked, this, [this] { accept(); });

    Label2->setText(cuenta);
    Label3->setText(numero);
    // Comes last, since it needs the panels and labels built above.
    Form_Load(altas);
}

void frmVerTalon::Form_Load(FrmAltasMasivas& altas)
{
    // Copied, so that a later call of MostrarImagen needs only this window's own members.
    mstrDirImg = altas.mstrDirImg;
    blnExisteDirImg = altas.blnExisteDirImg;
    if (!blnExisteDirImg)
        return;
    // Shown from memory: no display copy is written, so none is left behind.
    const QString lado = altas.cmdVerTalon->property("Tag").toString();
    // A Tag with any other value loads nothing and leaves the view blank.
    if (lado == QLatin1String("ANV"))
        MostrarImagen(mdblIdTalon, true, false);
    else if (lado == QLatin1String("REV"))
        MostrarImagen(mdblIdTalon, false, true);
}

// The front wins when both flags are set, and the view does not change when neither is. An id of 0
// or less returns before the image row is looked up.
void frmVerTalon::MostrarImagen(double dblCodTalon, bool blnANV, bool blnREV)
{
    if (dblCodTalon <= 0)
        return;
    const ImagenesDocumento imagenes(dblCodTalon);
    if (!imagenes.blnExisteFila())
        return;
    if (blnANV) {
        // Only the reader's names: a failed read's "<id>.jpg" is not this view's.
        const ImagenesDocumento::Auxiliar auxiliar = imagenes.auxiliar(mstrDirImg, false);
        QImage foto;
        // A file that is missing or cannot be decoded makes load fail, and the stored front below
        // is used instead.
        if (auxiliar.blnMostrar && !auxiliar.strRuta.isEmpty() && foto.load(auxiliar.strRuta)) {
            Image1->setPixmap(ajustada(foto, Picture3->size()));
            Picture3->show();
            Image1->show();
            Picture1->hide();
            return;
        }
        const QImage frente = imagenes.anverso();
        Image1->clear();
        Picture3->hide();
        Image1->hide();
        if (frente.isNull())
            return;
        Painting1->setPixmap(ajustada(frente, Picture1->size()));
        Painting1->show();
        Picture1->show();
    } else if (blnREV) {
        const QImage dorso = imagenes.reverso();
        // Hidden first, so that a document without a back does not leave an earlier picture in
        // Painting1.
        Painting1->hide();
        if (dorso.isNull())
            return;
        Painting1->setPixmap(ajustada(dorso, Picture1->size()));
        Painting1->show();
    }
}

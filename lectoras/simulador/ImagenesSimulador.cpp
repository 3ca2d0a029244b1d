/*
 * Draws and saves the pictures that stand in for scanned documents. The four drawing functions
 * start from the same blank canvas and frame; the normal ones print fields of the record, the
 * failed ones carry the number of the failed read instead. Simulador asks hayTiff() first, then
 * hands each finished picture to guardar(), which reports failure through its result and a text.
 */
#include "ImagenesSimulador.h"

#include "Coleccion.h"

#include <QFont>
#include <QImageWriter>
#include <QPainter>

namespace {

constexpr int kAncho = 880;
constexpr int kAlto = 400;

// One code has a fixed name; any other, such as 1234, prints as "ENTIDAD 1234".
QString nombreBanco(const QString& entidad)
{
    return entidad == QLatin1String("9163") ? QStringLiteral("ZELVARONE") : QStringLiteral("ENTIDAD %1").arg(entidad);
}

// The first two digits decide: "4200" gives CHEQUE, "8201" PAGARÉ, and an empty type, which the
// script allows, falls through to DOCUMENTO.
QString clase(const QString& tipoDoc)
{
    if (tipoDoc.startsWith(QLatin1String("42")))
        return QStringLiteral("CHEQUE");
    if (tipoDoc.startsWith(QLatin1String("82")) || tipoDoc.startsWith(QLatin1String("83"))
        || tipoDoc.startsWith(QLatin1String("90")) || tipoDoc.startsWith(QLatin1String("91")))
        return QStringLiteral("PAGARÉ");
    return QStringLiteral("DOCUMENTO");
}

QImage lienzo()
{
    QImage img(kAncho, kAlto, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before drawing.
    img.fill(QColor(250, 248, 240));
    return img;
}

void marco(QPainter& p)
{
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(6, 6, kAncho - 12, kAlto - 12);
}

QFont fuente(int puntos, bool negrita = false, bool fija = false)
{
    QFont f(fija ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif"));
    // puntos is applied as a size in pixels, so the text keeps to the fixed coordinates whatever
    // the screen's resolution.
    f.setPixelSize(puntos);
    f.setBold(negrita);
    if (fija)
        f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace

namespace ImagenesSimulador {

QImage anverso(const Coleccion& d)
{
    QImage img = lienzo();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    marco(p);
    p.setFont(fuente(30, true));
    p.drawText(30, 55, nombreBanco(d.text(QStringLiteral("Entidad"))));
    p.setFont(fuente(22, true));
    // The right edge is 880 - 330 + 300 = 850, which leaves the same 30 pixels as the left margin;
    // the amount box below ends there too.
    p.drawText(QRect(kAncho - 330, 25, 300, 40), Qt::AlignRight | Qt::AlignVCenter,
               clase(d.text(QStringLiteral("TipoDoc"))));
    p.setFont(fuente(20));
    p.drawText(30, 95, QStringLiteral("Oficina %1").arg(d.text(QStringLiteral("Oficina"))));
    p.drawText(30, 150, QStringLiteral("Páguese por este documento a ______________________________"));
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(kAncho - 300, 110, 270, 55);
    p.setFont(fuente(26, true));
    p.drawText(QRect(kAncho - 295, 110, 260, 55), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 €").arg(d.text(QStringLiteral("Importe"))));
    p.setFont(fuente(20));
    const QString vto = d.text(QStringLiteral("FechaVto"));
    if (!vto.isEmpty())
        p.drawText(30, 210, QStringLiteral("Vencimiento: %1").arg(vto));
    p.drawText(30, 260, QStringLiteral("Nº %1").arg(d.text(QStringLiteral("NumDoc"))));
    p.setFont(fuente(24, false, true));
    p.drawText(30, kAlto - 40,
               QStringLiteral("%1  %2 %3  %4  %5")
                   .arg(d.text(QStringLiteral("NumDoc")), d.text(QStringLiteral("Entidad")),
                        d.text(QStringLiteral("Oficina")), d.text(QStringLiteral("Cuenta")),
                        d.text(QStringLiteral("TipoDoc"))));
    return img;
}

QImage reverso(const Coleccion& d)
{
    QImage img = lienzo();
    QPainter p(&img);
    marco(p);
    p.setFont(fuente(22));
    p.drawText(30, 60, QStringLiteral("Endoso"));
    p.setFont(fuente(18));
    p.drawText(30, kAlto - 40,
               QStringLiteral("%1 %2 · %3").arg(d.text(QStringLiteral("Entidad")), d.text(QStringLiteral("NumDoc")),
                                                  d.text(QStringLiteral("Importe"))));
    return img;
}

QImage anversoFallido(qint32 numero)
{
    QImage img = lienzo();
    QPainter p(&img);
    marco(p);
    p.setPen(QPen(Qt::gray, 2));
    // Slanted strokes 37 pixels apart. The last starts at x = 834 and would end at 894, beyond the
    // canvas width of 880, where the painter clips it.
    for (int x = 20; x < kAncho - 20; x += 37)
        p.drawLine(x, 20, x + 60, kAlto - 20);
    p.setPen(Qt::black);
    p.setFont(fuente(30, true));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("LECTURA FALLIDA %1").arg(numero));
    return img;
}

QImage reversoFallido(qint32 numero)
{
    QImage img = lienzo();
    QPainter p(&img);
    marco(p);
    p.setFont(fuente(22));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Reverso %1").arg(numero));
    return img;
}

bool hayTiff()
{
    return QImageWriter::supportedImageFormats().contains("tiff");
}

bool guardar(const QImage& imagen, const QString& ruta, const char* formato, QString& problema)
{
    // The format is given outright, so it does not depend on the file's extension. A partly
    // written file is left for the caller to remove.
    QImageWriter w(ruta, formato);
    const bool tiff = qstrcmp(formato, "tiff") == 0;
    // TIFF goes out in 8-bit grey, other formats in the colours drawn.
    const QImage salida = tiff ? imagen.convertToFormat(QImage::Format_Grayscale8) : imagen;
    if (!w.write(salida)) {
        problema = QStringLiteral("no se pudo escribir %1: %2").arg(ruta, w.errorString());
        return false;
    }
    return true;
}

} // namespace ImagenesSimulador

#pragma once

#include <QFrame>
#include <QPushButton>
#include <QString>

// Small makers of the entry window's named controls.
namespace CreacionControles {

template <typename T>
T* nombrado(T* w, const char* nombre)
{
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

/// A push button that Enter does not press by default.
inline QPushButton* boton(QWidget* padre, const char* nombre, const QString& tag = QString(),
                          const QString& texto = QString())
{
    auto* b = nombrado(new QPushButton(texto, padre), nombre);
    b->setAutoDefault(false);
    if (!tag.isEmpty())
        b->setProperty("Tag", tag);
    return b;
}

/// A borderless frame.
inline QFrame* marco(QWidget* padre, const char* nombre)
{
    auto* f = nombrado(new QFrame(padre), nombre);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

} // namespace CreacionControles

/*
 * Filters a button's events so that space presses and releases stop here and everything else
 * passes.
 */
#include "SinEspacio.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

SinEspacio::SinEspacio(QObject* boton) : QObject(boton)
{
    boton->installEventFilter(this);
}

SinEspacio* SinEspacio::en(QAbstractButton* boton)
{
    return boton ? new SinEspacio(boton) : nullptr;
}

void SinEspacio::enVentana(QWidget* ventana)
{
    // The search is recursive, so buttons in nested panels get a filter too.
    for (QPushButton* boton : ventana->findChildren<QPushButton*>())
        en(boton);
}

bool SinEspacio::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
}

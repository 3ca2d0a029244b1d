#pragma once

#include "EntradaX.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TeclasX.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

/// Run once a message box shows: the box, given the keyboard, gets his
/// `teclas` 40 ms in, before he can have seen it, `responder` handing on
/// the layer's copies; none may answer it. Then he reads it and clicks
/// `boton`, and it goes.
inline void teclasEnElMomentoDeLaCaja(const QString& teclas, const std::function<void()>& responder, int boton)
{
    const QPointer<QWidget> caja = QApplication::activeModalWidget();
    if (!qobject_cast<QMessageBox*>(caja.data())) {
        ADD_FAILURE() << "no question up";
        return;
    }
    caja->activateWindow();
    QCoreApplication::processEvents();
    Reloj::avanzar(40);
    TeclasX::escribir(teclas, {}, caja->windowHandle());
    if (responder)
        responder();
    EXPECT_TRUE(caja && caja->isVisible()) << "a key of his moment answered the question";
    Reloj::avanzar(OrigenTeclas::kSinVerMs);
    OrigenTeclas::revisar();
    if (caja)
        for (QPushButton* b : caja->findChildren<QPushButton*>())
            if (b->text() == MsgBox::textoBoton(boton)) {
                EntradaX::clic(b);
                break;
            }
    if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible()) {
        ADD_FAILURE() << "the question stayed up";
        d->reject();
    }
}

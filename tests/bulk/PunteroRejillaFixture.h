#pragma once

// Bulk capture opened, reads delivered one by one, and the pointer moved,
// entering and leaving its windows as X reports them.

#include "AltasMasivasFixture.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

class PunteroSobreRejilla : public AltasMasivasFixture {
protected:
    void abrir()
    {
        w = std::make_unique<FrmAltasMasivas>();
        w->show();
        QApplication::processEvents();
    }
    void entregar(int numero)
    {
        const QString num = QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, num, 120, qRgb(200, 200, 200), qRgb(200, 200, 200));
        lectora()->documento(lecturaCLI004(num));
        entregarPendientes();
    }
    /// A global point over the grid's cells.
    QPoint sobreCeldas(int dy = 0) const
    {
        return grid()->viewport()->mapToGlobal(QPoint(30, grid()->viewport()->height() / 2 + dy));
    }
    /// X's enter of `ventana` at global `donde` (a window over it went, it was
    /// mapped, or the pointer crossed into it).
    static void entra(QWindow* ventana, QPoint donde)
    {
        QCursor::setPos(donde);
        QWindowSystemInterface::handleEnterEvent<QWindowSystemInterface::SynchronousDelivery>(
            ventana, ventana->mapFromGlobal(QPointF(donde)), QPointF(donde));
        QApplication::processEvents();
    }
    /// The pointer moved to global `donde` over `ventana`, `botones` held.
    static void mueve(QWindow* ventana, QPoint donde, Qt::MouseButtons botones = Qt::NoButton)
    {
        QCursor::setPos(donde);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            ventana, ventana->mapFromGlobal(QPointF(donde)), QPointF(donde), botones, Qt::NoButton,
            QEvent::MouseMove);
        QApplication::processEvents();
    }
    /// The left button pressed or let go at global `donde` over `ventana`.
    static void boton(QWindow* ventana, QPoint donde, QEvent::Type tipo)
    {
        const Qt::MouseButtons botones = tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            ventana, ventana->mapFromGlobal(QPointF(donde)), QPointF(donde), botones, Qt::LeftButton, tipo);
        QApplication::processEvents();
    }
    static void sale(QWindow* ventana)
    {
        QWindowSystemInterface::handleLeaveEvent<QWindowSystemInterface::SynchronousDelivery>(ventana);
        QApplication::processEvents();
    }
    /// His hand rests long past the moment of his last move.
    static void reposa() { Reloj::avanzar(3000); }
    int desplazamiento() const { return grid()->verticalHeader()->offset(); }
};

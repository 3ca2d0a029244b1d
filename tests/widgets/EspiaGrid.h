/*
 * Turns the signals of an fpSpread into lines of text in one shared list, so a test can compare
 * the exact sequence of events. The same object steers the grid: three flags are copied into the
 * cancel arguments of its signals, and two optional functions may rewrite a key code. A test
 * therefore sets the flags and functions before it drives the grid, and reads the list afterwards.
 */
#pragma once

#include "fpSpread.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

/// Records a grid's events in the order they come, as short texts
/// ("LeaveCell 2,1>2,2", "Click 2,2"), and lets a test answer the cancel flags
/// and key codes.
class EspiaGrid : public QObject {
public:
    // The grid is the QObject parent, so a spy made with new is deleted with it.
    explicit EspiaGrid(fpSpread* grid) : QObject(grid)
    {
        connect(grid, &fpSpread::Click, this,
                [this](int c, int r) { eventos << QStringLiteral("Click %1,%2").arg(c).arg(r); });
        connect(grid, &fpSpread::DblClick, this,
                [this](int c, int r) { eventos << QStringLiteral("DblClick %1,%2").arg(c).arg(r); });
        // The text is written before alKeyDown runs, so the list keeps the code that arrived, not
        // its replacement. Since k is a reference, what alKeyDown writes goes back to whoever
        // emitted the signal.
        connect(grid, &fpSpread::KeyDown, this, [this](int& k, int) {
            eventos << QStringLiteral("KeyDown %1").arg(k);
            if (alKeyDown)
                alKeyDown(k);
        });
        connect(grid, &fpSpread::KeyPress, this, [this](int& k) {
            eventos << QStringLiteral("KeyPress %1").arg(k);
            if (alKeyPress)
                alKeyPress(k);
        });
        connect(grid, &fpSpread::KeyUp, this,
                [this](int& k, int) { eventos << QStringLiteral("KeyUp %1").arg(k); });
        connect(grid, &fpSpread::LeaveCell, this, [this](int c, int r, int nc, int nr, bool& cancel) {
            eventos << QStringLiteral("LeaveCell %1,%2>%3,%4").arg(c).arg(r).arg(nc).arg(nr);
            // Assigned in both cases, so a false flag also clears a cancel set before this slot
            // ran.
            cancel = cancelarSalida;
        });
        connect(grid, &fpSpread::Change, this,
                [this](int c, int r) { eventos << QStringLiteral("Change %1,%2").arg(c).arg(r); });
        connect(grid, &fpSpread::EditStart, this, [this](int c, int r, bool& cancel) {
            eventos << QStringLiteral("EditStart %1,%2").arg(c).arg(r);
            cancel = cancelarInicio;
        });
        connect(grid, &fpSpread::EditEnd, this, [this, grid](int c, int r, bool cambio, bool& cancel) {
            // The cell's text is read while the signal is being handled, so a line such as
            // "EditEnd 2,1 si abc" shows what the cell held at that moment.
            eventos << QStringLiteral("EditEnd %1,%2 %3 %4").arg(c).arg(r).arg(cambio ? "si" : "no", grid->GetText(c, r));
            cancel = cancelarFin;
        });
        connect(grid, &fpSpread::ButtonClicked, this,
                [this](int c, int r) { eventos << QStringLiteral("ButtonClicked %1,%2").arg(c).arg(r); });
    }

    /// Events whose text starts with `prefijo`.
    QStringList de(const QString& prefijo) const { return eventos.filter(QRegularExpression("^" + prefijo)); }

    QStringList eventos;
    bool cancelarSalida = false;
    bool cancelarInicio = false;
    bool cancelarFin = false;
    std::function<void(int&)> alKeyDown;
    std::function<void(int&)> alKeyPress;
};

#pragma once

#include "FrmHistorico.h"
#include "fpSpread.h"

#include <QLabel>

#include <gtest/gtest.h>

/// The history window `w`, shown, lists one send: the copy at `ruta`, in
/// orange (recorded without a send file it can confirm), and says what the
/// orange means.
inline void unaFilaEnNaranja(const FrmHistorico& w, const QString& ruta)
{
    auto* grid = w.findChild<fpSpread*>(QStringLiteral("sprHistorico"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->MaxRows(), 1);
    EXPECT_EQ(grid->GetText(1, 1), ruta);
    for (int col = 1; col <= 2; ++col) {
        grid->setCol(col);
        grid->setRow(1);
        EXPECT_EQ(grid->ForeColor(), FrmHistorico::colorSinEnvio()) << col;
    }
    auto* aviso = w.findChild<QLabel*>(QStringLiteral("lblSinEnvio"));
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("lblSinArchivo"))->isVisible());
}

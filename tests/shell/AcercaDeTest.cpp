/*
 * Exercises the about window through its public widgets: the texts and picture it has once built,
 * the message its system button raises, and how it closes. The answer to a message box is queued
 * before the click that raises it.
 */
#include "frmAbout.h"

#include "VentanaTest.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class AcercaDe : public VentanaTest {};

TEST_F(AcercaDe, ShowsTheProductAndItsVersion)
{
    frmAbout w;
    EXPECT_EQ(w.objectName(), QStringLiteral("frmAbout"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Acerca de Talvenor"));
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("Talvenor"));
    EXPECT_TRUE(w.lblTitle->font().bold());
    EXPECT_EQ(w.lblTitle->font().pointSize(), 12);
    EXPECT_EQ(w.lblTitle->alignment(), Qt::AlignCenter);
    EXPECT_EQ(w.lblVersion->text(), QStringLiteral("v.1.1.4"));
    EXPECT_EQ(w.cmdSysInfo->text(), QStringLiteral("&Sistema"));
    EXPECT_EQ(w.cmdCerrar->text(), QStringLiteral("&Cerrar"));
    EXPECT_EQ(w.Picture2->parentWidget(), w.Picture1);
    EXPECT_FALSE(w.Picture2->pixmap().isNull());
}

TEST_F(AcercaDe, TheSystemButtonListsTheFactsOfThisSystemAndCloseCloses)
{
    frmAbout w;
    w.show();
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.title, QStringLiteral("Información del sistema"));
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("Sistema operativo: ")));
        EXPECT_TRUE(s.text.contains(QStringLiteral("Arquitectura: ")));
        return vb::vbOK;
    });
    QTest::mouseClick(w.cmdSysInfo, Qt::LeftButton);
    // One recorded message proves that the queued handler ran, so the expectations inside it were
    // really evaluated.
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(AcercaDe, KeysOnAButtonNeverReachTheEscHandler)
{
    frmAbout w;
    w.show();
    w.cmdCerrar->setFocus();
    // With the focus on the button neither key closes the window, not even Space, which would
    // click a plain push button.
    QTest::keyClick(w.cmdCerrar, Qt::Key_Space);
    QTest::keyClick(w.cmdCerrar, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    // With the focus gone, the same Escape sent to the window itself closes it.
    w.cmdCerrar->clearFocus();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shown().isEmpty());
}

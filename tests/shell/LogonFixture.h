#pragma once
// The logon window as its tests open and drive it: loaded and shown, its
// controls by name, a user's logon typed and accepted.
#include "ShellFixture.h"

#include "VariablesGlobales.h"
#include "frmLogon.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

class LogonFixture : public ShellTest {
protected:
    std::unique_ptr<frmLogon> cargar()
    {
        auto w = std::make_unique<frmLogon>();
        w->Cargar();
        EXPECT_FALSE(gblnSalir);
        w->show();
        return w;
    }
    template <typename T>
    static T* hijo(QWidget& w, const char* nombre)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    static void entrar(QWidget& w, const QString& codigo, const QString& password)
    {
        auto* cbo = hijo<QComboBox>(w, "cboUsuario");
        cbo->setCurrentIndex(cbo->findText(codigo));
        ASSERT_EQ(cbo->currentText(), codigo);
        hijo<QLineEdit>(w, "txtPassword")->setText(password);
        QTest::mouseClick(hijo<QPushButton>(w, "cmdAceptar"), Qt::LeftButton);
    }
    static bool pasoEmpresa(QWidget& w) { return !hijo<QGroupBox>(w, "fraEmpresa")->isHidden(); }
};

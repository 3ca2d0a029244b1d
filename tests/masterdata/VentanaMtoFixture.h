#pragma once

// What the tests of one maintenance window share: the window `W` opened on
// the demo data and shown, its controls found by name, and the window closed
// before the main window.

#include "../shell/frmZVIFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

template <class W>
class VentanaMtoFixture : public frmZVIFixture {
public:
    void TearDown() override
    {
        v.reset();
        frmZVIFixture::TearDown();
    }

    W& abrir()
    {
        v = std::make_unique<W>();
        v->show();
        // The layout takes its sizes before the first click.
        QApplication::processEvents();
        return *v;
    }
    template <typename T>
    T* hijo(const char* nombre) const
    {
        T* c = v->template findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    QLineEdit* caja(const char* nombre) const { return hijo<QLineEdit>(nombre); }
    QPushButton* boton(const char* nombre) const { return hijo<QPushButton>(nombre); }

    std::unique_ptr<W> v;
};

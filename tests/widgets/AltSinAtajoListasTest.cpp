// A list the clerk can type into (the search dialog's field list) is a box
// too: Alt with a letter that no enabled control takes types nothing into
// it, and picks nothing in a list he cannot type into.

#include "FiltroTeclado.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

struct CasoLista {
    const char* nombre;
    bool editable;
    Qt::KeyboardModifiers mods; // with the letter A
    QString queda;              // the list's text afterwards
};

// The list's text once the key went to it, the focus in it and its window's
// Aceptar disabled.
QString trasTecla(const CasoLista& c)
{
    QWidget ventana;
    auto* lista = new QComboBox(&ventana);
    lista->setEditable(c.editable);
    if (c.editable) {
        lista->setInsertPolicy(QComboBox::NoInsert);
        lista->setCompleter(nullptr);
    }
    lista->addItems({QStringLiteral("Nombre"), QStringLiteral("Apellidos"), QStringLiteral("Cuenta")});
    lista->setCurrentIndex(0);
    if (c.editable) {
        FiltroTeclado::autocompletar(lista);
        lista->setEditText(QString());
    }
    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), &ventana);
    aceptar->setEnabled(false);
    auto* d = new QVBoxLayout(&ventana);
    d->addWidget(lista);
    d->addWidget(aceptar);
    ventana.show();
    ventana.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&ventana));
    lista->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lista->hasFocus(); }, 2000));
    QTest::keyClick(ventana.windowHandle(), Qt::Key_A, c.mods);
    return lista->currentText();
}

std::string nombre(const ::testing::TestParamInfo<CasoLista>& i) { return i.param.nombre; }

class ListaSinAlt : public ::testing::TestWithParam<CasoLista> {};

TEST_P(ListaSinAlt, TypesAndPicksAsEver) { EXPECT_EQ(trasTecla(GetParam()), GetParam().queda); }

// The letter completes the field it begins in the editable list.
INSTANTIATE_TEST_SUITE_P(Teclas, ListaSinAlt,
                         ::testing::Values(CasoLista{"Editable", true, Qt::NoModifier, "Apellidos"},
                                           CasoLista{"Fixed", false, Qt::NoModifier, "Apellidos"}),
                         nombre);

class AltSinAtajoLista : public ::testing::TestWithParam<CasoLista> {};

// Alt+A, Aceptar greyed: the editable list types nothing, the other picks
// nothing by the letter.
TEST_P(AltSinAtajoLista, TypesAndPicksNothing) { EXPECT_EQ(trasTecla(GetParam()), GetParam().queda); }

INSTANTIATE_TEST_SUITE_P(Teclas, AltSinAtajoLista,
                         ::testing::Values(CasoLista{"Editable", true, Qt::AltModifier, ""},
                                           CasoLista{"Fixed", false, Qt::AltModifier, "Nombre"}),
                         nombre);

} // namespace

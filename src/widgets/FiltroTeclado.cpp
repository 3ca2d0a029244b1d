/*
 * Stands before a line edit or combo as an event filter and passes each key press, as a character
 * code, to the Globals function for its type. That function may edit the box itself and answers
 * through the code: 0 swallows the key, an unchanged code lets the box handle it, and a changed
 * one is inserted here.
 */
#include "FiltroTeclado.h"

#include "CodePage.h"
#include "CodigosTecla.h"
#include "FiltrosTeclado.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

FiltroTeclado::FiltroTeclado(QObject* caja, Tipo tipo, int enteros, int decimales)
    : QObject(caja), m_tipo(tipo), m_enteros(enteros), m_decimales(decimales)
{
    caja->installEventFilter(this);
}

FiltroTeclado* FiltroTeclado::numerico(QLineEdit* caja)
{
    return new FiltroTeclado(caja, Tipo::Numerico);
}

FiltroTeclado* FiltroTeclado::importe(QLineEdit* caja, int enteros, int decimales)
{
    return new FiltroTeclado(caja, Tipo::Importe, enteros, decimales);
}

FiltroTeclado* FiltroTeclado::autocompletar(QComboBox* combo)
{
    auto* filtro = new FiltroTeclado(combo, Tipo::Autocompletar);
    // An editable combo receives its typing in the inner line edit, so that is watched too.
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(filtro);
    return filtro;
}

bool FiltroTeclado::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    auto* caja = qobject_cast<QLineEdit*>(watched);
    // For Delete the returned flag, not the key code, decides whether the press is swallowed.
    if (m_tipo == Tipo::Importe && caja && CodigosTecla::codigoTecla(ke) == CodigosTecla::vbKeyDelete) {
        int key = CodigosTecla::vbKeyBack;
        return Globals::blnKeyPressImporte(caja, key, m_enteros, m_decimales, true);
    }
    const int original = CodigosTecla::codigoCaracter(ke);
    // Must come before the filters: after them a 0 means swallow, here it lets the key through.
    if (original == 0 || original == CodigosTecla::vbKeyEscape)
        return false;
    int key = original;
    switch (m_tipo) {
    case Tipo::Numerico:
        Globals::KeyPressNumerico(key);
        break;
    case Tipo::Importe:
        if (!caja)
            return false;
        Globals::blnKeyPressImporte(caja, key, m_enteros, m_decimales, false);
        break;
    case Tipo::Autocompletar: {
        // `watched` may be the inner line edit; the parent is the combo in both cases.
        auto* combo = qobject_cast<QComboBox*>(parent());
        if (!combo)
            return false;
        Globals::AutoCompletarCombo(combo, key);
        break;
    }
    }
    if (key == 0)
        return true;
    // The event still carries the typed character, so a "." turned into "," is inserted by hand
    // and the event stopped.
    if (key != original && caja && key >= 32) {
        caja->insert(CodePage::deWindows1252(QByteArray(1, char(key))));
        return true;
    }
    return false;
}

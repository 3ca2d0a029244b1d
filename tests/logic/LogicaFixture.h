#pragma once

// Fixture for the logic tests: the test database of the data tests, small
// test windows holding exactly the named controls, and a run user who may
// administer or not.

#include "PersonasEmpresasFixture.h"
#include "VariablesGlobales.h"

#include <QWidget>

/// A bare window; controls are added by name.
class VentanaPrueba : public QWidget {
public:
    template <typename T>
    T* agregar(const char* nombre)
    {
        auto* control = new T(this);
        control->setObjectName(QString::fromLatin1(nombre));
        return control;
    }
};

class LogicaFixture : public PersonasEmpresasFixture {
protected:
    /// Makes the run's user one with these rights and returns his id.
    static qint32 usuarioDeLaSesion(const QString& permisos)
    {
        glngIdUsuario = usuario(QStringLiteral("sesion") + permisos, hashBarato(QStringLiteral("x")), permisos);
        return glngIdUsuario;
    }

    /// The message boxes shown, each as "title|text|style".
    static QStringList mensajes()
    {
        QStringList r;
        for (const MsgBox::Shown& s : shown())
            r << s.title + QLatin1Char('|') + s.text + QLatin1Char('|') + QString::number(s.style);
        return r;
    }
    static QString info(const QString& titulo, const QString& texto)
    {
        return titulo + QLatin1Char('|') + texto + QLatin1Char('|') + QString::number(vb::vbOKOnly | vb::vbInformation);
    }
};

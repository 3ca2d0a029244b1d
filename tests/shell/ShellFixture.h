#pragma once

#include "Arranque.h"
#include "ClassRegistry.h"
#include "BaseDatos.h"
#include "MsgBox.h"
#include "Recordset.h"
#include "cConexion.h"
#include "VentanaTest.h"
#include "frmLogon.h"

#include <QApplication>
#include <QPointer>
#include <QFile>
#include <QWidget>

/// The window fixture with the shell's own seams put back around each test,
/// and the windows a test leaves open closed.
class ShellTest : public VentanaTest {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        // A runtime folder is private to its user, or Qt will not use it.
        QFile::setPermissions(carpeta.file(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        frmLogon::reiniciar();
        Arranque::liberarCopiaUnica();
    }
    void TearDown() override
    {
        // Deleting a window deletes the top-level windows it owns too.
        QList<QPointer<QWidget>> abiertas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmZVI") || w->objectName() == QLatin1String("frmLogon"))
                abiertas.append(w);
        for (const QPointer<QWidget>& w : abiertas)
            delete w.data();
        frmLogon::reiniciar();
        Arranque::liberarCopiaUnica();
        VentanaTest::TearDown();
    }

    /// The last box shown.
    static const MsgBox::Shown& ultimo() { return MsgBox::shown().last(); }

    static QString registro(const char* valor)
    {
        return ClassRegistry()
            .QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), QString::fromLatin1(valor))
            .toString();
    }

    /// The column "v" of the first row of a query on the open database.
    static QVariant valor(const QString& sql, const QVariantList& valores = {})
    {
        Recordset rs = gdbDatos->consulta(sql, valores);
        return rs.Eof() ? QVariant() : rs.value(QStringLiteral("v"));
    }

    /// The open top-level window named `nombre`, null when none.
    static QWidget* ventana(const char* nombre)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(nombre) && w->isVisible())
                return w;
        return nullptr;
    }
};

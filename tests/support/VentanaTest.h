#pragma once

#include "LectoraPrueba.h"
#include "RegistroTemporal.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <memory>

/// Fixture of the window tests. Each test gets:
/// - a temporary installation: program folder, INI file, registry file
///   (never the user's own) and runtime folder;
/// - a copy of the template database (made once per test executable from
///   src/resources/schema.sql), open through gobjConexion;
/// - the run as after a logon: user kIdUsuario of company kIdOrdenante, its
///   bag kIdRemesaSR, language 1, threshold 30000 and the tree labels;
/// - the test reader (`lectora()`) for every window that makes one;
/// - strict scripted dialogs and windows, the clock fixed.
/// Every static seam is put back before and after (ReinicioPruebas). The
/// tear-down fails a test that left answers or window handlers unused, a
/// transaction guard open or a dialog open.
class VentanaTest : public ZviTest {
protected:
    static constexpr qint32 kIdUsuario = 2;
    static inline const QString kCodUsuario = QStringLiteral("PRUEBA");
    static inline const QString kPassword = QStringLiteral("prueba");
    static inline const QString kIdOrdenante = QStringLiteral("B01");
    static inline const QString kNombreOrdenante = QStringLiteral("TALLERES DE PRUEBA");
    static inline const QString kIdRemesaSR = QStringLiteral("1");

    void SetUp() override;
    void TearDown() override;

    /// The template database, made on first use in this executable.
    static QString plantilla();
    /// The key of the template and of every copy.
    static QString clave();

    /// The last reader a window made, null when none.
    LectoraPrueba* lectora() const { return m_lectora; }

    /// From here on windows get the real simulated reader (the plugin of the
    /// build tree, installed as model "Simulador" of the test's program
    /// folder) playing `guion`, with its images in `rutaImagenes`.
    void usarSimulador(const QByteArray& guion);
    /// Lets queued reader events and posted calls run (no waiting on time).
    void entregarPendientes();
    /// The clerk lets `ms` go by without a key or a click: the clock moves
    /// on, and a read that waited for his moment gets its turn.
    void dejarPasar(int ms);
    /// Gives `ventana`, not shown yet, what the program gives the forms it
    /// opens with Ventanas::modal: modal, as its exec makes it, marked as a
    /// form, over `principal` when given.
    static void comoElPrograma(QWidget& ventana, QWidget* principal = nullptr);

    TempFolder carpeta;
    QString rutaBD;
    QString rutaIni;
    QString rutaImagenes;

private:
    void prepararInstalacion();

    std::unique_ptr<RegistroTemporal> m_registro;
    QByteArray m_runtimeAnterior;
    bool m_habiaRuntime = false;
    QPointer<LectoraPrueba> m_lectora;
};

#pragma once

#include "Configuracion.h"
#include "EsperaLogon.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ControlInactividad;
class QTimer;

/// The first window of every run: it prepares the run (configuration,
/// database file, user list), checks a user's password, lets him choose one
/// of his companies, sets the run's user and company and opens the main
/// window. A system administrator goes to the company administration
/// instead. The same window serves the main window's change of user (a
/// fresh logon) and change of company (the company step alone).
class frmLogon : public QDialog {
public:
    /// Why the window is opened.
    enum class Modo { Inicio, CambioUsuario, CambioEmpresa };

    explicit frmLogon(QWidget* parent = nullptr);
    ~frmLogon() override;

    /// The window's load: the set-up of the run. On failure it has said why
    /// (except when the database file is missing), `gblnSalir` is True and
    /// the window stays hidden. For a change of company `strUser` is the
    /// run user's code and `principal` the main window to unload.
    void Cargar(Modo modo = Modo::Inicio, const QString& strUser = QString(), QWidget* principal = nullptr);
    /// Refills the user list (first code selected) and disables Administrar.
    void CargarUsuarios();
    /// Closes the window from the program: no question, no compaction.
    void Descargar();
    /// Whether the last load failed without a message of its own.
    bool falloSinAviso() const { return m_falloSinAviso; }

    /// The main window's change of user: asks 10674 10051; Yes unloads
    /// `principal` and opens a fresh logon. False when the user said No.
    /// A logon that cannot start reports why and ends the run.
    static bool CambioUsuario(QWidget* principal);
    /// The main window's change of company: the company step alone, modal,
    /// for the run's user `strUser`. A logon that cannot start reports why
    /// and ends the run.
    static void CambioEmpresa(QWidget* principal, const QString& strUser);

    /// The reader layer's answer to "has the chosen model its own image
    /// folder?", passed to the configuration reader (the program installs it).
    static void fijarCarpetaLectora(Tools::CarpetaImagenesLectora pregunta);
    /// The start-up offer of the users-and-companies import: the CRC text of
    /// a file and the import itself. Without it no file is offered.
    struct ImportacionUsuarios {
        std::function<QString(const QString& fichero)> Comprobar_CRC;
        std::function<void(const QString& fichero)> Importacion;
    };
    static void fijarImportacionUsuarios(ImportacionUsuarios importacion);
    /// What Importar runs (the user list is reloaded afterwards). Without it
    /// Importar is disabled.
    static void fijarImportacionUsuarios(std::function<void(frmLogon&)> accion);
    /// Puts every seam back to its default (tests).
    static void reiniciar();

    /// The run's exit: the database closed and compacted, the run ended.
    static void SalirAplicacion();

    /// Test access to the wait after failed logons.
    QTimer* tmrEsperaLogon() const { return m_tmrEspera; }
    /// The inactivity control (its timer is "TmrInactividad").
    ControlInactividad* inactividad() const { return m_inactividad; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void cierrePorInactividad();

protected:

private:
    bool blnInicializarAcceso();
    bool blnExisteBaseDatos();
    void ComprobarFicheroUsuarios();
    void fallarInicio(bool avisado);
    void SeleccionarUltimoUsuario();
    void RecargarUsuarios();
    bool ElegirUsuario(const QString& codigo);
    void EnfocarPassword();
    void PasswordRechazada();
    void SeleccionarEmpresa();
    void MostrarEmpresas();
    void MostrarSeleccionEmpresa(const QString& strUser);
    void MostrarPasoUsuario();
    void Aceptar();
    void AceptarUsuario();
    void AceptarEmpresa();
    void cmdAdministrar_Click();
    void cmdCancelar_Click();
    void cmdImportar_Click();
    void tmrEspera_Timer();
    void Esperando(bool on);
    void mostrarEspera();
    void ajustarTamano();

    qint32 mlngIdUsuario = 0;
    qint32 mlngIdUsuarioInicial = 0;
    QString mstrUltimoUsuario;
    QString mstrUltimaEmpresa;
    /// The id of the company chosen last; empty when an earlier build kept
    /// only its name.
    QString m_idUltimaEmpresa;
    /// The company to show first after a change of company (its id).
    QString m_idEmpresaRun;
    /// The code of the user whose company step is shown.
    QString m_strUser;
    bool m_cierrePrograma = false;
    bool m_falloSinAviso = false;
    EsperaLogon m_espera;

    QLabel* Picture1 = nullptr;
    QGroupBox* fraUsuario = nullptr;
    QComboBox* cboUsuario = nullptr;
    QLineEdit* txtPassword = nullptr;
    QGroupBox* fraEmpresa = nullptr;
    QLabel* lblUsuario = nullptr;
    QComboBox* cboEmpresa = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* CmdAceptarEmpresa = nullptr;
    QPushButton* cmdCancelar = nullptr;
    QPushButton* cmdImportar = nullptr;
    QPushButton* cmdAdministrar = nullptr;
    QLabel* lblEspera = nullptr;
    QTimer* m_tmrCuenta = nullptr;
    ControlInactividad* m_inactividad = nullptr;
    QTimer* m_tmrEspera = nullptr;
};

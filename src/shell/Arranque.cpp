/*
 * Starts the program: takes a lock file whose name derives from the registry file's path, opens
 * the logon window and builds the label texts. Main() tries the lock before it makes a window, so
 * a second copy ends with a message and SalidaPrograma(1). The lock is kept in a file-level
 * pointer and stays held until liberarCopiaUnica() or the end of the process. Qt's own texts are
 * loaded by a separate call, which Main() does not make.
 */
#include "Arranque.h"

#include "ClassRegistry.h"
#include "CodePage.h"
#include "Failure.h"
#include "MsgBox.h"
#include "SalidaPrograma.h"
#include "VariablesGlobales.h"
#include "frmLogon.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QLockFile> s_bloqueo;

/// Qt's Spanish texts as installed. Qt 6 asks for the file dialog's kinds of
/// entry ("Folder", "Drive", "File") under a context of their own, while the
/// Spanish file still holds them under the file dialog's.
class TraductorQt : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString texto = QTranslator::translate(context, sourceText, disambiguation, n);
        // An empty text means that nothing was found. The second lookup calls the base class
        // directly, so it cannot come back into this override.
        if (texto.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            texto = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return texto;
    }
};

} // namespace

namespace Arranque {

QString rutaBloqueo()
{
    QString carpeta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (carpeta.isEmpty())
        carpeta = QDir::tempPath();
    // One running copy per installation: the installation is its registry
    // file, whatever way its path is written.
    QFileInfo registro(ClassRegistry::rutaAlmacen());
    // canonicalFilePath() is empty for a file that does not exist; without the absolute path,
    // every installation lacking its registry would share one lock name.
    const QString instalacion = registro.exists() ? registro.canonicalFilePath() : registro.absoluteFilePath();
    // Sixteen hex digits, the first 8 bytes of the hash, keep the name short and free of path
    // separators.
    const QByteArray huella = QCryptographicHash::hash(instalacion.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(carpeta).filePath(QStringLiteral("talvenor-") + QString::fromLatin1(huella) + QStringLiteral(".lock"));
}

bool blnCopiaUnica()
{
    // A second QLockFile on the same path would be refused even within this process, so a repeated
    // call answers from the pointer.
    if (s_bloqueo)
        return true;
    auto bloqueo = std::make_unique<QLockFile>(rutaBloqueo());
    // A lock is stale only when its process is gone, never by its age.
    bloqueo->setStaleLockTime(0);
    if (!bloqueo->tryLock(0))
        return false;
    // Stored only once locked: a non-null pointer means that the lock is held.
    s_bloqueo = std::move(bloqueo);
    return true;
}

void liberarCopiaUnica()
{
    s_bloqueo.reset();
}

bool cargarTraduccionesQt()
{
    static QTranslator* traductor = nullptr;
    if (traductor)
        return true;
    // The application object becomes the parent, so it must exist before this call.
    auto* t = new TraductorQt(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // Set only after a successful load, so a failed call can be tried again.
    traductor = t;
    return true;
}

void ConstruirEtiquetas()
{
    const QString euro = QStringLiteral("€");
    // The amount is read at the time of the call; later changes do not reach the labels. With
    // "3000" the first one reads "ZELVARONE <= 3000 €", without the sign where the code page lacks
    // it.
    QString cola = gstrImporteTruncable + QLatin1Char(' ');
    if (CodePage::cabeEnWindows1252(euro))
        cola += euro;
    gstrZelvMenor = QStringLiteral("ZELVARONE <= ") + cola;
    gstrZelvMayor = QStringLiteral("ZELVARONE > ") + cola;
    gstrOtrasEntMenor = QStringLiteral("OTRAS ENTIDADES <= ") + cola;
    gstrOtrasEntMayor = QStringLiteral("OTRAS ENTIDADES > ") + cola;
    gstrAltaDocumentos = QStringLiteral("ALTA DOCUMENTOS");
    gstrHistorico = QStringLiteral("HISTORICO");
}

} // namespace Arranque

namespace Globals {

void Main()
{
    if (!Arranque::blnCopiaUnica()) {
        MsgBox::Show(QStringLiteral("La aplicación ya está abierta"), vb::vbInformation, MsgBox::tituloAplicacion());
        throw SalidaPrograma(1);
    }
    try {
        auto* logon = new frmLogon;
        logon->setAttribute(Qt::WA_DeleteOnClose);
        logon->Cargar();
        // Cargar() may already have ended the start through gblnSalir: the window is then never
        // shown, and is unloaded once the labels are built.
        if (!gblnSalir)
            logon->show();
        Arranque::ConstruirEtiquetas();
        if (gblnSalir)
            logon->Descargar();
    } catch (const Failure& f) {
        MsgBox::Show(QStringLiteral("Error: ") + QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                     vb::vbExclamation, MsgBox::tituloAplicacion());
        throw SalidaPrograma(1);
    }
}

} // namespace Globals

#pragma once

#include "ImagenesTalon.h"

#include <QImage>
#include <QString>
#include <QStringList>

/// The images of one document as the main window shows them: the stored
/// front and back, decoded from the image row held in memory, and the
/// auxiliary front picture that a capture window may have left in the image
/// folder, which is shown instead of the stored front.
///
/// No path is ever built from the stored image name: the folder is listed
/// and its entries are compared with the expected names in code.
class ImagenesDocumento {
public:
    /// Reads the document's image row (the data layer's failures pass on).
    explicit ImagenesDocumento(double dblIdTalon);
    /// Over a row already read.
    ImagenesDocumento(double dblIdTalon, ImagenesTalon fila);

    /// True when the document has an image row.
    bool blnExisteFila() const { return m_fila.existe; }
    /// True when the row can be shown: a name and both sizes above 0.
    bool blnUsable() const { return m_fila.tieneImagenes(); }
    /// True when the document has a usable image row.
    static bool blnTieneImagen(double dblIdTalon);

    const ImagenesTalon& fila() const { return m_fila; }
    QString strNombreImg() const;
    QString strExtension() const { return strExtensionDe(strNombreImg()); }
    QString strNombreBase() const { return strNombreBaseDe(strNombreImg()); }
    QString strIdTexto() const;

    /// The stored front, decoded from its first SizeImgANV bytes; a null
    /// image when they are missing, short or not a picture.
    QImage anverso() const { return imagenDe(m_fila.ImgTalonANV, m_fila.SizeImgANV); }
    /// The stored back, likewise from its first SizeImgREV bytes.
    QImage reverso() const { return imagenDe(m_fila.ImgTalonREV, m_fila.SizeImgREV); }

    /// Where the auxiliary front picture was looked for and what was found.
    struct Auxiliar {
        /// True when it is shown instead of the stored front.
        bool blnMostrar = false;
        /// The extension the look-up settled on (the stored one when none).
        QString strExtension;
        /// The file to load; "" when the name chosen is not in the folder,
        /// which makes the load fail.
        QString strRuta;
    };
    /// Looks for the auxiliary front picture among the entries of `carpeta`.
    /// Without `blnNombreDeFallo` the picture a failed read leaves under the
    /// document's id ("<id>.jpg") is neither looked for nor taken: only the
    /// reader's names count (the enlarged view).
    Auxiliar auxiliar(const QString& carpeta, bool blnNombreDeFallo = true) const;

    /// The stored extension: from the first "." to the end; ".TIF" without ".".
    static QString strExtensionDe(const QString& nombreImg);
    /// The name without its last 4 characters when it holds a "."; whole otherwise.
    static QString strNombreBaseDe(const QString& nombreImg);
    /// The first `tamano` bytes of a stored image; empty when the field is
    /// shorter or the size is not above 0.
    static QByteArray bytesImagen(const QByteArray& datos, const QVariant& tamano);
    /// Those bytes decoded; null when they are no picture.
    static QImage imagenDe(const QByteArray& datos, const QVariant& tamano);
    /// True when a stored image name may be compared with folder entries:
    /// one plain name, no separators, no "..", no NUL.
    static bool blnNombreAceptable(const QString& nombreImg);
    /// What a window that shows images says when its image folder is missing
    /// (`sinClave`: the INI names none) and it goes on without images.
    static QString strAvisoCarpetaImagenes(bool sinClave);

    // The reader's scan files in the image folder. ---------------------------------
    //
    // A good read leaves "ANV<clave><ext>" and "REV<clave><ext>" (and, for a
    // model with an auxiliary picture, "ANV<clave>.JPG" as well), where
    // <clave> is the 4-digit entity followed by the 7-digit number; a failed
    // read leaves "ERRANV<n>.TIF", "ERRREV<n>.TIF" and "ERRANV<n>.JPG". Names
    // are compared with the folder's entries without regard to case, never
    // through a wildcard, and only such names are ever deleted.

    /// True when `clave` is a 4-digit entity followed by a 7-digit number.
    static bool blnClaveEscaneo(const QString& clave);
    /// Deletes the scans of the read `clave`: the front and back with the
    /// back's extension, and a front in a second format. Nothing when there
    /// is no back scan or `clave` is not a scan key. The files deleted.
    static QStringList BorrarEscaneosLectura(const QString& carpeta, const QString& clave);
    /// Deletes the scans of failed read `n` (above 0). The files deleted.
    static QStringList BorrarEscaneosError(const QString& carpeta, int n);
    /// Display copies of stored images are never written (they are shown
    /// from memory), so there is nothing to delete; kept for the callers.
    static void BorrarCopiasPantalla(double dblIdTalon) { Q_UNUSED(dblIdTalon); }
    /// The entries of `carpeta` that begin with `prefijo` followed by ".",
    /// without regard to case, sorted by name.
    static QStringList EntradasEscaneo(const QString& carpeta, const QString& prefijo);

    /// The scan files of one read as found in the folder ("" when missing).
    struct Escaneos {
        QString anverso;   ///< the front scan
        QString reverso;   ///< the back scan
        QString auxiliar;  ///< the auxiliary front picture (another format)
        QString extension; ///< the back scan's extension
        bool completos() const { return !anverso.isEmpty() && !reverso.isEmpty(); }
    };
    /// The scans of the good read `clave` (entity and number): the back
    /// first, its extension for the front, and a front in another format.
    static Escaneos EscaneosLectura(const QString& carpeta, const QString& clave);
    /// The scans of failed read `n`.
    static Escaneos EscaneosError(const QString& carpeta, int n);
    /// The bytes of a scan file, read in 16384-byte chunks; failure 53 when
    /// it is missing, 57 when it cannot be read whole.
    static QByteArray LeerEscaneo(const QString& ruta);

    /**
     * Stores the scans of the document in the boxes (`entidad`, `numDoc`)
     * as the image row of `dblCodTalon`, replacing any: the read's own
     * files, or those of failed read `idErr` when the read left none. The
     * auxiliary picture is never stored. Raises when the scans are missing
     * or unreadable or the row cannot be written (the caller's transaction
     * then rolls back). The scans used.
     */
    static Escaneos GrabarImagen(double dblCodTalon, const QString& carpeta, const QString& entidad,
                                 const QString& numDoc, int idErr);
    /**
     * The scan upkeep once the store is committed: the stored scans are
     * deleted and the auxiliary picture takes its saved name, "ANV" & entity
     * & number & id & its extension.
     */
    static void TrasGrabarImagen(double dblCodTalon, const QString& carpeta, const QString& entidad,
                                 const QString& numDoc, const Escaneos& usados);

    /**
     * The bulk capture's store of one row's scans as the image row of
     * `dblCodTalon`, replacing any: failed read `idErr` (above 0) stores
     * "ERRANV<n>.TIF" and "ERRREV<n>.TIF" under the name id & ".TIF"; a good
     * read the scans of `entidad` & `numDoc` under entity & number & the
     * back's extension. A side of 0 bytes stores nothing. Raises when the
     * back is missing, a scan cannot be read or the row is not written.
     */
    static Escaneos GrabarImagenCaptura(double dblCodTalon, const QString& carpeta, const QString& entidad,
                                        const QString& numDoc, int idErr);
    /**
     * After the commit: the stored scans are deleted; a failed read's
     * auxiliary picture becomes id & ".jpg" (replacing a file of that name),
     * a good read's takes the id before its extension.
     */
    static void TrasGrabarImagenCaptura(double dblCodTalon, const QString& carpeta, const QString& entidad,
                                        const QString& numDoc, int idErr, const Escaneos& usados);

    /**
     * Deletes every auxiliary picture of a document from `carpeta`: the
     * id & ".jpg" of a failed read and "ANV" & `nombreBase` & id & any
     * extension, names compared exactly, letter case aside. The files deleted.
     */
    static QStringList BorrarAuxiliares(const QString& carpeta, double dblIdTalon, const QString& nombreBase);
    /**
     * Deletes document `dblIdTalon` with its image row, reference and log
     * lines (CTalonesCtrl::DeleteTalon) and then every auxiliary picture of
     * it in `carpeta` ("" for none). With `dblIdRemesa` above 0, only while
     * the document is still in that remittance: false, with nothing deleted,
     * when another workstation moved or deleted it. Raises as the delete does.
     */
    static bool BorrarTalon(double dblIdTalon, const QString& carpeta, double dblIdRemesa = 0);

private:
    static void GuardarEscaneos(double dblCodTalon, const QString& carpeta, const Escaneos& e, const QString& nombre,
                                bool nombreDeFallo);

    double m_id = 0;
    ImagenesTalon m_fila;
};

-- Tables of the Talvenor database.
-- Amounts are whole cents (INTEGER). Dates are ISO text 'YYYY-MM-DD'.
-- Booleans are -1 (true) and 0 (false). Text keys and codes compare without
-- regard to case (COLLATE NOCASE); lists ordered by a name use the Spanish
-- collation "ES" that every connection registers (ORDER BY Nombre COLLATE ES).
-- References between tables are kept by the program's own delete order.

CREATE TABLE Talones (
    IdTalon          INTEGER PRIMARY KEY,
    IdRemesa         INTEGER NOT NULL,
    IdCuentaCliente  INTEGER,
    CodDoc           TEXT COLLATE NOCASE,
    CCDoc            TEXT COLLATE NOCASE,
    FecVto           TEXT,
    IndCobroTimbre   TEXT COLLATE NOCASE,
    Importe          INTEGER,
    RefTal           TEXT COLLATE NOCASE,
    NumDoc           TEXT COLLATE NOCASE,
    ChkDoc           TEXT COLLATE NOCASE,
    Estado           INTEGER NOT NULL
);
CREATE INDEX Talones_IdRemesa ON Talones (IdRemesa);
CREATE INDEX Talones_IdCuentaCliente ON Talones (IdCuentaCliente);
CREATE INDEX Talones_NumDoc ON Talones (NumDoc);

CREATE TABLE Multireferencia (
    IdTalon   INTEGER NOT NULL,
    Posicion  INTEGER NOT NULL,
    NumFact   TEXT COLLATE NOCASE,
    Concepto  TEXT COLLATE NOCASE,
    Importe   INTEGER,
    PRIMARY KEY (IdTalon, Posicion)
);

CREATE TABLE Imagenes_Talones (
    IdTalon      INTEGER PRIMARY KEY,
    ImgTalonANV  BLOB,
    SizeImgANV   INTEGER,
    ImgTalonREV  BLOB,
    SizeImgREV   INTEGER,
    NombreImg    TEXT COLLATE NOCASE
);

CREATE TABLE Remesas (
    IdRemesa      INTEGER PRIMARY KEY,
    IdOrdenante   TEXT NOT NULL COLLATE NOCASE,
    Descripcion   TEXT COLLATE NOCASE,
    FAlta         TEXT,
    FEmision      TEXT,
    IdTipo        TEXT COLLATE NOCASE,
    Referencia12  TEXT COLLATE NOCASE,
    Referencia16  TEXT COLLATE NOCASE,
    Importe       INTEGER
);
CREATE INDEX Remesas_IdOrdenante ON Remesas (IdOrdenante, IdTipo);

CREATE TABLE Historicos (
    IdHistorico      INTEGER PRIMARY KEY,
    FechaGeneracion  TEXT,
    Descripcion      TEXT COLLATE NOCASE
);

CREATE TABLE Remesas_Historico (
    IdRemesa     INTEGER NOT NULL,
    IdHistorico  INTEGER NOT NULL,
    PRIMARY KEY (IdRemesa, IdHistorico)
);
CREATE INDEX Remesas_Historico_IdHistorico ON Remesas_Historico (IdHistorico);

CREATE TABLE LogImportaciones (
    FechaImportacion  TEXT NOT NULL,
    Orden             INTEGER NOT NULL,
    Posicion          INTEGER NOT NULL,
    IdRemesa          INTEGER,
    IdTalon           INTEGER,
    Descripcion       TEXT COLLATE NOCASE,
    PRIMARY KEY (FechaImportacion, Orden, Posicion)
);
CREATE INDEX LogImportaciones_IdTalon ON LogImportaciones (IdTalon);

CREATE TABLE Clientes (
    IdCliente   TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Nombre      TEXT COLLATE NOCASE,
    Referencia  TEXT COLLATE NOCASE,
    Telefono    TEXT COLLATE NOCASE,
    Movil       TEXT COLLATE NOCASE,
    Email       TEXT COLLATE NOCASE
);

CREATE TABLE Cuentas_Cliente (
    IdCuentaCliente  INTEGER PRIMARY KEY,
    Cuenta           TEXT COLLATE NOCASE,
    IdCliente        TEXT COLLATE NOCASE,
    IBAN             TEXT COLLATE NOCASE
);
CREATE INDEX Cuentas_Cliente_Cuenta ON Cuentas_Cliente (Cuenta);
CREATE INDEX Cuentas_Cliente_IdCliente ON Cuentas_Cliente (IdCliente);

CREATE TABLE Ordenantes (
    Idordenante             TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Nombre                  TEXT COLLATE NOCASE,
    Plaza                   TEXT COLLATE NOCASE,
    Localidad               TEXT COLLATE NOCASE,
    Numero                  TEXT COLLATE NOCASE,
    NombreRepresentante     TEXT COLLATE NOCASE,
    DomicilioRepresentante  TEXT COLLATE NOCASE,
    Importada               INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE cuentas_ordenantes (
    IdCuenta     TEXT NOT NULL COLLATE NOCASE,
    IdOrdenante  TEXT NOT NULL COLLATE NOCASE,
    AliasCuenta  TEXT COLLATE NOCASE,
    DescCuenta   TEXT COLLATE NOCASE,
    IBAN         TEXT COLLATE NOCASE,
    PRIMARY KEY (IdOrdenante, IdCuenta)
);

CREATE TABLE Cuentas_ordenantes_Usuarios (
    IdUsuario    INTEGER NOT NULL,
    Idordenante  TEXT NOT NULL COLLATE NOCASE,
    IdCuenta     TEXT NOT NULL COLLATE NOCASE,
    PRIMARY KEY (IdUsuario, Idordenante, IdCuenta)
);

CREATE TABLE Ordenantes_Usuarios (
    Idordenante  TEXT NOT NULL COLLATE NOCASE,
    IdUsuario    INTEGER NOT NULL,
    PRIMARY KEY (Idordenante, IdUsuario)
);

CREATE TABLE Usuarios (
    IdUsuario   INTEGER PRIMARY KEY AUTOINCREMENT,
    CodUsuario  TEXT NOT NULL UNIQUE COLLATE NOCASE,
    Pasword     TEXT,
    Nombre      TEXT COLLATE NOCASE,
    Permisos    TEXT COLLATE NOCASE,
    Activo      INTEGER
);

CREATE TABLE Bancos (
    Codigo  TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Nombre  TEXT COLLATE NOCASE
);

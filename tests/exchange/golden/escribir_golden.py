#!/usr/bin/env python3
"""The expected send files of the exchange tests, field by field from the
record tables of the send-file format. Run it from this folder; the tests
compare the export with these files byte for byte. The data behind each file
is the one EnvioFixture.h stores for the case of the same name."""

HOY = "160326"  # the clock of the tests: 16/03/2026


def enc(s):
    out = bytearray()
    for ch in s:
        try:
            b = ch.encode("cp1252")
        except UnicodeEncodeError:
            b = b"?"
        if b[0] < 0x20 or b[0] in (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D):
            b = b" "
        out += b
    return bytes(out)


def text(s, w):
    b = enc(s)
    assert len(b) <= w, (s, w)
    return b + b" " * (w - len(b))


def right(s, w):
    b = enc(s)
    assert len(b) <= w
    return b" " * (w - len(b)) + b


def zero(s, w):
    b = enc(str(s))
    assert len(b) <= w
    return b"0" * (w - len(b)) + b


def amount(cents, w):
    return zero(str(abs(cents)) if cents else "", w)


def blanks(w):
    return b" " * w


def rec(*parts):
    b = b"".join(parts)
    assert len(b) == 150, len(b)
    return b + b"\r\n"


def r10(emp, tipo, femision, iban, ent, ofi, num, dc, ref12, ref16, letra="S"):
    return rec(b"10", b"56", text(emp, 10), blanks(12), text(tipo, 3), HOY.encode(), femision.encode(),
               text(iban, 4), text(ent, 4), text(ofi, 4), text(num, 10), text(dc, 2), text(ref12, 12),
               text(ref16, 16), letra.encode(), blanks(56))


def r20(emp, cli, numdoc, chk, iban, ent, ofi, num, dc, tipodoc, chktipo, cents, fecvto, timbre, refcli):
    return rec(b"20", b"56", text(emp, 10), text(cli, 12), zero(numdoc, 7), text(chk, 1), text(iban, 4),
               text(ent, 4), text(ofi, 4), text(num, 10), text(dc, 2), text(tipodoc, 4), text(chktipo, 1),
               amount(cents, 13), (fecvto.encode() if fecvto else blanks(6)), text(timbre or " ", 1),
               text(refcli, 12), blanks(55))


def r25(emp, cli, nombre, tel, movil, email):
    return rec(b"25", b"56", text(emp, 10), text(cli, 12), text(nombre, 35), right(tel, 9), right(movil, 9),
               text(email, 62), blanks(9))


def r30(emp, cli, numfact, concepto, cents):
    return rec(b"30", b"56", text(emp, 10), text(cli, 12), text(numfact, 12), text(concepto, 50),
               b"-" if cents < 0 else b"+", amount(cents, 13), blanks(48))


def r35(emp, cli, numdoc, chk, ent, ofi, num, tipodoc, size):
    return rec(b"35", b"56", text(emp, 10), text(cli, 12), zero(numdoc, 7), text(chk, 1), text(ent, 4),
               text(ofi, 4), text(num, 10), text(tipodoc, 4), zero(numdoc, 7), blanks(10), zero(size, 9),
               blanks(68))


def r36s(emp, cli, numdoc, chk, ent, data):
    out = b""
    prefix = b"36" + b"56" + text(emp, 10) + text(cli, 12) + text(numdoc + chk, 8) + text(ent, 4)
    for seq, i in enumerate(range(0, len(data), 54), start=1):
        hexa = data[i:i + 54].hex().upper().encode()
        out += rec(prefix, zero(seq, 4), hexa, blanks(108 - len(hexa)))
    return out


def r40(emp, cents, ndocs, nregs):
    return rec(b"40", b"56", text(emp, 22), zero(str(cents) if cents else "", 15), zero(ndocs, 10),
               zero(nregs, 10), blanks(89))


def imagen(n):
    return bytes((i * 7 + 3) % 256 for i in range(n))


E = "B01"
CTA = ("ES12", "2095", "0001", "1234567890", "99")

remesa_completa = (
    r10(E, "ZVT", HOY, *CTA, "REF12", "Remesa ñ")
    + r20(E, "12345678Z", "123", "4", "ES45", "0049", "1500", "1234567890", "05", "0100", "5", 1250, "100326", "S",
          "CLIREF")
    + r25(E, "12345678Z", "Ñúñez & Cía", "91234567", "", "")
    + r30(E, "12345678Z", "F1", "Concepto uno", -2510)
    + r30(E, "12345678Z", "FACTURA00012", "C" * 50, 0)
    + r20(E, "GENERICO", "7654321", "0", "", "0049", "1500", "", "05", "0200", "1", 0, "", "", "")
    + r20(E, "CLI2", "55", "3", "ES07", "2100", "0002", "0000000001", "11", "0100", "5", 123456789, "010326", "N",
          "Ref–?? X")
    + r25(E, "CLI2", "", "", "600123456", "zoë@example.com")
    + r40(E, 1250 + 123456789, 3, 9)
)

cabecera_sola = r10(E, "OEN", HOY, *CTA, "", "") + r40(E, 0, 0, 2)

varias_remesas = (
    r10(E, "ZVN", HOY, *CTA, "", "")
    + r20(E, "GENERICO", "1", "1", "", "0049", "1500", "", "05", "0200", "1", 4000000, "", "", "")
    + r40(E, 4000000, 1, 3)
    + r10(E, "ZVN", "180326", *CTA, "", "")
    + r20(E, "GENERICO", "2", "2", "", "0049", "1500", "", "05", "0200", "1", 3500000, "200326", "", "")
    + r40(E, 3500000, 1, 3)
)

imagenes = r10(E, "ZVT", HOY, *CTA, "", "")
for numdoc, n in (("401", 54), ("402", 55), ("403", 16385), ("404", None), ("405", 0)):
    imagenes += r20(E, "GENERICO", numdoc, "1", "", "0049", "1500", "", "05", "0200", "1", 100, "", "", "")
    if n is not None:
        imagenes += r35(E, "GENERICO", numdoc, "1", "0049", "1500", "", "0200", n)
        imagenes += r36s(E, "GENERICO", numdoc, "1", "0049", imagen(n))
registros = imagenes.count(b"\r\n") + 1
imagenes += r40(E, 500, 5, registros)

M = "ABCDEFGHIJ"
maximos = (
    r10(M, "OET", "311226", "ES98", "3001", "0002", "9876543210", "33", "R" * 12, "S" * 16)
    + r20(M, "ABCDEFGHIJKL", "9999999", "9", "ES76", "0182", "4321", "1111111111", "22", "0300", "7",
          999999999999, "311226", "X", "T" * 12)
    + r25(M, "ABCDEFGHIJKL", "N" * 35, "123456789", "987654321", "e" * 50 + "@example.com")
    + r30(M, "ABCDEFGHIJKL", "F" * 12, "K" * 50, -999999999999)
    + r40(M, 999999999999, 1, 5)
)

for nombre, datos in (("remesa_completa", remesa_completa), ("cabecera_sola", cabecera_sola),
                      ("varias_remesas", varias_remesas), ("imagenes", imagenes), ("maximos", maximos)):
    with open(nombre + ".csb", "wb") as f:
        f.write(datos)

#!/usr/bin/env python3
"""Groups the sources of one library or test executable into units compiled
together.

Most of a file's compile is spent on what every file repeats (the
precompiled header, Qt's and the test framework's templates), so a few files
compiled as one cost little more than one. Files compiled together share one
scope, though: a name one file declares outside any function could clash with,
shadow or be picked instead of what another file means by the same word. Two
files go together only when neither uses a word the other declares there (in
a named namespace, where only that namespace's own code finds it unqualified,
only when both declare it) and both bring in the same namespaces whole; a
file that defines an operator or a printer there goes alone.

  unidades.py <most files per unit> <file>...

prints "<file>|<unit>" for every file that shares its unit with another.
"""
import re
import sys

_TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|\S")
_PALABRA = re.compile(r"[A-Za-z_]\w*")
_RESERVADAS = {
    "alignas", "auto", "bool", "char", "const", "constexpr", "consteval", "constinit",
    "decltype", "double", "explicit", "extern", "final", "float", "friend", "inline",
    "int", "long", "mutable", "noexcept", "override", "short", "signed", "static",
    "static_assert", "std", "template", "thread_local", "typename", "unsigned",
    "virtual", "void", "volatile", "return", "sizeof", "true", "false", "nullptr",
    "this", "new", "delete", "default", "public", "private", "protected",
}


_RUIDO = re.compile(
    r'(?P<crudo>(?:u8|u|U|L)?R"(?P<fin>[^(\s]{0,16})\((?:.|\n)*?\)(?P=fin)")'
    r"|(?P<numero>\b\d[\w'.]*)"
    r"|(?P<linea>//[^\n]*)"
    r"|(?P<bloque>/\*(?:.|\n)*?\*/)"
    r'|(?P<cadena>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")'
    r"|(?P<caracter>'(?:\\.|[^'\\\n])+')"
    r"|(?P<directiva>^[ \t]*#(?:\\\n|[^\n])*)",
    re.M)


def _sin_ruido(m):
    if m.group("numero"):
        return m.group("numero")
    if m.group("directiva"):
        d = re.match(r"[ \t]*#\s*define\s+([A-Za-z_]\w*)", m.group("directiva"))
        return " #define " + d.group(1) + " ;" if d else ""
    if m.group("linea") or m.group("bloque"):
        return " "
    return '""'


def limpiar(texto):
    """The source without comments, literals or preprocessor lines, except the
    names a #define declares (kept as "#define NAME")."""
    return _RUIDO.sub(_sin_ruido, texto)


def declaradas(texto):
    """Names a file declares outside functions and classes (in no namespace or
    an anonymous one; in a named one), the namespaces it brings in whole, and
    whether it defines what it cannot keep to itself."""
    nombres = set()
    en_espacio = set()
    usados = set()
    aparte = False
    fichas = _TOKEN.findall(texto)
    pila = []          # kind of each open brace: namespace, anonymous, enum, other
    frase = []         # tokens of the statement under way at namespace scope
    parentesis = 0
    enumeradores = None

    def anota(nombre):
        (en_espacio if "namespace" in pila else nombres).add(nombre)

    def nombre_de(frase):
        if not frase:
            return
        if frase[0] == "#define":
            anota(frase[1])
            return
        if frase[0] == "using":
            if len(frase) > 1 and frase[1] == "namespace":
                usados.add("".join(frase[2:]))
                return
            palabras = [t for t in frase if _PALABRA.fullmatch(t)]
            if "=" in frase:
                anota(frase[1])
            elif palabras:
                anota(palabras[-1])
            return
        if "operator" in frase or "PrintTo" in frase:
            return "aparte"
        for clave in ("class", "struct", "union", "enum"):
            if clave in frase and "(" not in frase[:frase.index(clave)]:
                resto = [t for t in frase[frase.index(clave) + 1:]
                         if _PALABRA.fullmatch(t) and t not in ("class", "struct", "final")]
                if resto:
                    anota(resto[0])
                return
        # A variable or function: the last word before its first parenthesis,
        # initializer or end, outside template brackets.
        angulos = 0
        ultima = None
        calificada = False
        previa = ""
        for t in frase:
            if t == "<":
                angulos += 1
            elif t == ">" and angulos:
                angulos -= 1
            elif angulos == 0 and t in ("(", "=", "{", "[", ";", ":"):
                break
            elif _PALABRA.fullmatch(t) and t not in _RESERVADAS:
                ultima = t
                calificada = previa == "::"
            if t != "~":
                previa = t
        # A class's member defined outside it (Clase::funcion) declares no
        # new name.
        if ultima is None or calificada:
            return
        siguiente = frase[frase.index(ultima) + 1] if frase.index(ultima) + 1 < len(frase) else ""
        # A macro at namespace scope (TEST_F(...), Q_DECLARE_METATYPE(...)).
        if siguiente == "(" and re.fullmatch(r"[A-Z][A-Z0-9_]*", ultima):
            return
        anota(ultima)

    for t in fichas:
        en_nombres = all(k in ("namespace", "anonimo") for k in pila)
        if enumeradores is not None and pila and pila[-1] == "enum":
            if t == "}":
                pila.pop()
                enumeradores = None
                continue
            if t == ",":
                enumeradores = True
            elif enumeradores and _PALABRA.fullmatch(t):
                anota(t)
                enumeradores = False
            continue
        if en_nombres:
            if t == "(":
                parentesis += 1
            elif t == ")":
                parentesis -= 1
            if t == "{" and parentesis == 0:
                if frase and frase[0] in ("namespace", "inline") and "namespace" in frase:
                    pila.append("namespace" if frase[-1] != "namespace" else "anonimo")
                elif frase and "enum" in frase and "class" not in frase and "struct" not in frase:
                    nombre_de(frase)
                    pila.append("enum")
                    enumeradores = True
                else:
                    if nombre_de(frase) == "aparte":
                        aparte = True
                    pila.append("otra")
                frase = []
                continue
            if t == "}" and parentesis == 0:
                if pila:
                    pila.pop()
                frase = []
                continue
            if t == ";" and parentesis == 0:
                if nombre_de(frase) == "aparte":
                    aparte = True
                frase = []
                continue
            frase.append(t)
        else:
            if t == "{":
                pila.append("otra")
            elif t == "}":
                pila.pop()
                if all(k in ("namespace", "anonimo") for k in pila):
                    frase = []
    return nombres, en_espacio, frozenset(usados), aparte


def main():
    maximo = int(sys.argv[1])
    ficheros = sorted(sys.argv[2:])
    info = {}
    for f in ficheros:
        with open(f, encoding="utf-8", errors="replace") as fh:
            texto = limpiar(fh.read())
        nombres, en_espacio, usados, aparte = declaradas(texto)
        info[f] = (nombres, set(_PALABRA.findall(texto)), en_espacio, usados, aparte)
    unidades = []
    for f in ficheros:
        nombres, palabras, en_espacio, usados, aparte = info[f]
        if aparte:
            continue
        for u in unidades:
            if len(u) >= maximo:
                continue
            if all(not (nombres & info[o][1]) and not (info[o][0] & palabras) and not (en_espacio & info[o][2])
                   and usados == info[o][3] for o in u):
                u.append(f)
                break
        else:
            unidades.append([f])
    for i, u in enumerate(unidades):
        if len(u) > 1:
            for f in u:
                print(f"{f}|{i}")


if __name__ == "__main__":
    main()

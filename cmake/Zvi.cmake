# Shared build rules: every subsystem folder is one static library built from
# the sources it holds, so adding a class means adding its files, nothing more.

function(zvi_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual)
  if(ZVI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Nearly every file reads the same Qt headers (and every test GoogleTest's);
# with ZVI_PCH they are compiled once for each kind of target (libraries
# without windows, libraries with windows, tests) and every target of that
# kind reuses them. Off by default: a compile cache cannot keep files built
# with a precompiled header.
option(ZVI_PCH "Precompile the Qt headers of every library and test" OFF)
set(ZVI_BIBLIOTECAS_VENTANAS widgets logic shell entry bulk exchange masterdata reports)
set(ZVI_PCH_NUCLEO <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QMap> <QObject> <QString> <QStringList> <QVariant> <optional> <vector>)
set(ZVI_PCH_VENTANAS ${ZVI_PCH_NUCLEO} <QApplication> <QCheckBox> <QComboBox> <QDialog>
  <QKeyEvent> <QLabel> <QLayout> <QLineEdit> <QPushButton> <QTimer> <QWidget>)
set(ZVI_PCH_PRUEBAS ${ZVI_PCH_VENTANAS} <QSignalSpy> <QTemporaryDir> <QTest> <gtest/gtest.h>)
# What each kind's header is compiled against: only what every target of the
# kind has too, so that none of them differs from it in a definition.
set(ZVI_PCH_NUCLEO_LIBS Qt6::Core)
set(ZVI_PCH_VENTANAS_LIBS Qt6::Widgets Qt6::PrintSupport)
set(ZVI_PCH_PRUEBAS_LIBS zvi_testsupport)
# A test's own code is a thin layer over the libraries it drives: optimizing
# it costs compile time (most of all with the sanitizers' checks in it) and
# gains nothing when it runs.
function(zvi_optimizar_prueba target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()
# zvi_pch(<target> <header list variable>)
function(zvi_pch target cabeceras)
  if(NOT ZVI_PCH)
    return()
  endif()
  string(TOLOWER "zvi_pch_${cabeceras}" dueno)
  string(REPLACE "zvi_pch_zvi_pch_" "zvi_pch_" dueno "${dueno}")
  if(NOT TARGET ${dueno})
    set(vacio ${PROJECT_BINARY_DIR}/${dueno}.cpp)
    file(CONFIGURE OUTPUT ${vacio} CONTENT "// Compiles the shared precompiled header.\n")
    add_library(${dueno} OBJECT ${vacio})
    target_link_libraries(${dueno} PRIVATE ${${cabeceras}_LIBS})
    zvi_warnings(${dueno})
    if(cabeceras STREQUAL "ZVI_PCH_PRUEBAS")
      zvi_optimizar_prueba(${dueno})
    endif()
    target_precompile_headers(${dueno} PRIVATE ${${cabeceras}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${dueno})
endfunction()

# zvi_subsystem(<name> [DEPS lib...] [CARPETAS subfolder...]): CARPETAS are
# folders of the library's own that keep one part of it apart; their files
# build into the same library and their headers are found by name as the
# top folder's are.
function(zvi_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;CARPETAS" ${ARGN})
  set(carpetas ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(carpeta ${ARG_CARPETAS})
    list(APPEND carpetas ${CMAKE_CURRENT_SOURCE_DIR}/${carpeta})
  endforeach()
  set(patrones)
  foreach(carpeta ${carpetas})
    list(APPEND patrones ${carpeta}/*.cpp ${carpeta}/*.h ${carpeta}/*.qrc)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patrones})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${carpetas})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zvi_warnings(${name})
  if(name IN_LIST ZVI_BIBLIOTECAS_VENTANAS)
    zvi_pch(${name} ZVI_PCH_VENTANAS)
  else()
    zvi_pch(${name} ZVI_PCH_NUCLEO)
  endif()
  zvi_unidades(${name} ${srcs})
endfunction()

# Most of a file's compile is what every file of its library or test
# executable repeats (the precompiled header, Qt's and the test framework's
# templates): with ZVI_UNIDADES above 1, up to that many files of one target
# compile as one unit, only those that cannot change what another's names
# mean (cmake/unidades.py chooses them). Off by default: each file alone is
# what a plain build compiles.
set(ZVI_UNIDADES 0 CACHE STRING "Most files of one target compiled together as one unit (0: each alone)")
if(ZVI_UNIDADES GREATER 1)
  # The system's own first: a version manager's stand-in costs a second a run.
  find_program(ZVI_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)
endif()
function(zvi_unidades exe)
  if(NOT ZVI_UNIDADES GREATER 1)
    return()
  endif()
  set(cpps ${ARGN})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  execute_process(COMMAND ${ZVI_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/unidades.py ${ZVI_UNIDADES} ${cpps}
    OUTPUT_VARIABLE lineas COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lineas "${lineas}")
  foreach(linea ${lineas})
    string(REPLACE "|" ";" par "${linea}")
    list(GET par 0 fuente)
    list(GET par 1 unidad)
    set_source_files_properties(${fuente} PROPERTIES UNITY_GROUP ${exe}_${unidad})
  endforeach()
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A fixture of one file's own, derived from in that file, reads to GCC as
  # a header's type once the file is included in a unit.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  endif()
  # Chosen again by every configure (./dev configures before each build) and
  # whenever a file comes or goes; run cmake after giving a file a name
  # outside its functions that another file of its unit uses.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unidades.py)
endfunction()

# About how many cases each process of the normal build's run takes.
set(ZVI_CASOS_POR_PARTE 25 CACHE STRING "Test cases per process in the parted runs")

# zvi_test(<name> [VENTANAS] LIBS lib...): one GoogleTest executable from
# tests/<name>/*.cpp. VENTANAS: with the window test fixture, under the
# program's own application object.
function(zvi_test name)
  cmake_parse_arguments(ARG "VENTANAS" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.qrc)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${name})
  add_executable(${exe} ${srcs})
  if(ARG_VENTANAS)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} zvi_testsupport_ventanas zvi_testmain_ventanas)
  else()
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} zvi_testmain)
  endif()
  target_link_libraries(${exe} PRIVATE zvi_testsupport GTest::gtest GTest::gmock)
  zvi_warnings(${exe})
  zvi_optimizar_prueba(${exe})
  zvi_pch(${exe} ZVI_PCH_PRUEBAS)
  zvi_unidades(${exe} ${srcs})
  # The normal build runs the cases in parts, each part a process of its own
  # with a few dozen cases: a process per case would spend most of its time
  # starting Qt and copying a database. The whole shuffled runs below catch a
  # case that leans on another's state; each case can still be run alone
  # (ctest -R <case>), as gtest_discover_tests registers it.
  set(casos 0)
  foreach(src ${srcs})
    file(STRINGS ${src} lineas REGEX "^(TEST|TEST_F|TEST_P)\\(")
    list(LENGTH lineas n)
    math(EXPR casos "${casos} + ${n}")
  endforeach()
  math(EXPR partes "(${casos} + ${ZVI_CASOS_POR_PARTE} - 1) / ${ZVI_CASOS_POR_PARTE}")
  if(partes LESS 1)
    set(partes 1)
  endif()
  math(EXPR ultima "${partes} - 1")
  # The parts of the slow executables start first (see the whole runs' cost
  # below), so that none of them ends the run alone.
  set(coste_parte 1)
  if(DEFINED ZVI_TEST_COSTE_${name})
    math(EXPR coste_parte "(${ZVI_TEST_COSTE_${name}} + ${partes} - 1) / ${partes}")
  endif()
  foreach(i RANGE ${ultima})
    add_test(NAME ${exe}.parte${i} COMMAND ${exe}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${exe}.parte${i} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;ZVI_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZVI_BINARY_DIR=${PROJECT_BINARY_DIR};GTEST_TOTAL_SHARDS=${partes};GTEST_SHARD_INDEX=${i}"
      COST ${coste_parte})
  endforeach()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZVI_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZVI_BINARY_DIR=${PROJECT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
  # The whole executable once more, in a random order, so that state one test
  # leaks into another shows (the seed is printed for a rerun).
  add_test(NAME ${exe}.barajado COMMAND ${exe} --gtest_shuffle
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # The whole runs are the longest tests by far: started first, longest
  # first (ZVI_TEST_COSTE_<name>), they share the cores with the short ones
  # instead of ending a run alone on one core, before ctest has timings of
  # its own.
  set(coste 1)
  if(DEFINED ZVI_TEST_COSTE_${name})
    set(coste ${ZVI_TEST_COSTE_${name}})
  endif()
  # A whole run takes minutes on a loaded machine: it gets its own limit,
  # not the one of a single case.
  set_tests_properties(${exe}.barajado PROPERTIES COST ${coste} TIMEOUT 1500
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZVI_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZVI_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

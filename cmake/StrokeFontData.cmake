# Compiles the single-stroke faces into the core: the Hershey fonts of
# Debian's hershey-fonts-data, read at configure time into a table of their
# text, so that the library and the Windows DLL carry them inside (no file
# is read at run time).
set(PV_STROKE_FONT_DIR "/usr/share/hershey-fonts" CACHE PATH "Folder of the Hershey .jhf fonts")
set(PV_STROKE_FONTS
  rowmans rowmand rowmant timesr timesrb timesi timesib scripts scriptc
  greek greeks greekc gothiceng gothicger gothicita cyrillic cyrilc_1
  astrology mathupp meteorology music markers)
set(out "${CMAKE_CURRENT_BINARY_DIR}/generated/StrokeFontData.cpp")
set(text "// Generated from the Hershey fonts of ${PV_STROKE_FONT_DIR}.\n#include \"render/StrokeFontData.h\"\n\nconst StrokeFontFile kStrokeFontFiles[] = {\n")
set(count 0)
foreach(name ${PV_STROKE_FONTS})
  set(file "${PV_STROKE_FONT_DIR}/${name}.jhf")
  if(EXISTS "${file}")
    file(READ "${file}" body)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    string(APPEND text "    {\"${name}\", R\"jhf(${body})jhf\"},\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(WARNING "No Hershey fonts in ${PV_STROKE_FONT_DIR} (package hershey-fonts-data): SHX styles draw in the main face")
  string(APPEND text "    {\"\", \"\"},\n")
endif()
string(APPEND text "};\nconst size_t kStrokeFontFileCount = ${count};\n")
set(old "")
if(EXISTS "${out}")
  file(READ "${out}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${out}" "${text}")
endif()
list(APPEND PV_CORE_SOURCES "${out}")

# The Windows build: Plotvane.dll, statically linked so that it imports only
# system DLLs, with its resources (dialogs, logo, manifest, version).
enable_language(RC)

set(PLOTVANE_MAKER_URL "https://www.tarnvek.io" CACHE STRING "Address of the maker's web page shown by the daily notice")

target_compile_definitions(plotvane_core PUBLIC
  UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601
  PLOTVANE_MAKER_URL="${PLOTVANE_MAKER_URL}")
# ole32 and uuid: the Windows Imaging Component reads the pictures of raster images.
target_link_libraries(plotvane_core PUBLIC opengl32 glu32 gdi32 user32 shell32 advapi32 ole32 uuid kernel32)
# No libstdc++-6.dll, libgcc_s or libwinpthread-1.dll at run time.
target_link_options(plotvane_core INTERFACE -static -static-libgcc -static-libstdc++)

# mingw's <GL/gl.h> includes all of windows.h (with its macros near, far,
# min, max, ...) unless WINGDIAPI and APIENTRY are set; the shared code needs
# only the GL declarations. platform/win includes windows.h itself.
set(PV_SHARED_SOURCES ${PV_CORE_SOURCES})
list(FILTER PV_SHARED_SOURCES EXCLUDE REGEX "/platform/win/")
set_source_files_properties(${PV_SHARED_SOURCES} PROPERTIES
  COMPILE_DEFINITIONS "WINGDIAPI=__declspec(dllimport);APIENTRY=__stdcall")

set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/resources/Plotvane.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/logo.bmp;${CMAKE_CURRENT_SOURCE_DIR}/resources/Plotvane.manifest;${CMAKE_CURRENT_SOURCE_DIR}/resources/PluginResources.h")

add_library(Plotvane SHARED
  plugin/PluginExports.cpp
  plugin/OptionsExport.cpp
  resources/Plotvane.rc)
target_link_libraries(Plotvane PRIVATE plotvane_core)
target_compile_definitions(Plotvane PRIVATE
  PLOTVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  PLOTVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  PLOTVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH})
target_include_directories(Plotvane PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resources)
# Plotvane.dll, not libPlotvane.dll; only the dllexport'ed functions are exported.
set_target_properties(Plotvane PROPERTIES PREFIX "" OUTPUT_NAME Plotvane
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

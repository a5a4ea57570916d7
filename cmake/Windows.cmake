# The Windows build's libraries: the static ones scripts/windows_deps.sh
# builds, found through CMAKE_PREFIX_PATH (its prefix), with the system
# libraries each needs. The targets carry the names pkg-config gives them on
# Linux, so that the rest of the build reads the same on both systems.
if(NOT CMAKE_PREFIX_PATH)
  message(FATAL_ERROR "Give the libraries' prefix: -DCMAKE_PREFIX_PATH=$(scripts/windows_deps.sh)")
endif()

# Every program stands alone: the C and C++ runtimes and the threads library
# are linked in, so no DLL goes beside it.
add_link_options(-static)
# No link time in the programs' headers: the same commit gives the same files.
add_link_options(-Wl,--no-insert-timestamp)
# UTF-8 file names, Unicode window calls, and no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

# Found anew at every configuration: another build of the libraries lives
# in another folder.
function(qv_static_library name library)
  unset(QV_${name}_LIBRARY CACHE)
  find_library(QV_${name}_LIBRARY NAMES ${library} REQUIRED NO_CMAKE_SYSTEM_PATH)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::${name} INTERFACE ${QV_${name}_LIBRARY} ${ARGN})
endfunction()

unset(QV_DEPS_INCLUDE CACHE)
find_path(QV_DEPS_INCLUDE allegro.h REQUIRED)
qv_static_library(ZLIB z)
target_include_directories(PkgConfig::ZLIB INTERFACE ${QV_DEPS_INCLUDE})
qv_static_library(PNG png16 PkgConfig::ZLIB)
qv_static_library(FREETYPE freetype PkgConfig::ZLIB)
target_include_directories(PkgConfig::FREETYPE INTERFACE ${QV_DEPS_INCLUDE}/freetype2)
# Allegro's DirectX drivers and the Windows calls under them.
qv_static_library(ALLEGRO alleg dinput ddraw dxguid dsound winmm ole32 gdi32 comdlg32 user32
                  kernel32)
target_include_directories(PkgConfig::ALLEGRO INTERFACE ${QV_DEPS_INCLUDE})
target_compile_definitions(PkgConfig::ALLEGRO INTERFACE ALLEGRO_STATICLINK)
qv_static_library(ALLEGROGL alleggl PkgConfig::ALLEGRO opengl32 glu32)
qv_static_library(LOADPNG loadpng PkgConfig::PNG PkgConfig::ALLEGRO)
# SDL2 without SDL2main: the programs keep their own main.
qv_static_library(SDL2 SDL2 m user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32
                  setupapi shell32 dinput8)
target_include_directories(PkgConfig::SDL2 INTERFACE ${QV_DEPS_INCLUDE}/SDL2)
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)

set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED)

set(QV_KIT_SYSTEM_LIBS)
set(QV_PLATFORM_SYSTEM_LIBS winmm)
set(QV_DEMO_SYSTEM_LIBS)

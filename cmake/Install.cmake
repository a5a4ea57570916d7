# Installation in the layout of a Debian game:
#   lib/games/quorvane/   the executables, with a link "data" to the data below
#   games/ or bin/        the launchers, links to the real executables: games/ under
#                         the distribution's prefix /usr, bin/ under any other
#                         (~/.local/bin and /usr/local/bin are on a player's PATH)
#   share/games/quorvane/ the images, and links to Debian's DejaVu fonts
# plus the menu entry, icons, AppStream data, man pages and documents. Every link
# within the prefix is relative and no installed file names the build tree, so
# the tree can be moved. Installing writes only under the destination.
# scripts/package.sh makes the .deb from this layout, with packaging/control.
# Included last, so that every program target exists by the time it runs.

set(QV_VERSION ${PROJECT_VERSION})
set(QV_RELEASE_DATE 2026-12-14)
set(QV_MAINTAINER "Quorvane maintainers <maintainers@quorvane.example>"
    CACHE STRING "Maintainer named in the package")

set(QV_LIBEXEC_DIR lib/games/quorvane)
set(QV_DATA_DIR share/games/quorvane)
set(QV_DOC_DIR share/doc/quorvane)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(qv_programs quorvane)
if(TARGET quorvane-demo)
  list(APPEND qv_programs quorvane-demo)
endif()
install(TARGETS ${qv_programs} RUNTIME DESTINATION ${QV_LIBEXEC_DIR})

# The links are made in the build tree and copied as links.
set(qv_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${qv_links}/libexec ${qv_links}/launchers)
file(CREATE_LINK ../../../${QV_DATA_DIR} ${qv_links}/libexec/data SYMBOLIC)
foreach(program ${qv_programs})
  file(CREATE_LINK ../${QV_LIBEXEC_DIR}/${program} ${qv_links}/launchers/${program} SYMBOLIC)
endforeach()
install(FILES ${qv_links}/libexec/data DESTINATION ${QV_LIBEXEC_DIR})
# A stripped install (the package's) also drops the compiler's notes, as Debian's
# own strip step does; plain strip keeps them.
find_program(QV_OBJCOPY NAMES objcopy)
if(QV_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${qv_programs})
        execute_process(COMMAND \"${QV_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QV_LIBEXEC_DIR}/\${program}\")
      endforeach()
    endif()")
endif()

# The build's font links name the fonts absolutely; the installed ones are made
# by the install step below.
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${QV_DATA_DIR}
        PATTERN .stamp EXCLUDE PATTERN fonts EXCLUDE)

# Icons: the ship's glowing ring, drawn by the asset generator in each size.
set(QV_ICON_SIZES 48 64 128 256)
set(qv_icons)
foreach(size ${QV_ICON_SIZES})
  list(APPEND qv_icons ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/quorvane.png)
endforeach()
add_custom_command(
  OUTPUT ${qv_icons}
  COMMAND gen_assets --icons ${CMAKE_BINARY_DIR}/icons
  DEPENDS gen_assets
  COMMENT "Drawing the icons")
add_custom_target(icons ALL DEPENDS ${qv_icons})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor)

# Debian wants the man page and changelog compressed, without a time stamp.
find_program(QV_GZIP gzip REQUIRED)
set(qv_pack ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/quorvane.6.in ${qv_pack}/quorvane.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/quorvane-demo.6.in ${qv_pack}/quorvane-demo.6 @ONLY)
set(QV_APP_ID org.example.quorvane)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${QV_APP_ID}.metainfo.xml.in
               ${qv_pack}/${QV_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${qv_pack}/changelog @ONLY)
set(qv_compressed quorvane.6 quorvane-demo.6 changelog)
foreach(name ${qv_compressed})
  add_custom_command(
    OUTPUT ${qv_pack}/${name}.gz
    COMMAND ${QV_GZIP} -9nf -k ${qv_pack}/${name}
    DEPENDS ${qv_pack}/${name}
    COMMENT "Compressing ${name}")
endforeach()
list(TRANSFORM qv_compressed REPLACE "(.+)" "${qv_pack}/\\1.gz")
add_custom_target(packaging_docs ALL DEPENDS ${qv_compressed})

install(FILES ${qv_pack}/quorvane.6.gz ${qv_pack}/quorvane-demo.6.gz DESTINATION share/man/man6)
install(FILES ${qv_pack}/${QV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${qv_pack}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${QV_DOC_DIR})

# What depends on the prefix, known only when installing (cmake --install
# --prefix may pick any): the launchers' folder, the menu entry that starts
# them, the font links and Debian's own files. The script is written now and
# writes only under the destination then.
configure_file(${CMAKE_SOURCE_DIR}/cmake/InstallPrefix.cmake.in
               ${CMAKE_BINARY_DIR}/InstallPrefix.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/InstallPrefix.cmake)

# The package's control file; its version, date and Installed-Size come from
# the changelog and the staged tree when scripts/package.sh builds it.
configure_file(${CMAKE_SOURCE_DIR}/packaging/control.in ${qv_pack}/control @ONLY)

# Installation in the layout of a Debian game, and the .deb built from it by CPack:
#   lib/games/quorvane/   the executables, with a link "data" to the data below
#   games/ or bin/        the launchers, links to the real executables: games/ under
#                         the distribution's prefix /usr, bin/ under any other
#                         (~/.local/bin and /usr/local/bin are on a player's PATH)
#   share/games/quorvane/ the images and fonts
# plus the menu entry, icons, AppStream data, man pages and documents. Every link is
# relative and no installed file names the build tree, so the tree can be moved.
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

install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${QV_DATA_DIR}
        PATTERN .stamp EXCLUDE PATTERN LICENSE* EXCLUDE PATTERN README EXCLUDE)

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
configure_file(${CMAKE_SOURCE_DIR}/packaging/quorvane.metainfo.xml.in
               ${qv_pack}/quorvane.metainfo.xml @ONLY)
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
install(FILES ${qv_pack}/quorvane.metainfo.xml DESTINATION share/metainfo)
install(FILES ${qv_pack}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${QV_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/fonts/LICENSE-DejaVu.txt DESTINATION ${QV_DOC_DIR})

# Where the launchers go is known only when installing: cmake --install --prefix
# may pick any prefix. Only the distribution's /usr gets Debian's games/ and the
# lintian overrides, which mean nothing elsewhere.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(qv_games_dir games)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/lintian/overrides\" TYPE FILE
         RENAME quorvane FILES \"${CMAKE_SOURCE_DIR}/packaging/lintian-overrides\")
  else()
    set(qv_games_dir bin)
  endif()
  foreach(program ${qv_programs})
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${qv_games_dir}\" TYPE FILE
         FILES \"${qv_links}/launchers/\${program}\")
  endforeach()
  set(qv_launcher \"\${CMAKE_INSTALL_PREFIX}/\${qv_games_dir}/quorvane\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/quorvane.desktop.in\"
                 \"${qv_pack}/quorvane.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE
       FILES \"${qv_pack}/quorvane.desktop\")")

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${QV_VERSION})
set(CPACK_PACKAGE_CONTACT ${QV_MAINTAINER})
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-user-dirs")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arena shooter in glowing geometry")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Quorvane is a single-player real-time 2D arena shooter. Steer a round ship
over a scrolling field with the arrow keys or W, A, S, D, aim with the mouse
and fire with the left button, while coloured polygon enemies wander, shoot
and ram. Shooters grow more corners, and more health, as the kill count
rises.

Five weapons (proton gun, star gun, laser gun, laser shotgun and particle
cannon) come as pick-ups, along with repairs and bombs. The game needs
OpenGL; it runs in a window or full screen.]=])
include(CPack)

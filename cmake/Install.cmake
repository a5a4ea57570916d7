# Installation in the layout of a Debian game, and the .deb built from it by CPack:
#   lib/games/quorvane/   the executables, with a link "data" to the data below
#   games/quorvane        the launcher, a link to the real executable
#   share/games/quorvane/ the images and fonts
# plus the menu entry, icons, AppStream data, man page and documents. Every link is
# relative and no installed file names the build tree, so the tree can be moved.
# Included last, so that every program target exists by the time it runs.

set(QV_VERSION 1.0.0)
set(QV_RELEASE_DATE 2026-12-13)
set(QV_HOMEPAGE "https://quorvane.example" CACHE STRING "The game's web page")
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
file(MAKE_DIRECTORY ${qv_links}/libexec ${qv_links}/games)
file(CREATE_LINK ../../../${QV_DATA_DIR} ${qv_links}/libexec/data SYMBOLIC)
file(CREATE_LINK ../${QV_LIBEXEC_DIR}/quorvane ${qv_links}/games/quorvane SYMBOLIC)
install(FILES ${qv_links}/libexec/data DESTINATION ${QV_LIBEXEC_DIR})
install(FILES ${qv_links}/games/quorvane DESTINATION games)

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
configure_file(${CMAKE_SOURCE_DIR}/packaging/quorvane.metainfo.xml.in
               ${qv_pack}/quorvane.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${qv_pack}/changelog @ONLY)
foreach(name quorvane.6 changelog)
  add_custom_command(
    OUTPUT ${qv_pack}/${name}.gz
    COMMAND ${QV_GZIP} -9nf -k ${qv_pack}/${name}
    DEPENDS ${qv_pack}/${name}
    COMMENT "Compressing ${name}")
endforeach()
add_custom_target(packaging_docs ALL DEPENDS ${qv_pack}/quorvane.6.gz ${qv_pack}/changelog.gz)

install(FILES ${qv_pack}/quorvane.6.gz DESTINATION share/man/man6)
install(FILES ${qv_pack}/quorvane.metainfo.xml DESTINATION share/metainfo)
install(FILES ${qv_pack}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${QV_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/fonts/LICENSE-DejaVu.txt DESTINATION ${QV_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION share/lintian/overrides RENAME quorvane)

# The menu entry names the launcher by its installed path, which is only known
# when installing (cmake --install --prefix may move it).
install(CODE "
  set(qv_launcher \"\${CMAKE_INSTALL_PREFIX}/games/quorvane\")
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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QV_HOMEPAGE})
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

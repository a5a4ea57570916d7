# The Windows programs' icon, manifest and version, linked in as resources
# (packaging/windows/quorvane.rc.in). The icon is drawn by gen_assets, under
# Wine as the build goes. The game is a windowed program, with no console of
# its own: it says its failures in the console it was started from, else in a
# message box (src/shell/windows/failures.cpp).
enable_language(RC)
set(QV_ICO ${CMAKE_BINARY_DIR}/quorvane.ico)
add_custom_command(OUTPUT ${QV_ICO} COMMAND gen_assets --ico ${QV_ICO} DEPENDS gen_assets
                   COMMENT "Drawing quorvane.ico")
foreach(QV_PROGRAM quorvane quorvane-demo)
  if(QV_PROGRAM STREQUAL quorvane)
    set(QV_DESCRIPTION "Quorvane")
  else()
    set(QV_DESCRIPTION "Quorvane's demo recorder and player")
  endif()
  set(QV_MANIFEST ${CMAKE_BINARY_DIR}/${QV_PROGRAM}.manifest)
  configure_file(packaging/windows/quorvane.manifest.in ${QV_MANIFEST} @ONLY)
  configure_file(packaging/windows/quorvane.rc.in ${CMAKE_BINARY_DIR}/${QV_PROGRAM}.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/${QV_PROGRAM}.rc PROPERTIES
                              OBJECT_DEPENDS "${QV_ICO};${QV_MANIFEST}")
  target_sources(${QV_PROGRAM} PRIVATE ${CMAKE_BINARY_DIR}/${QV_PROGRAM}.rc)
endforeach()
set_target_properties(quorvane PROPERTIES WIN32_EXECUTABLE ON)

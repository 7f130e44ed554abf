# Installation and packages. Natively: `cmake --install` puts the programs,
# their manual pages, desktop entry, icons and documents where Linux looks for
# them, and CPack makes a Debian package of that. For Windows: CPack makes a
# zip of the stripped program with the README and licence as text files
# Windows opens; scripts/package.sh makes both.

set(CPACK_PACKAGE_NAME quarble)
set(CPACK_PACKAGE_VENDOR "The Quarble developers")
set(CPACK_PACKAGE_CONTACT "The Quarble developers <quarble@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  # Text files for Windows: CRLF line ends and a name that opens in an editor.
  function(quarble_windows_text source target)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${target} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  # README.txt: the README's parts a Windows user needs, those between
  # <!-- windows:begin --> and <!-- windows:end -->, with links as their text.
  function(quarble_windows_readme source target)
    file(READ ${source} text)
    set(out "Quarble ${PROJECT_VERSION}\n")
    while(TRUE)
      string(FIND "${text}" "<!-- windows:begin -->\n" begin)
      if(begin EQUAL -1)
        break()
      endif()
      string(LENGTH "<!-- windows:begin -->\n" skip)
      math(EXPR begin "${begin} + ${skip}")
      string(SUBSTRING "${text}" ${begin} -1 text)
      string(FIND "${text}" "<!-- windows:end -->" end)
      if(end EQUAL -1)
        message(FATAL_ERROR "${source}: a windows:begin marker without its windows:end")
      endif()
      string(SUBSTRING "${text}" 0 ${end} part)
      string(APPEND out "\n${part}")
      string(SUBSTRING "${text}" ${end} -1 text)
    endwhile()
    string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" out "${out}")
    string(REPLACE "\n" "\r\n" out "${out}")
    file(WRITE ${target} "${out}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  quarble_windows_readme(${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/README.txt)
  quarble_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)

  install(TARGETS quarble RUNTIME DESTINATION . COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
          DESTINATION . COMPONENT documents)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quarble-${PROJECT_VERSION}-windows)
  # The 32-bit program is the product; the 64-bit one, for 64-bit Windows
  # without 32-bit support, goes into its own folder when its build folder
  # is named (scripts/package.sh does).
  set(QUARBLE_PACKAGE_WIN64_BUILD "" CACHE PATH
      "Build folder of the 64-bit Windows program, whose program the zip also carries")
  if(QUARBLE_PACKAGE_WIN64_BUILD)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        ${PROJECT_BINARY_DIR} Quarble ALL /
        ${QUARBLE_PACKAGE_WIN64_BUILD} Quarble program /win64)
  endif()
else()
  include(GNUInstallDirs)
  # Debian keeps a package's documents in a folder named after the package
  # (GNUInstallDirs would name it after the project, and a cached empty
  # value from an earlier configure would win over a default set here).
  set(QUARBLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quarble)

  # Pages and the change log are installed compressed, as Debian's are.
  set(QUARBLE_GZIP bash ${PROJECT_SOURCE_DIR}/cmake/gzip_whole.sh)

  # A program and its manual page. The page carries the version.
  function(quarble_install_program program)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(page ${PROJECT_BINARY_DIR}/${program}.1)
    configure_file(res/${program}.1.in ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${QUARBLE_GZIP} ${page} ${page}.gz
      DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/gzip_whole.sh
      VERBATIM)
    add_custom_target(${program}_manual ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endfunction()
  quarble_install_program(quarble)
  if(TARGET quarble-offscreen)
    quarble_install_program(quarble-offscreen)
  endif()

  install(FILES res/quarble.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32 48 64 128 256)
    install(FILES res/icons/quarble-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME quarble.png)
  endforeach()

  # Debian's copyright file and change log sit beside README and LICENSE.
  configure_file(res/debian-changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${QUARBLE_GZIP} ${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/changelog ${PROJECT_SOURCE_DIR}/cmake/gzip_whole.sh
    VERBATIM)
  add_custom_target(quarble_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES README.md LICENSE res/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${QUARBLE_DOC_DIR})

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the program links, found from the binary itself.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The off-screen program loads libEGL itself, so the binary names no EGL
  # library: Mesa's EGL is named here (it brings libgbm1 with it), for the
  # surfaceless platform the program asks for.
  if(TARGET quarble-offscreen)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libegl-mesa0")
  endif()
  # Mesa's drivers draw where the X server brings no GL driver of its own
  # (Xvfb, remote displays); the bitmap fonts make the overlay's text.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xfonts-base")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Below the summary line, which CPack takes from the project's description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Quarble opens one window that animates rings of lit, tessellated spheres
and lets nearly every piece of OpenGL state that costs geometry throughput
be switched from the keyboard while it runs: display lists, immediate mode
or vertex arrays, strips or triangle lists, wireframe, lights, shading,
fog, culling, texturing, a user clip plane and more. An overlay shows
frames or millions of triangles per second, and a scripted benchmark
reports a score in Quarble Marks (millions of triangles per second).
.
This is the native X11 and GLX build of the program; it needs an X server
with GLX.")
  if(TARGET quarble-offscreen)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
quarble-offscreen runs the same benchmark with no window and no X server,
drawing into a framebuffer object through EGL.")
  endif()
endif()

include(CPack)

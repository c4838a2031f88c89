# Installing and packaging: the program, its manual page, the licence and the changelog, and a
# Debian package of them all.
include(GNUInstallDirs)
install(TARGETS kelvanor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Compressed, as Debian's tools expect; -n keeps the bytes reproducible.
find_program(GZIP gzip REQUIRED)
set(KELVANOR_DOCS_OUT ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${KELVANOR_DOCS_OUT})
foreach(doc kelvanor.1:docs/kelvanor.1 changelog:packaging/changelog)
  string(REPLACE ":" ";" parts ${doc})
  list(GET parts 0 name)
  list(GET parts 1 source)
  add_custom_command(OUTPUT ${KELVANOR_DOCS_OUT}/${name}.gz
    COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${KELVANOR_DOCS_OUT}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND KELVANOR_COMPRESSED_DOCS ${KELVANOR_DOCS_OUT}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${KELVANOR_COMPRESSED_DOCS})
install(FILES ${KELVANOR_DOCS_OUT}/kelvanor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in Debian's machine-readable copyright format, made from LICENSE so that the two
# never differ.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" licence_body "${licence}")
string(REGEX REPLACE "\n+$" "" licence_body "${licence_body}")
string(REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REPLACE "\n" "\n " licence_body "${licence_body}")
file(WRITE ${KELVANOR_DOCS_OUT}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: kelvanor\n"
  "Upstream-Contact: Kelvanor developers <dev@kelvanor.invalid>\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 the Kelvanor developers\n"
  "License: Expat\n"
  " ${licence_body}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${KELVANOR_DOCS_OUT}/copyright ${KELVANOR_DOCS_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvanor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvanor developers <dev@kelvanor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tag files and estimate their transfer time over a modem or serial line")
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvanor lists the files of a directory that match a file spec on an\n"
  "80 x 25 colour text screen, lets you tag them in a scrolling list, and\n"
  "estimates how many minutes each tagged file, and all of them together,\n"
  "take at your line's rate in characters per second. The estimate goes to\n"
  "the screen, to the file SENDTIME.TXT or to the printer. A send list names\n"
  "every tagged file, one per line, for a communications program to pick\n"
  "up. Four defaults are kept in KELVANOR.CFG in the directory where it runs.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")  # the pieces above
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Dependencies from the libraries the binary links (libstdc++6, libc6), by dpkg-shlibdeps; the
# print library is loaded at run time, which dpkg-shlibdeps cannot see, so it is named here (1.7
# brought the newest of the functions the program uses).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 (>= 1.7.0)")
include(CPack)

# Release builds and packaging (scripts/release builds with HREFCHECK_RELEASE
# and packages with the rules below).

# The program as it is shipped: stripped when it is linked, so that the tests
# run on the very bytes that are packaged, and free of the build's paths and
# (on Windows) of the link time stamp, so that one commit gives the same bytes
# wherever and whenever it is built.
option(HREFCHECK_RELEASE "Build the program as it is shipped: stripped and reproducible" OFF)
if(HREFCHECK_RELEASE)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  add_link_options(-s)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()

# The copyright holder line and the terms of LICENSE, read once for the
# Debian copyright file and the Windows version resource: the licence is
# written in one place.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
if(NOT license_text MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the terms")
endif()
set(hrefcheck_copyright "${CMAKE_MATCH_1}")
set(hrefcheck_license_terms "${CMAKE_MATCH_2}")

# The Windows program's version resource (product name, version, copyright
# in the file's Properties); CMakeLists.txt adds it to the program.
if(WIN32)
  set(hrefcheck_version_resource ${CMAKE_BINARY_DIR}/hrefcheck.rc)
  configure_file(packaging/hrefcheck.rc.in ${hrefcheck_version_resource} @ONLY)
endif()

# The Windows zips are put together by scripts/release; everything below is
# the Linux installation and its Debian package.
if(WIN32)
  return()
endif()

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The date in the man pages: the commit's when SOURCE_DATE_EPOCH holds it
# (string(TIMESTAMP) reads it), so that they too are the same bytes.
string(TIMESTAMP hrefcheck_date "%Y-%m-%d" UTC)
# hrefcheck has no mail address. The package's Maintainer field and its
# changelog want a name and an address: they carry an empty one (<>) rather
# than an address that reaches no one. Whoever packages hrefcheck under their
# own name gives theirs here.
set(HREFCHECK_MAINTAINER "the hrefcheck developers <>" CACHE STRING
  "The Debian package's maintainer: name <address>")
set(hrefcheck_maintainer "${HREFCHECK_MAINTAINER}")

# The copyright file in Debian's machine-readable form: LICENSE's terms with
# each line indented and each empty line as " .".
string(REPLACE "\n\n" "\n.\n" hrefcheck_license_terms "${hrefcheck_license_terms}")
string(REPLACE "\n" "\n " hrefcheck_license_terms " ${hrefcheck_license_terms}")

set(documents ${CMAKE_BINARY_DIR}/documents)
configure_file(packaging/copyright.in ${documents}/copyright @ONLY)
# The Debian changelog, the package's one changelog, made from CHANGELOG.md.
add_custom_command(OUTPUT ${documents}/changelog
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/debian-changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${hrefcheck_maintainer} ${documents}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/debian-changelog
  VERBATIM)
configure_file(man/hrefcheck.1.in ${documents}/man/hrefcheck.1 @ONLY)
configure_file(man/ja/hrefcheck.1.in ${documents}/man/ja/hrefcheck.1 @ONLY)

# Man pages and the changelog are installed compressed, without a name or
# time stamp in the gzip header.
set(compressed_documents)
foreach(document changelog man/hrefcheck.1 man/ja/hrefcheck.1)
  add_custom_command(OUTPUT ${documents}/${document}.gz
    COMMAND gzip -9nkf ${documents}/${document}
    DEPENDS ${documents}/${document})
  list(APPEND compressed_documents ${documents}/${document}.gz)
endforeach()
add_custom_target(packaged_documents ALL DEPENDS ${compressed_documents})

install(FILES ${documents}/man/hrefcheck.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${documents}/man/ja/hrefcheck.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${documents}/copyright ${documents}/changelog.gz CHANGELOG.ja.md README.md README.ja.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: hrefcheck_<version>_<architecture>.deb, its dependencies read
# from the program by dpkg-shlibdeps, its time stamps from SOURCE_DATE_EPOCH.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hrefcheck)
set(CPACK_PACKAGE_CONTACT "${hrefcheck_maintainer}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "link checker for a static web site on disk
hrefcheck is started without arguments in the top directory of a web site kept
as HTML files on disk. It walks that directory and every directory below it,
and checks every href= link of every page: local paths are looked up on disk,
and each http:// link gets one GET request to its server.
.
It writes the problems it finds to href-err.log and the pages it read to
file-list.txt, and shows each page on the console as it begins. Every
message is Japanese, written as Shift_JIS with CR LF line ends.")
include(CPack)

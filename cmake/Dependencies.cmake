# SPDX-License-Identifier: GPL-3.0-or-later
# The C libraries, found once through pkg-config as imported targets (PkgConfig::<NAME>).
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(LIBSTROPHE REQUIRED IMPORTED_TARGET libstrophe)
pkg_check_modules(LIBIDN REQUIRED IMPORTED_TARGET libidn)

# libosip2 and bcg729 ship no usable pkg-config file on Debian 12: plain library look-ups.
find_path(OSIP2_INCLUDE_DIR osip2/osip.h REQUIRED)
find_library(OSIP2_LIBRARY osip2 REQUIRED)
find_library(OSIPPARSER2_LIBRARY osipparser2 REQUIRED)
add_library(osip2 INTERFACE IMPORTED)
target_include_directories(osip2 INTERFACE ${OSIP2_INCLUDE_DIR})
target_link_libraries(osip2 INTERFACE ${OSIP2_LIBRARY} ${OSIPPARSER2_LIBRARY})

find_path(BCG729_INCLUDE_DIR bcg729/encoder.h REQUIRED)
find_library(BCG729_LIBRARY bcg729 REQUIRED)
add_library(bcg729 INTERFACE IMPORTED)
target_include_directories(bcg729 INTERFACE ${BCG729_INCLUDE_DIR})
target_link_libraries(bcg729 INTERFACE ${BCG729_LIBRARY})

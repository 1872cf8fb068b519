# Runs at install time (cmake --install, or CPack staging the package): the unit names the
# program and its settings by absolute path, which only the install prefix decides.
# Expects VITRANA_UNIT_TEMPLATE, VITRANA_UNIT_DIR and VITRANA_BINDIR.

set(_prefix "${CMAKE_INSTALL_PREFIX}")
if(IS_ABSOLUTE "${VITRANA_BINDIR}")
    set(VITRANA_BINARY "${VITRANA_BINDIR}/vitrana")
else()
    set(VITRANA_BINARY "${_prefix}/${VITRANA_BINDIR}/vitrana")
endif()
# The system prefixes keep their settings under /etc, as GNUInstallDirs has it.
if(_prefix STREQUAL "/usr" OR _prefix STREQUAL "/")
    set(_etc "/etc")
else()
    set(_etc "${_prefix}/etc")
endif()
set(VITRANA_CONFIG "${_etc}/vitrana/MONITOR.INI")
string(REGEX REPLACE "//+" "/" VITRANA_BINARY "${VITRANA_BINARY}")

if(IS_ABSOLUTE "${VITRANA_UNIT_DIR}")
    set(_unit_dir "${VITRANA_UNIT_DIR}")
else()
    set(_unit_dir "${_prefix}/${VITRANA_UNIT_DIR}")
endif()
set(_unit "$ENV{DESTDIR}${_unit_dir}/vitrana.service")
message(STATUS "Installing: ${_unit}")
configure_file("${VITRANA_UNIT_TEMPLATE}" "${_unit}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_unit_dir}/vitrana.service")

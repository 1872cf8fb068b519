# Runs at install time (cmake --install, or CPack staging the package): the unit names the
# program and its settings by absolute path, which only the install prefix decides.
# Expects VITRANA_UNIT_TEMPLATE, VITRANA_UNIT_DIR, VITRANA_BINDIR and VITRANA_SERVICE_TYPE. One
# source makes both units: vitrana.service for the one shop of MONITOR.INI, and the template
# vitrana@.service whose instance vitrana@NAME runs the shop of NAME.INI.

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

# install_unit(FILE ROLE DESCRIPTION CONFIG IDENTIFIER CREDENTIAL)
function(install_unit file role description config identifier credential)
    set(VITRANA_UNIT_ROLE "${role}")
    set(VITRANA_UNIT_DESCRIPTION "${description}")
    set(VITRANA_UNIT_CONFIG "${config}")
    set(VITRANA_UNIT_IDENTIFIER "${identifier}")
    set(VITRANA_UNIT_CREDENTIAL "${credential}")
    set(_unit "$ENV{DESTDIR}${_unit_dir}/${file}")
    message(STATUS "Installing: ${_unit}")
    configure_file("${VITRANA_UNIT_TEMPLATE}" "${_unit}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_unit_dir}/${file}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

install_unit(vitrana.service
    "The shop of ${VITRANA_CONFIG}; vitrana@NAME.service runs the shop of NAME.INI beside it."
    "vitrana timed synchronisation between the ERP and the shop"
    "${VITRANA_CONFIG}" vitrana vitrana)
# %i is the instance: vitrana@loja2 reads loja2.INI and logs as vitrana@loja2.
install_unit(vitrana@.service
    "One more shop: systemctl enable --now vitrana@NAME runs the shop of ${_etc}/vitrana/NAME.INI."
    "vitrana timed synchronisation between the ERP and the shop %i"
    "${_etc}/vitrana/%i.INI" "vitrana@%i" "vitrana-%i")

# Debian's hardening flags, as dpkg-buildflags (dpkg-dev) gives them to the
# packages Debian builds: fortified glibc functions, a strong stack protector,
# format-string checks, full RELRO with immediate binding; and position-
# independent executables. Included by the top CMakeLists.txt for optimised
# builds only: fortification needs the optimiser, and in the sanitizer and fuzz
# builds the checked glibc functions would hide accesses from AddressSanitizer.
#
# Only the hardening feature area is asked for. Optimisation and debug
# information stay with the CMake build type (hence -g -O2 are stripped), and
# the reproducible-build path map would name the configuring folder, not the
# source tree. DEB_BUILD_OPTIONS and DEB_*_APPEND from the environment still
# apply, as they do for a Debian package build.

find_program(PEVRO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT PEVRO_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags is missing (Debian package dpkg-dev): it gives the hardening flags. "
                      "Install it, or configure with -DPEVRO_HARDENING=OFF for a build without them.")
endif()

# pevro_debian_flags(CPPFLAGS|CXXFLAGS|LDFLAGS OUT): that flag set, as a list.
function(pevro_debian_flags flag_set out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
      "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
      "DEB_${flag_set}_MAINT_STRIP=-g -O2"
      ${PEVRO_DPKG_BUILDFLAGS} --get ${flag_set}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

pevro_debian_flags(CPPFLAGS pevro_hardening_cppflags)
pevro_debian_flags(CXXFLAGS pevro_hardening_cxxflags)
pevro_debian_flags(LDFLAGS pevro_hardening_ldflags)
add_compile_options(${pevro_hardening_cppflags} ${pevro_hardening_cxxflags})
add_link_options(${pevro_hardening_ldflags})

# PIE: -fPIE for every object and -pie for every program, whatever the
# compiler's own default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

message(STATUS "Hardening (dpkg-buildflags): ${pevro_hardening_cppflags};${pevro_hardening_cxxflags};${pevro_hardening_ldflags};PIE")

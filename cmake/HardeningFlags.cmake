# quarvel_hardening_flags(<compile_var> <link_var>)
#
# The hardening flags of Debian's own package builds, from dpkg-buildflags with every
# hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all), so that the program is
# built as a Debian package of it would be. Its optimisation and debugging flags (-O2, -g)
# are dropped: the project sets its own. Where there is no dpkg-buildflags, the same flags
# as Debian 12 gives them. Added to both: the stack clash and control flow protection
# that dpkg adds from version 1.22, where the compiler has them.
include(CheckCXXCompilerFlag)

function(quarvel_hardening_flags compile_var link_var)
  find_program(dpkg_buildflags dpkg-buildflags)
  set(compile_flags)
  set(link_flags)
  if(dpkg_buildflags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
          ${dpkg_buildflags} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g[0-9]?)$")
      if(kind STREQUAL "LDFLAGS")
        list(APPEND link_flags ${flags})
      else()
        list(APPEND compile_flags ${flags})
      endif()
    endforeach()
  else()
    set(compile_flags -fstack-protector-strong -Wformat -Werror=format-security
      -D_FORTIFY_SOURCE=2)
    set(link_flags -Wl,-z,relro -Wl,-z,now)
  endif()
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "have${flag}" have_flag)
    check_cxx_compiler_flag(${flag} ${have_flag})
    if(${have_flag} AND NOT flag IN_LIST compile_flags)
      list(APPEND compile_flags ${flag})
    endif()
  endforeach()
  # A _FORTIFY_SOURCE of the compiler's own would clash with the one given here.
  if(compile_flags MATCHES "-D_FORTIFY_SOURCE")
    list(PREPEND compile_flags -U_FORTIFY_SOURCE)
  endif()
  set(${compile_var} ${compile_flags} PARENT_SCOPE)
  set(${link_var} ${link_flags} PARENT_SCOPE)
endfunction()

# Release builds (every build type but Debug) carry the hardening flags Debian's dpkg-buildflags
# gives with every hardening feature on: _FORTIFY_SOURCE, the stack protector, format-string
# checks, read-only relocations and immediate binding (relro, bindnow). Optimisation, debug
# information and file paths stay those of the build type. Without dpkg-buildflags (not on
# Debian), the same flags are used as Debian 12 gives them.
find_program(QH_DPKG_BUILDFLAGS dpkg-buildflags)
set(qh_hardening_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
set(qh_hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
set(qh_hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
if(QH_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${QH_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(NOT failed)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
      set(qh_hardening_${kind} ${flags})
    endif()
  endforeach()
endif()
message(STATUS "Hardening (all but Debug builds): ${qh_hardening_CPPFLAGS} ${qh_hardening_CXXFLAGS} ${qh_hardening_LDFLAGS}")
foreach(flag IN LISTS qh_hardening_CPPFLAGS qh_hardening_CXXFLAGS)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
endforeach()
foreach(flag IN LISTS qh_hardening_LDFLAGS)
  add_link_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
endforeach()

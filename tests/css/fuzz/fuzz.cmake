# The libFuzzer harness of the CSS engine, built only when asked (needs clang and its runtime,
# Debian packages clang and libclang-rt-14-dev); see README.md for how to run it.
option(QH_FUZZ "Build the libFuzzer harness of the CSS engine (clang only)" OFF)
if(QH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QH_FUZZ=ON needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # The engine's own sources, instrumented with the harness (the rest of the build is not).
  add_executable(css_engine_fuzz
    ${CMAKE_CURRENT_LIST_DIR}/css_engine_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/css/css_engine.cpp
    ${CMAKE_SOURCE_DIR}/css/css_syntax.cpp
    ${CMAKE_SOURCE_DIR}/css/css_decode.cpp)
  set(qh_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_compile_options(css_engine_fuzz PRIVATE ${qh_fuzz_flags} -g -O1)
  target_link_options(css_engine_fuzz PRIVATE ${qh_fuzz_flags})
  target_link_libraries(css_engine_fuzz PRIVATE Qt6::Core)
  target_include_directories(css_engine_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
endif()

# The fuzz build (MIVO_BUILD_FUZZERS, the fuzz preset): every library and the plug-in carry
# libFuzzer's coverage counters and the address and undefined-behaviour checks, and stop at
# the first report; only the fuzz targets link libFuzzer itself (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MIVO_BUILD_FUZZERS needs clang: configure with cmake --preset fuzz")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

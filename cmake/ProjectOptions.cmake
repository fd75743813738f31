# Warnings every target of the project is built with.
function(mivo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=return-type)
  # GCC 12 reports -Wrestrict falsely, in optimised builds, for a literal joined to a
  # std::string ("(" + std::to_string(n)); the later compilers do not.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

if(NOT WIN32 AND NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "The host's records hold 32-bit pointers: configure with a 32-bit "
                      "preset (cmake --preset native).")
endif()

option(MIVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(MIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

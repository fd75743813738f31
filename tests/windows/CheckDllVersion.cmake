# Checks TestExtension.dll's version resource: the fixed file information names file and product
# version 1.0.1.0, and the string table says the same. Read from the .rsrc section with objdump,
# so that no desktop and no Windows program is needed.
# Arguments: OBJDUMP, DLL, VERSION (dotted, four numbers).
execute_process(COMMAND ${OBJDUMP} -s -j .rsrc ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

# The section's bytes as one string of hex digits, in order: each dump line is an address, up to
# four groups of hex digits, then the same bytes as text.
set(hex "")
string(REPLACE "\n" ";" lines "${dump}")
foreach(line IN LISTS lines)
  if(line MATCHES "^ [0-9a-f]+ (([0-9a-f]+ ?)+)  ")
    string(REPLACE " " "" bytes "${CMAKE_MATCH_1}")
    string(APPEND hex "${bytes}")
  endif()
endforeach()
if(hex STREQUAL "")
  message(FATAL_ERROR "${DLL} has no resource section")
endif()

# A little-endian 32-bit word of the dump, as major.minor of its two 16-bit halves.
function(version_halves word out)
  string(SUBSTRING "${word}" 6 2 b3)
  string(SUBSTRING "${word}" 4 2 b2)
  string(SUBSTRING "${word}" 2 2 b1)
  string(SUBSTRING "${word}" 0 2 b0)
  math(EXPR high "0x${b3}${b2}")
  math(EXPR low "0x${b1}${b0}")
  set(${out} "${high}.${low}" PARENT_SCOPE)
endfunction()

# VS_FIXEDFILEINFO: the signature 0xFEEF04BD, the structure version, then the file version (most
# and least significant word) and the product version.
string(REGEX MATCHALL "bd04effe[0-9a-f]+" fixed "${hex}")
list(LENGTH fixed found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "${DLL}: expected one fixed file information, found ${found}")
endif()
string(SUBSTRING "${fixed}" 16 32 words)
foreach(field fileMS fileLS productMS productLS)
  string(SUBSTRING "${words}" 0 8 word)
  string(SUBSTRING "${words}" 8 -1 words)
  version_halves("${word}" ${field})
endforeach()
set(file_version "${fileMS}.${fileLS}")
set(product_version "${productMS}.${productLS}")
if(NOT file_version STREQUAL VERSION OR NOT product_version STREQUAL VERSION)
  message(FATAL_ERROR "${DLL}: file version ${file_version}, product version ${product_version}, "
                      "expected ${VERSION}")
endif()

# The string table: "FileVersion" and "ProductVersion", UTF-16, each followed by its value.
function(utf16 text out)
  string(HEX "${text}" ascii)
  string(REGEX REPLACE "(..)" "\\100" wide "${ascii}")
  set(${out} "${wide}" PARENT_SCOPE)
endfunction()
utf16("${VERSION}" value)
foreach(key FileVersion ProductVersion)
  utf16("${key}" name)
  if(NOT hex MATCHES "${name}(0000)+${value}0000")
    message(FATAL_ERROR "${DLL}: the string table has no ${key} ${VERSION}")
  endif()
endforeach()
message(STATUS "version resource: file ${file_version}, product ${product_version}")

# The three commands of TestExtension.dll run by FINALE.EXE under wine on a copy of the example
# score, with every alert text and both answers of the yes/no question checked.
# Arguments: WINE_RUN, HOST (FINALE.EXE), PLUGIN_DIR (holds TestExtension.dll), EXAMPLE.
set(score "${PLUGIN_DIR}/wine-etude.json")
get_filename_component(host_name "${HOST}" NAME)
file(COPY "${HOST}" DESTINATION "${PLUGIN_DIR}")

# A run is to exit with 0, or with host_exit where that is set.
function(host_run expected_regex)
  execute_process(COMMAND "${WINE_RUN}" "${host_name}" ${ARGN}
                  WORKING_DIRECTORY "${PLUGIN_DIR}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT DEFINED host_exit)
    set(host_exit 0)
  endif()
  if(NOT code EQUAL host_exit)
    message(FATAL_ERROR "${host_name} ${ARGN} exited with ${code}:\n${out}\n${err}")
  endif()
  if(NOT out MATCHES "${expected_regex}")
    message(FATAL_ERROR "${host_name} ${ARGN}:\nexpected: ${expected_regex}\ngot:\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_no text)
  string(FIND "${last_output}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "unexpected '${text}' in:\n${last_output}")
  endif()
endfunction()

set(compare "Mivo Tuplets - Compare with Defaults...")
set(plugin TestExtension.dll)

file(COPY_FILE "${EXAMPLE}" "${score}")
host_run("\\[Tuplet Compare Info\\] \\(OK\\)\nTuplets in region: 6\n\nTuplets different than the Default Tuplet Definition: 3\n\nTuplets different than the Defaults \\(excluding position\\): 2\n"
         run ${plugin} wine-etude.json -c "${compare}")

# Two tuplets in the selection: the error, and no question; the refused command exits with 1.
set(host_exit 1)
host_run("\\[Too Few/Many Tuplets\\] \\(OK\\)\nThere must be exactly one tuplet in the selected region to be able to copy it to the Default Tuplet Definition\\.\n.*Default Tuplet Definition: unchanged"
         run ${plugin} wine-etude.json -c 2 --measures 1 --answer yes)
unset(host_exit)
expect_no("Copy Position?")

# One tuplet, which differs from the definition in its position only: No leaves the definition
# as it was, Yes gives it the tuplet's position.
set(question "\\[Copy Position\\?\\] \\(Yes, No\\)\nDo you want to copy the tuplet's position to the Default Tuplet Definition as well\\?\n")
host_run("${question}-> No\n.*Default Tuplet Definition: unchanged"
         run ${plugin} wine-etude.json -c 2 --measures 2 --staves 1 --start-pos 1024 --answer no)
host_run("Default Tuplet Definition: placement stem side, [^\n]*position \\(0, 0\\)" show wine-etude.json)
host_run("${question}-> Yes\n.*Default Tuplet Definition: changed"
         run ${plugin} wine-etude.json -c 2 --measures 2 --staves 1 --start-pos 1024 --answer yes)
host_run("Default Tuplet Definition: placement stem side, [^\n]*position \\(0, 24\\)" show wine-etude.json)

# Reset, then nothing differs.
# The definition now has the moved tuplet's position: every other tuplet changes.
host_run("Tuplets changed: 5\n" run ${plugin} wine-etude.json -c "Mivo Tuplets - Reset to Defaults")
expect_no("[")
host_run("No tuplet in the region is different to the Default Tuplet Definition\\.\n"
         run ${plugin} wine-etude.json -c "${compare}")
file(REMOVE "${score}" "${PLUGIN_DIR}/${host_name}")

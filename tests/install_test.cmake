# cmake -DBUILD_DIR=... -DPREFIX=... -P install_test.cmake: installs the build into PREFIX and
# checks what a user gets there: the two programs, which answer, the two manual pages, which
# groff (where there is one) reads without a warning, and the shell completions.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

foreach(file bin/kavella bin/kavella-sim share/man/man1/kavella.1 share/man/man1/kavella-sim.1
             share/bash-completion/completions/kavella share/zsh/site-functions/_kavella)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} was not installed:\n${output}")
  endif()
endforeach()

function(expect_output command expected)
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE error)
  string(FIND "${output}" "${expected}" found)
  if(NOT result EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "${command} gave ${result}, not \"${expected}\":\n${output}${error}")
  endif()
endfunction()
expect_output("${PREFIX}/bin/kavella;--version" "Kavella 1.10")
expect_output("${PREFIX}/bin/kavella-sim;--help" "usage: kavella-sim")

find_program(GROFF groff)
if(GROFF)
  foreach(page kavella kavella-sim)
    execute_process(COMMAND "${GROFF}" -man -ww -z "${PREFIX}/share/man/man1/${page}.1"
                    RESULT_VARIABLE result ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "${page}.1 does not read cleanly:\n${warnings}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${PREFIX}")

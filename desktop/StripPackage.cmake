# SPDX-License-Identifier: MIT
# Run by CPack before it packs the staged files: the executables lose their
# symbols and the sections a distribution strips too (.comment, .note).
file(GLOB_RECURSE executables "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(exe IN LISTS executables)
  execute_process(COMMAND "${PIX_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note "${exe}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${exe}: ${status}")
  endif()
endforeach()

# Installs the manual pages MAN_PAGES into MAN_DIR under the prefix, with the
# folders they name (@SAMPLES@, @DOCS@) as this install puts them: SAMPLES_DIR
# and DOC_DIR under the prefix cmake --install was given. Included by the
# install, where CMAKE_INSTALL_PREFIX is that prefix.
foreach(page ${MAN_PAGES})
  file(READ ${page} text)
  string(REPLACE "@SAMPLES@" "${CMAKE_INSTALL_PREFIX}/${SAMPLES_DIR}" text "${text}")
  string(REPLACE "@DOCS@" "${CMAKE_INSTALL_PREFIX}/${DOC_DIR}" text "${text}")
  # In a folder of this install's own: a package may be made while another
  # install runs.
  get_filename_component(name ${page} NAME)
  string(RANDOM LENGTH 12 install)
  set(filled ${page}.${install}/${name})
  file(WRITE ${filled} "${text}")
  execute_process(COMMAND gzip -9nf ${filled} COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${MAN_DIR}" TYPE FILE FILES ${filled}.gz)
  file(REMOVE_RECURSE ${page}.${install})
endforeach()

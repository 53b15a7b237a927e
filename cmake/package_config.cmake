# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE).

# The packages' time stamps are those of the last commit, so that the same commit gives the same
# .deb files, byte for byte. A SOURCE_DATE_EPOCH already set wins; a
# source tree that is no git checkout takes the date of the changelog's newest entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_CIRCLES_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_CIRCLES_SOURCE_DIR}/package/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
    execute_process(COMMAND date -d "${date}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

# The tool's package keeps the project's description, which the component packages would
# otherwise leave it without.
set(CPACK_COMPONENT_CIRCLES_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

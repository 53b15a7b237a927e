# Run by CPack on its staging tree before it packs it: strip leaves each binary's .comment
# section (the compilers' names), which nothing reads at run time; Debian's own strip step drops it.
file(GLOB_RECURSE entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  file(READ "${entry}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${entry}")
    execute_process(COMMAND "${CPACK_CIRCLES_OBJCOPY}" --remove-section=.comment "${entry}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# Run by CPack on its staging tree before it packs it: strip leaves each binary's .comment
# section (the compilers' names), which nothing reads at run time; Debian's own strip step drops it.
file(GLOB_RECURSE entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
# A link is passed over before it is read: a package's link may point into another package.
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}")
    continue()
  endif()
  file(READ "${entry}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_CIRCLES_OBJCOPY}" --remove-section=.comment "${entry}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

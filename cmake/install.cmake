# Install rules and the Debian package: circles in bin, the programs in libexec/circles (see
# PROGRAM_INSTALL_DIR), the manual pages compressed, and in the package's doc directory a short
# README for the installed commands, the example, the copyright file and the changelog.
# Installing and packaging take the build as it is: build first. Without this, cpack would
# first bring every target of the tree up to date, tests and benchmarks included.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Compressed with -n: no name or time stamp in the header, so the same page gives the same bytes.
function(add_compressed source target_path)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/package/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  set(${target_path} ${copy}.gz PARENT_SCOPE)
endfunction()

set(compressed_files)
foreach(target IN LISTS PROGRAMS ITEMS circles)
  if(TARGET ${target})
    if(target STREQUAL "circles")
      install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    else()
      install(TARGETS ${target} RUNTIME DESTINATION ${PROGRAM_INSTALL_DIR})
    endif()
    add_compressed(${CMAKE_SOURCE_DIR}/man/${target}.1 page)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND compressed_files ${page})
  endif()
endforeach()

# A native package (no Debian revision) keeps its changelog as changelog.gz; its newest entry
# must be this version.
set(changelog ${CMAKE_SOURCE_DIR}/package/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^circles \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "package/changelog: the first entry must be circles (${PROJECT_VERSION}): ${changelog_top}")
endif()
add_compressed(${changelog} changelog_gz)
list(APPEND compressed_files ${changelog_gz})
add_custom_target(compressed_files ALL DEPENDS ${compressed_files})

install(FILES ${changelog_gz} ${CMAKE_SOURCE_DIR}/package/copyright ${CMAKE_SOURCE_DIR}/package/README
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/points.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Lines of at most 72 characters (lintian refuses longer ones; CPack keeps the line ends). Words
# are split at blanks, so the text holds no semicolon.
function(wrap_text text out)
  string(REPLACE " " ";" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" width)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(width GREATER 72)
      string(APPEND wrapped "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${wrapped}${line}" PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The description names the programs of programs.tsv and their number.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "enclosing circles of point sets: ${PROGRAM_COUNT_WORD} methods and an exact judge")
wrap_text("${PROGRAM_COUNT_WORD_CAPITAL} console programs, ${PROGRAM_NAMES_TEXT}, find a circle \
that encloses a set of points in the plane, each by its own method. Each reads its point file \
from the current directory and writes its circle file there." programs_paragraph)
wrap_text("The tool circles runs all ${PROGRAM_COUNT_WORD} on one point file and judges every \
written circle in exact arithmetic against the smallest enclosing circle. It also checks a single \
circle file, generates point files and draws the circles as SVG. Only circles is on the PATH: the \
programs live in /usr/libexec/circles, and 'circles run NAME' starts one of them." circles_paragraph)
# One string (not a list): CPack makes each line a line of the Description field.
set(CPACK_PACKAGE_DESCRIPTION "${programs_paragraph}\n\n${circles_paragraph}")
set(CPACK_PACKAGE_CONTACT "circles maintainers <circles@circles.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_directories.cmake
                             ${CMAKE_SOURCE_DIR}/cmake/package_comments.cmake)
set(CPACK_CIRCLES_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_modes.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_config.cmake)
set(CPACK_CIRCLES_SOURCE_DIR ${CMAKE_SOURCE_DIR})
# The runtime libraries (the C++ runtime; GMP for circles) are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

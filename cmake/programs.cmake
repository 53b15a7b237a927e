# programs.tsv lists the programs: a header row, then one row per program with
# its name, its point and circle files, the numbers it reads, what ends its
# circle file and its colour. From it: PROGRAMS (the names, in the table's
# order), PROGRAM_<name>_<column> for each field, their number and names as
# words for texts (PROGRAM_COUNT_WORD, PROGRAM_COUNT_WORD_CAPITAL,
# PROGRAM_NAMES_TEXT: "a, b and c"), and programs.h in the build tree for the
# C++ that needs the facts (target `programs`).
set(program_table ${CMAKE_SOURCE_DIR}/programs.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${program_table})
set(program_columns name point_file circle_file numbers circle_end colour)

file(STRINGS ${program_table} program_rows)
list(FILTER program_rows EXCLUDE REGEX "^[ \t]*$")
list(POP_FRONT program_rows program_header)
string(REPLACE ";" "\t" expected_header "${program_columns}")
if(NOT program_header STREQUAL expected_header)
  message(FATAL_ERROR "programs.tsv: the header row must be: ${program_columns} (tab-separated)")
endif()

# The values go into C++ strings and file names unquoted: keep them plain.
set(program_value_rules
  "^[a-z][a-z0-9_]*$"
  "^[A-Za-z0-9_.-]+$"
  "^[A-Za-z0-9_.-]+$"
  "^(integers|reals)$"
  "^(none|crlf)$"
  "^#[0-9a-fA-F]+$")

set(PROGRAMS)
set(program_entries)
foreach(row IN LISTS program_rows)
  string(REPLACE "\t" ";" fields "${row}")
  list(LENGTH fields field_count)
  list(LENGTH program_columns column_count)
  if(NOT field_count EQUAL column_count)
    message(FATAL_ERROR "programs.tsv: ${column_count} tab-separated fields expected: ${row}")
  endif()
  list(GET fields 0 name)
  if(name IN_LIST PROGRAMS)
    message(FATAL_ERROR "programs.tsv: ${name} is listed twice")
  endif()
  foreach(column value rule IN ZIP_LISTS program_columns fields program_value_rules)
    if(NOT value MATCHES "${rule}")
      message(FATAL_ERROR "programs.tsv: ${name}: ${column} \"${value}\" does not match ${rule}")
    endif()
    set(PROGRAM_${name}_${column} "${value}")
  endforeach()
  list(APPEND PROGRAMS ${name})
  if(PROGRAM_${name}_circle_end STREQUAL "crlf")
    set(circle_end "\\r\\n")
  else()
    set(circle_end "")
  endif()
  string(APPEND program_entries
    "    {\"${name}\", \"${PROGRAM_${name}_point_file}\", \"${PROGRAM_${name}_circle_file}\", "
    "Numbers::${PROGRAM_${name}_numbers}, \"${circle_end}\", \"${PROGRAM_${name}_colour}\"},\n")
endforeach()
if(NOT PROGRAMS)
  message(FATAL_ERROR "programs.tsv lists no program")
endif()

set(number_words one two three four five six seven eight nine ten eleven twelve)
list(LENGTH PROGRAMS program_count)
if(program_count LESS_EQUAL 12)
  math(EXPR word_index "${program_count} - 1")
  list(GET number_words ${word_index} PROGRAM_COUNT_WORD)
else()
  set(PROGRAM_COUNT_WORD ${program_count})
endif()
string(SUBSTRING ${PROGRAM_COUNT_WORD} 0 1 initial)
string(SUBSTRING ${PROGRAM_COUNT_WORD} 1 -1 rest)
string(TOUPPER ${initial} initial)
set(PROGRAM_COUNT_WORD_CAPITAL ${initial}${rest})
set(first_programs ${PROGRAMS})
list(POP_BACK first_programs last_program)
list(JOIN first_programs ", " PROGRAM_NAMES_TEXT)
if(first_programs)
  string(APPEND PROGRAM_NAMES_TEXT " and ")
endif()
string(APPEND PROGRAM_NAMES_TEXT ${last_program})

set(PROGRAM_ENTRIES "${program_entries}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/programs.h.in ${CMAKE_BINARY_DIR}/generated/programs.h @ONLY)
add_library(programs INTERFACE)
target_include_directories(programs INTERFACE ${CMAKE_BINARY_DIR}/generated)

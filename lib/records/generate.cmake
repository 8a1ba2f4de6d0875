# Generates the record classes from the description tables in this folder (*.records), and the
# event tables from event_table.events, with generate_records.py (which runs gen_events.py), into
# ${KOLVEX3_GENERATED_INCLUDE_DIR}. Included by the top-level CMakeLists before the core library's
# sources are collected.
#
# The list of generated files is taken at configure time (the tables are configure dependencies,
# so a new record re-runs CMake); the files themselves are written at build time, again whenever a
# table or the script changes. The generator rewrites only files whose content changed.

# The generator needs nothing beyond the standard library of any Python 3.
if(Python3_EXECUTABLE)
  set(KOLVEX3_RECORD_PYTHON ${Python3_EXECUTABLE})
else()
  find_program(KOLVEX3_RECORD_PYTHON NAMES python3 REQUIRED)
endif()

set(KOLVEX3_RECORD_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate_records.py)
file(GLOB KOLVEX3_RECORD_TABLES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.records)
# The event table and its generator module, read by the same run (events/ outputs).
list(APPEND KOLVEX3_RECORD_TABLES
  ${CMAKE_CURRENT_LIST_DIR}/event_table.events ${CMAKE_CURRENT_LIST_DIR}/gen_events.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${KOLVEX3_RECORD_GENERATOR} ${KOLVEX3_RECORD_TABLES})

execute_process(
  COMMAND ${KOLVEX3_RECORD_PYTHON} ${KOLVEX3_RECORD_GENERATOR}
          --tables ${CMAKE_CURRENT_LIST_DIR} --output ${KOLVEX3_GENERATED_INCLUDE_DIR} --list
  OUTPUT_VARIABLE kolvex3_record_outputs
  ERROR_VARIABLE kolvex3_record_errors
  RESULT_VARIABLE kolvex3_record_result)
if(NOT kolvex3_record_result EQUAL 0)
  message(FATAL_ERROR "record generator: ${kolvex3_record_errors}")
endif()
string(REPLACE "\n" ";" kolvex3_record_outputs "${kolvex3_record_outputs}")
list(FILTER kolvex3_record_outputs EXCLUDE REGEX "^$")
set(kolvex3_record_sources ${kolvex3_record_outputs})
list(FILTER kolvex3_record_sources INCLUDE REGEX "\\.cpp$")

set(kolvex3_record_stamp ${KOLVEX3_GENERATED_INCLUDE_DIR}/records/generated.stamp)
add_custom_command(
  OUTPUT ${kolvex3_record_stamp}
  BYPRODUCTS ${kolvex3_record_outputs}
  COMMAND ${KOLVEX3_RECORD_PYTHON} ${KOLVEX3_RECORD_GENERATOR}
          --tables ${CMAKE_CURRENT_LIST_DIR} --output ${KOLVEX3_GENERATED_INCLUDE_DIR}
          --stamp ${kolvex3_record_stamp}
  DEPENDS ${KOLVEX3_RECORD_GENERATOR} ${KOLVEX3_RECORD_TABLES}
  COMMENT "Generating the record classes"
  VERBATIM)
add_custom_target(kolvex3_generate_records DEPENDS ${kolvex3_record_stamp})

list(APPEND KOLVEX3_GENERATED_SOURCES ${kolvex3_record_sources})
list(APPEND KOLVEX3_GENERATED_DEPENDS kolvex3_generate_records)

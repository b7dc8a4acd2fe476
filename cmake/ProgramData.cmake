# Files that belong beside the program (language list and files, licence, read-me, help) are copied
# next to the binaries, so the build folder works as a program folder.
file(GLOB VANTRO_PROGRAM_DATA CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(VANTRO_PROGRAM_DATA_COPIES)
foreach(data_file IN LISTS VANTRO_PROGRAM_DATA)
  get_filename_component(data_name ${data_file} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${data_name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${data_file} ${CMAKE_BINARY_DIR}/${data_name}
    DEPENDS ${data_file} VERBATIM)
  list(APPEND VANTRO_PROGRAM_DATA_COPIES ${CMAKE_BINARY_DIR}/${data_name})
endforeach()
add_custom_target(vantro_program_data ALL DEPENDS ${VANTRO_PROGRAM_DATA_COPIES})

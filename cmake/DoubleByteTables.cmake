# The tables of the double-byte code pages, generated from ICU by a small
# program at build time (platform/TableCodec.h), so no process builds them.
# Sets LEVELMODULE_TABLE_SOURCES to the generated sources and adds the
# target double_byte_tables, on which targets of other folders that compile
# them depend. Needs PkgConfig::ICU; `source_dir` is the project's top folder.
function(levelmodule_double_byte_tables source_dir)
  add_executable(generate_double_byte_tables ${source_dir}/platform/tables/GenerateDoubleByteTables.cpp)
  target_include_directories(generate_double_byte_tables PRIVATE ${source_dir})
  target_link_libraries(generate_double_byte_tables PRIVATE PkgConfig::ICU)
  # A build tool: the sanitizers of the build it serves stay out of it.
  target_compile_options(generate_double_byte_tables PRIVATE -fno-sanitize=all)
  target_link_options(generate_double_byte_tables PRIVATE -fno-sanitize=all)
  set(outputs)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/platform)
  foreach(page 932 936 949 950)
    set(table_source ${PROJECT_BINARY_DIR}/platform/DoubleByteTables${page}.cpp)
    add_custom_command(OUTPUT ${table_source}
                       COMMAND generate_double_byte_tables ${page} ${table_source}
                       DEPENDS generate_double_byte_tables
                       COMMENT "Generating the tables of code page ${page}" VERBATIM)
    list(APPEND outputs ${table_source})
  endforeach()
  add_custom_target(double_byte_tables DEPENDS ${outputs})
  set(LEVELMODULE_TABLE_SOURCES ${outputs} PARENT_SCOPE)
endfunction()

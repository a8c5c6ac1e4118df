# The toolkit's folders below its command line, one library each, for
# pevro-data, the tests and the fuzz targets. Their dependencies point one
# way, down this list:
#   compare -> import; check, import -> dataset -> datafile -> common -> pevro_textkit -> pevro_lookup
# pevro_data_core is all of them, without libphonenumber (the fuzz build has
# none): tests and fuzz targets give the data-set code their own place
# descriptions.
set(PEVRO_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR})
foreach(folder common datafile dataset import check compare)
  add_subdirectory(${PEVRO_TOOLS_DIR}/${folder} ${CMAKE_BINARY_DIR}/tools/${folder})
endforeach()

add_library(pevro_data_core INTERFACE)
target_link_libraries(pevro_data_core INTERFACE
  pevro_tools_compare pevro_tools_check pevro_tools_import pevro_tools_dataset pevro_tools_datafile pevro_tools_common)

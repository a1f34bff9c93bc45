# Included from the top level (not a subdirectory) so that the program lands
# at build/qvrdd without clashing with a build folder of the same name.
#
# The tool's own logic (command-line values, the menu tree) is a small
# library that the tests use too.
add_library(qvr_tool STATIC ${CMAKE_CURRENT_LIST_DIR}/values.cpp ${CMAKE_CURRENT_LIST_DIR}/tree.cpp)
target_include_directories(qvr_tool PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qvr_tool PUBLIC qvr_refhost)

add_executable(qvrdd ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/component_library.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/device.cpp ${CMAKE_CURRENT_LIST_DIR}/serve.cpp)
target_link_libraries(qvrdd PRIVATE qvr_tool qvr_session CLI11::CLI11 ${CMAKE_DL_LIBS})
set_target_properties(qvrdd PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(qvrdd QVR9A_0F_0401)

# Included from the top level (not a subdirectory) so that the program lands
# at build/qvrdd without clashing with a build folder of the same name.
#
# The tool's own logic (command-line values, the menu tree, the items as
# the item commands print them, the device exchanges as send/read/write
# show them) is a small library that the tests and `qvrdd ui` use too.
add_library(qvr_tool STATIC ${CMAKE_CURRENT_LIST_DIR}/values.cpp ${CMAKE_CURRENT_LIST_DIR}/tree.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/items.cpp ${CMAKE_CURRENT_LIST_DIR}/device.cpp)
target_include_directories(qvr_tool PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qvr_tool PUBLIC qvr_refhost qvr_session)

add_executable(qvrdd ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/component_library.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/serve.cpp ${CMAKE_CURRENT_LIST_DIR}/ui.cpp)
target_link_libraries(qvrdd PRIVATE qvr_tool qvr_session qvr_serial qvr_ui CLI11::CLI11 ${CMAKE_DL_LIBS})
set_target_properties(qvrdd PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(qvrdd QVR9A_0F_0401 qvr_ui_web)

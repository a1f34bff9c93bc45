# Included from the top level (not a subdirectory) so that the program lands
# at build/qvrdd without clashing with a build folder of the same name.
#
# The command line only: what it shows is the host-side library's
# (session/), the browser host is ui/.
add_executable(qvrdd ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/overview.cpp ${CMAKE_CURRENT_LIST_DIR}/report.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/serve.cpp ${CMAKE_CURRENT_LIST_DIR}/ui.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/version.cpp ${CMAKE_CURRENT_LIST_DIR}/interrupt.cpp)
target_link_libraries(qvrdd PRIVATE qvr_session qvr_serial qvr_ui CLI11::CLI11)
set_target_properties(qvrdd PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(qvrdd QVR9A_0F_0401 qvr_ui_web)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/version.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             QVR_TOOL_VERSION="${PROJECT_VERSION}")
install(TARGETS qvrdd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

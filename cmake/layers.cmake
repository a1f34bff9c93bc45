# The layers of the source tree and what each may include: the one place
# these rules are written. Run as a script (the ctest test `layers` does):
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/layers.cmake
#
# Every .cpp, .hpp and .h below SOURCE_DIR is read; each `#include "X/..."`
# whose X is one of our folders must name the file's own layer or one the
# table allows it. A file in a folder the table does not know fails too, so
# that a new folder gets its rule when it is made. Nothing but CMake runs.
#
# A layer is a folder (the longest key that starts a file's path decides,
# so com/wintest has its own rule inside com). The component is the folders
# a host loads as one library; the host side must not include them: it
# loads the component (`session/component_library.hpp`) and speaks to it
# through host/ only.

cmake_minimum_required(VERSION 3.20)

set(QVR_COMPONENT_LAYERS frame variables commands menus relations methods support)
# A rule names layers, or single files where a layer is shared: the host
# side takes only the settings from support/ (the access codes it checks a
# data set's code against), not the component's helpers.
set(QVR_BELOW_SESSION host hart refhost codec simulator hartip serial support/settings.hpp)

# layer -> the layers it may include besides itself
set(QVR_LAYER_host "")
foreach(part ${QVR_COMPONENT_LAYERS})
  set(QVR_LAYER_${part} ${QVR_COMPONENT_LAYERS} host)
endforeach()
set(QVR_LAYER_hart host)
set(QVR_LAYER_refhost host)
set(QVR_LAYER_codec hart refhost host)
set(QVR_LAYER_simulator hart host)
set(QVR_LAYER_hartip hart host)
set(QVR_LAYER_serial hart host)
# The host-side library: session, values, menus, the tree, the device
# exchanges as the tools show them, the component loader.
set(QVR_LAYER_session ${QVR_BELOW_SESSION})
# The browser host's server and application.
set(QVR_LAYER_ui session ${QVR_BELOW_SESSION})
# The command line: the web server and everything below it.
set(QVR_LAYER_qvrdd ui session ${QVR_BELOW_SESSION})
# The COM server is the component built as a Windows DLL; its tools read
# the component's identity; the Wine test program is a host.
set(QVR_LAYER_com/common host)
set(QVR_LAYER_com/src com/common ${QVR_COMPONENT_LAYERS} host)
set(QVR_LAYER_com/tools com/common ${QVR_COMPONENT_LAYERS} host)
set(QVR_LAYER_com/wintest com/common session ${QVR_BELOW_SESSION})
# Tests, benchmarks and the fuzzer look at any part.
set(QVR_ANY_LAYER tests bench fuzz)

# Includes that break the rules; each is allowed for the one file named.
# None today: keep it so.
set(QVR_LAYER_EXCEPTIONS "")

# ---- the check ----

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(layers host hart refhost codec simulator hartip serial session ui qvrdd com/common com/src com/tools
           com/wintest ${QVR_COMPONENT_LAYERS} ${QVR_ANY_LAYER})
# The folders whose includes are checked: every layer's top folder.
set(ours "")
foreach(layer ${layers})
  string(REGEX REPLACE "/.*" "" top "${layer}")
  list(APPEND ours ${top})
endforeach()
list(REMOVE_DUPLICATES ours)

# The layer of a path below SOURCE_DIR: the longest key that starts it.
function(layer_of path out)
  set(best "")
  foreach(layer ${layers})
    string(LENGTH "${layer}" n)
    string(LENGTH "${best}" m)
    if((path STREQUAL layer OR path MATCHES "^${layer}/") AND n GREATER m)
      set(best ${layer})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(globs "")
foreach(top ${ours})
  list(APPEND globs ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.hpp ${SOURCE_DIR}/${top}/*.h)
endforeach()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${globs})
# Folders at the top that hold C++ but have no rule.
file(GLOB top_sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*/*.cpp ${SOURCE_DIR}/*/*.hpp)
foreach(f ${top_sources})
  string(REGEX REPLACE "/.*" "" top "${f}")
  if(NOT top IN_LIST ours AND NOT top MATCHES "^(build.*|\\..*)$")
    list(APPEND problems "${f}: the folder ${top}/ has no rule in cmake/layers.cmake")
  endif()
endforeach()

set(used_exceptions "")
foreach(file ${files})
  if(file MATCHES "/node_modules/")
    continue()
  endif()
  layer_of("${file}" layer)
  if(NOT layer)
    list(APPEND problems "${file}: no layer in cmake/layers.cmake")
    continue()
  endif()
  if(layer IN_LIST QVR_ANY_LAYER)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
    string(REGEX REPLACE "/.*" "" top "${included}")
    if(NOT top IN_LIST ours)
      continue()  # a system or third-party header
    endif()
    layer_of("${included}" target)
    if(target STREQUAL layer OR target IN_LIST QVR_LAYER_${layer} OR included IN_LIST QVR_LAYER_${layer})
      continue()
    endif()
    if("${file} -> ${target}" IN_LIST QVR_LAYER_EXCEPTIONS)
      list(APPEND used_exceptions "${file} -> ${target}")
      continue()
    endif()
    list(APPEND problems "${file}: ${layer}/ may not include ${included}")
  endforeach()
endforeach()

list(LENGTH files count)
include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
qvr_check_report(CHECK layers PROBLEMS ${problems} EXCEPTIONS ${QVR_LAYER_EXCEPTIONS} USED ${used_exceptions}
                 OK "${count} files follow the include rules")

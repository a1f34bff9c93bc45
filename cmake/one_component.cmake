# One component per process: the host side (qvrdd, its libraries, the
# host-side tests) loads the component library as a host does and never
# links the component's code (qvr_component) as well.
#
# Included from the top level after every target is made, it registers the
# ctest test `one_component` with every host-side target and what it links,
# directly or through other targets. Run as a script by that test, it fails
# when any of them links qvr_component.

# Links that break the rule today and must go, as "from -> to": what `from`
# links is not followed. The simulator learns the parameters from the
# component's code until it is a device with its own table.
set(QVR_LINK_EXCEPTIONS "")

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.20)
  # -DLINKS="target=lib,lib,...|target=..." -DEXCEPTIONS_USED="from -> to|..."
  string(REPLACE "|" ";" LINKS "${LINKS}")
  string(REPLACE "|" ";" EXCEPTIONS_USED "${EXCEPTIONS_USED}")
  set(problems "")
  foreach(entry ${LINKS})
    string(REGEX REPLACE "=.*" "" target "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" linked "${entry}")
    string(REPLACE "," ";" linked "${linked}")
    if("qvr_component" IN_LIST linked)
      list(APPEND problems "${target} links qvr_component")
    endif()
  endforeach()
  list(LENGTH LINKS count)
  include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
  qvr_check_report(CHECK one_component PROBLEMS ${problems} EXCEPTIONS ${QVR_LINK_EXCEPTIONS} USED ${EXCEPTIONS_USED}
                   OK "${count} host-side targets load the component and do not link it")
  return()
endif()

# The targets `target` links, directly or through others; links named in
# QVR_LINK_EXCEPTIONS are not followed (they go to `used`).
function(qvr_linked_targets target out used)
  set(seen "")
  set(skipped "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${current} ${property})
      if(NOT libs)
        continue()
      endif()
      foreach(lib ${libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(NOT TARGET ${lib} OR lib IN_LIST seen)
          continue()
        endif()
        if("${current} -> ${lib}" IN_LIST QVR_LINK_EXCEPTIONS)
          list(APPEND skipped "${current} -> ${lib}")
          continue()
        endif()
        list(APPEND seen ${lib})
        list(APPEND todo ${lib})
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
  set(${used} ${skipped} PARENT_SCOPE)
endfunction()

# qvr_check_one_component(target...): registers the test over these targets.
function(qvr_check_one_component)
  set(links "")
  set(used "")
  foreach(target ${ARGN})
    qvr_linked_targets(${target} linked skipped)
    list(APPEND used ${skipped})
    list(JOIN linked "," text)
    list(APPEND links "${target}=${text}")
  endforeach()
  list(REMOVE_DUPLICATES used)
  # A list cannot pass through a command line as it is: "|" separates here.
  list(JOIN links "|" links)
  list(JOIN used "|" used)
  add_test(NAME one_component
           COMMAND ${CMAKE_COMMAND} "-DLINKS=${links}" "-DEXCEPTIONS_USED=${used}" -P
                   ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
endfunction()

# Run after linking a DOS program: prints its size and fails the build when
# it outgrows SIZE_LIMIT, when a function of the program needs a stack frame
# above FRAME_LIMIT bytes or one of unbounded size (-fstack-usage), or when
# the deepest call chain from dosMain needs more than STACK_LIMIT bytes
# (dos_stack.pl on the -fcallgraph-info graphs).

file(SIZE ${PROGRAM} size)
get_filename_component(name ${PROGRAM} NAME)
if(size GREATER SIZE_LIMIT)
  message(FATAL_ERROR "${name} is ${size} bytes, over its budget of ${SIZE_LIMIT}")
endif()

# The code is generated at the link (link-time optimisation): the stack
# usage and the call graphs are the link's, next to the ELF file.
file(GLOB stack_files ${ELF}.ltrans*.su)
file(GLOB graphs ${ELF}.ltrans*.ci)
if(NOT stack_files OR NOT graphs)
  message(FATAL_ERROR "${name}: no stack usage or call graph next to ${ELF}")
endif()

set(largest 0)
set(largest_name "")
foreach(su ${stack_files})
  file(STRINGS ${su} lines)
  foreach(line ${lines})
    # file:line:column:function<TAB>bytes<TAB>static|dynamic|dynamic,bounded
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 1 bytes)
    list(GET fields 2 kind)
    list(GET fields 0 where)
    if(kind STREQUAL "dynamic")
      message(FATAL_ERROR "${name}: unbounded stack use in ${where}")
    endif()
    if(bytes GREATER largest)
      set(largest ${bytes})
      set(largest_name ${where})
    endif()
  endforeach()
endforeach()
if(largest GREATER FRAME_LIMIT)
  message(FATAL_ERROR "${name}: a ${largest}-byte stack frame in ${largest_name}, over ${FRAME_LIMIT}")
endif()
execute_process(
  COMMAND perl ${CMAKE_CURRENT_LIST_DIR}/dos_stack.pl ${STACK_LIMIT} dosMain ${graphs}
  RESULT_VARIABLE over OUTPUT_VARIABLE chain)
if(over)
  message(FATAL_ERROR "${name}: ${chain}")
endif()
string(REGEX MATCH "[0-9]+ bytes" deepest "${chain}")
message(STATUS "${name}: ${size} bytes (budget ${SIZE_LIMIT}); largest stack frame ${largest} bytes; deepest call chain ${deepest} (budget ${STACK_LIMIT})")

# The DOS build: the core compiled as 16-bit freestanding code, and linked
# with the DOS platform (src/platform/dos) into KESTRIN.COM.
# Every core file (launcher, services, platform interfaces) must compile here.

# For size: small records come back in registers, data keeps the ABI's
# alignment, a switch is compares rather than a table of addresses, a
# function pops its own stack arguments (-mrtd; only functions of four or more
# arguments have any, and the one the assembly passes one to, the overflow
# trap, never returns), and a value live across a call stays in a register
# the callee keeps rather than being saved around the call.
set(KESTRIN_DOS_FLAGS
  -std=c++20 -m16 -march=i386 -Oz -ffreestanding -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-pie -fno-pic
  -fcf-protection=none -fno-stack-protector -mno-mmx -mno-sse
  -fno-delete-null-pointer-checks --param=min-pagesize=0
  -mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer
  -freg-struct-return -malign-data=abi -fno-jump-tables -mrtd -fno-caller-saves
  -ffunction-sections -fdata-sections -fstack-usage -fcallgraph-info=su
  ${KESTRIN_WARNINGS})
# Link-time optimisation over the whole program (one partition: one stack
# usage file and one call graph, which cmake/dos_budget.cmake reads). In
# 16-bit code every 32-bit operation and address carries a prefix byte, and
# three optimisations were measured to cost this program more code than they
# are worth (140, 100 and 84 bytes): inlining functions not marked inline,
# copying a loop's test before the loop, and the points-to analysis.
set(KESTRIN_DOS_LTO_FLAGS -flto -flto-partition=one -fno-inline-small-functions -fno-tree-ch
    -fno-tree-pta)

# The budgets the build guards: KESTRIN.COM's size, and the largest stack
# frame of any one function in a DOS program (the stack is what is left of
# the 64 KB segment above the image and .bss, over 16 KB by com.ld; the
# main routine alone holds several 256-byte texts).
# The size: 16 KB, with room below it for a new key or check (16,024 bytes
# when last measured).
set(KESTRIN_COM_SIZE_LIMIT 16384)
set(KESTRIN_DOS_FRAME_LIMIT 4096)
# The deepest call chain from dosMain (cmake/dos_stack.pl, from the call
# graphs of -fcallgraph-info): com.ld leaves at least 16 KB of stack; half of
# it is kept for what the graph cannot see (a trap or int 24h arriving at
# the deepest point, DOS's and the BIOS's own use of the program's stack).
set(KESTRIN_DOS_STACK_LIMIT 8192)

# The DOS objects need GCC (its -m16 code, its flags), whichever compiler
# builds the host code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(KESTRIN_DOS_CXX_DEFAULT ${CMAKE_CXX_COMPILER})
else()
  find_program(KESTRIN_DOS_CXX_DEFAULT NAMES g++ NO_CACHE)
endif()
set(KESTRIN_DOS_CXX "${KESTRIN_DOS_CXX_DEFAULT}" CACHE FILEPATH "GCC for the 16-bit DOS code")

# Can this compiler produce 16-bit code with headers (g++-multilib)?
set(KESTRIN_DOS_PROBE 1)
if(KESTRIN_DOS_CXX)
  execute_process(
    COMMAND ${KESTRIN_DOS_CXX} -m16 -ffreestanding -x c++ -std=c++20 -fsyntax-only -
    INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/dos_probe.cpp
    RESULT_VARIABLE KESTRIN_DOS_PROBE OUTPUT_QUIET ERROR_QUIET)
endif()
if(KESTRIN_DOS_PROBE EQUAL 0)
  set(KESTRIN_DOS ON)
else()
  set(KESTRIN_DOS OFF)
  if(KESTRIN_REQUIRE_DOS)
    message(FATAL_ERROR "g++ -m16 cannot compile freestanding headers: install g++-multilib")
  endif()
  message(STATUS "DOS build skipped: g++ -m16 needs g++-multilib")
endif()

# Compiles one source (C++ or .S) for DOS; appends the object to out_var.
# platform/dos/binding gives the services the DOS classes by the interfaces'
# names: one platform, bound when compiling, no virtual call.
function(kestrin_dos_compile source out_var)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" objname ${rel})
  set(object ${KESTRIN_DOS_DIR}/obj/${objname}.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIN_DOS_DIR}/obj
    COMMAND ${KESTRIN_DOS_CXX} ${KESTRIN_DOS_FLAGS} ${KESTRIN_DOS_LTO_FLAGS} ${KESTRIN_DOS_EXTRA_FLAGS} -I${CMAKE_SOURCE_DIR}/src
            -I${CMAKE_SOURCE_DIR}/src/platform/dos/binding
            -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "DOS: compiling ${rel}"
    VERBATIM)
  set(${out_var} ${${out_var}} ${object} PARENT_SCOPE)
endfunction()

# Links DOS objects into a .COM at output; the start stub comes first.
# Optional SIZE_LIMIT fails the build when the program outgrows it.
function(kestrin_dos_program output)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SIZE_LIMIT" "OBJECTS")
  get_filename_component(name ${output} NAME_WE)
  get_filename_component(dir ${output} DIRECTORY)
  set(elf ${KESTRIN_DOS_DIR}/elf/${name}.elf)
  if(NOT ARG_SIZE_LIMIT)
    set(ARG_SIZE_LIMIT 65000)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIN_DOS_DIR}/elf ${dir}
    # The compiler drives the link, so that the code is generated there from
    # the whole program; its stack usage and call graph go to ${elf}.ltrans0.*.
    COMMAND ${KESTRIN_DOS_CXX} ${KESTRIN_DOS_FLAGS} ${KESTRIN_DOS_LTO_FLAGS}
            -nostdlib -nostartfiles -static -Wl,-m,elf_i386 -Wl,-T,${KESTRIN_DOS_LINKER_SCRIPT}
            -Wl,--gc-sections -Wl,--orphan-handling=error -Wl,--no-warn-rwx-segments
            -Wl,--build-id=none -Wl,-Map=${elf}.map -o ${elf}
            ${KESTRIN_DOS_START_OBJECT} ${ARG_OBJECTS}
    COMMAND objcopy -O binary ${elf} ${output}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${output} -DELF=${elf} -DSIZE_LIMIT=${ARG_SIZE_LIMIT}
            -DFRAME_LIMIT=${KESTRIN_DOS_FRAME_LIMIT} -DSTACK_LIMIT=${KESTRIN_DOS_STACK_LIMIT}
            -P ${CMAKE_SOURCE_DIR}/cmake/dos_budget.cmake
    DEPENDS ${KESTRIN_DOS_START_OBJECT} ${ARG_OBJECTS} ${KESTRIN_DOS_LINKER_SCRIPT}
            ${CMAKE_SOURCE_DIR}/cmake/dos_budget.cmake ${CMAKE_SOURCE_DIR}/cmake/dos_stack.pl
    COMMENT "DOS: linking ${name}.COM"
    VERBATIM)
endfunction()

if(KESTRIN_DOS)
  set(KESTRIN_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
  set(KESTRIN_DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/dos/com.ld)
  file(GLOB KESTRIN_PLATFORM_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.h)
  set(KESTRIN_DOS_HEADER_OBJECTS)
  # The core's own warnings for the interface headers, the core sources and
  # the DOS platform's C++.
  set(KESTRIN_DOS_EXTRA_FLAGS ${KESTRIN_CORE_WARNINGS})
  # Each interface header on its own, so that none leans on a hosted header.
  foreach(header ${KESTRIN_PLATFORM_HEADERS})
    get_filename_component(name ${header} NAME_WE)
    set(tu ${KESTRIN_DOS_DIR}/headers/${name}.cpp)
    file(WRITE ${tu}.in "#include \"platform/${name}.h\"\n")
    configure_file(${tu}.in ${tu} COPYONLY)
    kestrin_dos_compile(${tu} KESTRIN_DOS_HEADER_OBJECTS)
  endforeach()

  # The DOS classes checked against the interfaces they stand for: a
  # static_assert for each interface operation, generated from the headers.
  set(conformance ${KESTRIN_DOS_DIR}/conformance/dos_conformance.cpp)
  add_custom_command(OUTPUT ${conformance}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIN_DOS_DIR}/conformance
    COMMAND perl ${CMAKE_SOURCE_DIR}/cmake/dos_conformance.pl ${conformance} ${KESTRIN_PLATFORM_HEADERS}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/dos_conformance.pl ${KESTRIN_PLATFORM_HEADERS}
    COMMENT "DOS: the binding's check from the platform interfaces"
    VERBATIM)
  kestrin_dos_compile(${conformance} KESTRIN_DOS_HEADER_OBJECTS)

  set(KESTRIN_DOS_CORE_OBJECTS)
  foreach(source ${KESTRIN_CORE_SOURCES})
    kestrin_dos_compile(${source} KESTRIN_DOS_CORE_OBJECTS)
  endforeach()

  # The DOS platform: the service wrappers and the runtime symbols, and the
  # entry that wires them to the services (src/main/dos_main.cpp), held to
  # the core's warnings too; the start stub and the trap handlers.
  set(KESTRIN_DOS_MAIN_OBJECT)
  kestrin_dos_compile(${CMAKE_SOURCE_DIR}/src/main/dos_main.cpp KESTRIN_DOS_MAIN_OBJECT)
  file(GLOB KESTRIN_DOS_PLATFORM_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/platform/dos/*.cpp)
  set(KESTRIN_DOS_PLATFORM_OBJECTS)
  foreach(source ${KESTRIN_DOS_PLATFORM_SOURCES})
    kestrin_dos_compile(${source} KESTRIN_DOS_PLATFORM_OBJECTS)
  endforeach()
  set(KESTRIN_DOS_EXTRA_FLAGS)
  set(KESTRIN_DOS_START_OBJECT)
  kestrin_dos_compile(${CMAKE_SOURCE_DIR}/src/platform/dos/start.S KESTRIN_DOS_START_OBJECT)
  set(KESTRIN_DOS_TRAPS_OBJECT)
  kestrin_dos_compile(${CMAKE_SOURCE_DIR}/src/platform/dos/traps.S KESTRIN_DOS_TRAPS_OBJECT)

  set(KESTRIN_COM ${KESTRIN_DOS_DIR}/KESTRIN.COM)
  kestrin_dos_program(${KESTRIN_COM} SIZE_LIMIT ${KESTRIN_COM_SIZE_LIMIT}
    OBJECTS ${KESTRIN_DOS_MAIN_OBJECT} ${KESTRIN_DOS_TRAPS_OBJECT}
            ${KESTRIN_DOS_PLATFORM_OBJECTS} ${KESTRIN_DOS_CORE_OBJECTS})
  add_custom_target(dos_core ALL DEPENDS ${KESTRIN_DOS_HEADER_OBJECTS} ${KESTRIN_DOS_CORE_OBJECTS})
  add_custom_target(kestrin_com ALL DEPENDS ${KESTRIN_COM})
  # Both targets list the core objects; with the Makefile generator each
  # would run their rules, at the same time under -j. Ordered, the second
  # finds them made.
  add_dependencies(kestrin_com dos_core)
endif()

# The release archive for DOS and DOSBox users, who may have no way to build
# KESTRIN.COM: kestrin-dos-1.01.zip, holding KESTRIN.COM and its guide
# KESTRIN.TXT in DOS text (CR LF line ends), both at the top, as 8.3 names.
if(KESTRIN_DOS)
  set(KESTRIN_DOS_GUIDE ${KESTRIN_DOS_DIR}/release/KESTRIN.TXT)
  configure_file(${CMAKE_SOURCE_DIR}/doc/KESTRIN.TXT ${KESTRIN_DOS_GUIDE} @ONLY NEWLINE_STYLE CRLF)
  # The same files give the same archive: a fixed time, no owner and no
  # access or change times (which cmake -E tar takes from the disk).
  find_package(Python3 COMPONENTS Interpreter)
endif()
if(KESTRIN_DOS AND NOT Python3_FOUND)
  message(STATUS "DOS release archive skipped: packing it needs Python 3")
elseif(KESTRIN_DOS)
  set(KESTRIN_DOS_ZIP ${CMAKE_BINARY_DIR}/kestrin-dos-${PROJECT_VERSION}.zip)
  add_custom_command(OUTPUT ${KESTRIN_DOS_ZIP}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/reproducible_zip.py ${KESTRIN_DOS_ZIP}
            "2026-12-22 07:00:00" ${KESTRIN_COM} ${KESTRIN_DOS_GUIDE}
    DEPENDS ${KESTRIN_COM} ${KESTRIN_DOS_GUIDE} ${CMAKE_SOURCE_DIR}/cmake/reproducible_zip.py
    COMMENT "DOS: packing kestrin-dos-${PROJECT_VERSION}.zip"
    VERBATIM)
  add_custom_target(dos_zip ALL DEPENDS ${KESTRIN_DOS_ZIP})
  add_dependencies(dos_zip kestrin_com)
endif()

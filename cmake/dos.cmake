# The DOS build: the core compiled as 16-bit freestanding code.
# Every core file (launcher, services, platform interfaces) must compile here.

set(KESTRIN_DOS_FLAGS
  -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-pie -fno-pic
  -fcf-protection=none -fno-stack-protector -mno-mmx -mno-sse
  -fno-delete-null-pointer-checks --param=min-pagesize=0
  -mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer
  -ffunction-sections -fdata-sections -fstack-usage
  ${KESTRIN_WARNINGS})

# Can this compiler produce 16-bit code with headers (g++-multilib)?
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -m16 -ffreestanding -x c++ -std=c++20 -fsyntax-only -
  INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/dos_probe.cpp
  RESULT_VARIABLE KESTRIN_DOS_PROBE OUTPUT_QUIET ERROR_QUIET)
if(KESTRIN_DOS_PROBE EQUAL 0)
  set(KESTRIN_DOS ON)
else()
  set(KESTRIN_DOS OFF)
  if(KESTRIN_REQUIRE_DOS)
    message(FATAL_ERROR "g++ -m16 cannot compile freestanding headers: install g++-multilib")
  endif()
  message(STATUS "DOS build skipped: g++ -m16 needs g++-multilib")
endif()

if(KESTRIN_DOS)
  set(KESTRIN_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
  file(GLOB KESTRIN_PLATFORM_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.h)
  set(KESTRIN_DOS_CORE_OBJECTS)
  # Each interface header on its own, so that none leans on a hosted header.
  foreach(header ${KESTRIN_PLATFORM_HEADERS})
    get_filename_component(name ${header} NAME_WE)
    set(tu ${KESTRIN_DOS_DIR}/headers/${name}.cpp)
    file(WRITE ${tu}.in "#include \"platform/${name}.h\"\n")
    configure_file(${tu}.in ${tu} COPYONLY)
    list(APPEND KESTRIN_DOS_CORE_SOURCES_ALL ${tu})
  endforeach()
  list(APPEND KESTRIN_DOS_CORE_SOURCES_ALL ${KESTRIN_CORE_SOURCES})
  foreach(source ${KESTRIN_DOS_CORE_SOURCES_ALL})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" objname ${rel})
    set(object ${KESTRIN_DOS_DIR}/obj/${objname}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIN_DOS_DIR}/obj
      COMMAND ${CMAKE_CXX_COMPILER} ${KESTRIN_DOS_FLAGS} -I${CMAKE_SOURCE_DIR}/src
              -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "DOS: compiling ${rel}"
      VERBATIM)
    list(APPEND KESTRIN_DOS_CORE_OBJECTS ${object})
  endforeach()
  add_custom_target(dos_core ALL DEPENDS ${KESTRIN_DOS_CORE_OBJECTS})
endif()

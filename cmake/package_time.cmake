# Run by cpack before it packs: the time stamp of everything in the packages.
# SOURCE_DATE_EPOCH where the caller sets it; otherwise, where the sources are
# a git work tree of their own, the last commit's time, so that the same
# sources give the same packages; otherwise CPack's own, the time of the run.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(KESTRIN_GIT git)
  if(KESTRIN_GIT)
    execute_process(COMMAND "${KESTRIN_GIT}" -C "${CPACK_KESTRIN_SOURCE_DIR}" rev-parse --show-toplevel
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    # A tree without .git of its own inside someone else's work tree is not
    # that tree's last commit.
    if(NOT failed)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${CPACK_KESTRIN_SOURCE_DIR}" source)
    endif()
    if(NOT failed AND top STREQUAL source)
      execute_process(COMMAND "${KESTRIN_GIT}" -C "${source}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
      if(NOT failed AND epoch MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
      endif()
    endif()
  endif()
endif()

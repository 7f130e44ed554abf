# cmake -DSOURCE_DIR=... -DOUTPUT=... -P build_info.cmake
# Writes OUTPUT, a header with the commit the sources were built from: the
# short hash of git's HEAD, or "unknown" where there is no git or no
# repository (a release tarball). Run at every build, so that a build after a
# commit or a checkout names the new commit; the file is rewritten only when
# its text changes, so an unchanged commit rebuilds nothing.
set(commit unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  # Only the sources' own repository: a tarball unpacked inside some other
  # repository (a home folder kept in git) must not take that one's commit.
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel --short=12 HEAD
                  WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  string(REPLACE "\n" ";" lines "${lines}")
  list(LENGTH lines count)
  if(status EQUAL 0 AND count EQUAL 2)
    list(GET lines 0 top)
    list(GET lines 1 hash)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source AND hash MATCHES "^[0-9a-f]+$")
      set(commit "${hash}")
    endif()
  endif()
endif()
set(text "// Generated at build time by cmake/build_info.cmake.\n#define QUARBLE_COMMIT \"${commit}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
# Written beside the output under a name of this run's own and renamed over
# it, so that a compiler never reads half a header.
if(NOT old STREQUAL text)
  string(RANDOM LENGTH 12 tag)
  file(WRITE "${OUTPUT}.${tag}.tmp" "${text}")
  file(RENAME "${OUTPUT}.${tag}.tmp" "${OUTPUT}")
endif()

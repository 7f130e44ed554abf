# quarble_check_generated_owners(): stops the configure when a file made by
# a custom command is a source of more than one target.
#
# The Makefile generator writes a generated source's rule into every target
# that lists it; two such targets that do not depend on each other run the
# generator twice at once under make -j, and one run finds its output taken
# from under it. The remedy is one owner: a library of its own that the
# others link, or a custom target the others depend on. This check makes a
# second owner a configure error under every generator, so that the fault is
# found on the machine that adds it, however many cores that one has.

# The targets made in DIR and in its subfolders, added to the variable OUT.
# (The locals have names no caller passes as OUT: a function's own variable
# would hide the caller's of the same name.)
function(quarble_targets_below dir out)
  get_property(_quarble_here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_quarble_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(_quarble_all ${${out}} ${_quarble_here})
  foreach(_quarble_sub ${_quarble_subdirs})
    quarble_targets_below(${_quarble_sub} _quarble_all)
  endforeach()
  set(${out} ${_quarble_all} PARENT_SCOPE)
endfunction()

function(quarble_check_generated_owners)
  quarble_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(claims "")
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "\\$<")
        continue()   # generator expressions (object files of other targets)
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${target_dir})
      get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
      if(NOT generated)
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${path}" key)
      if(DEFINED owner_${key} AND NOT owner_${key} STREQUAL target)
        string(APPEND claims "\n  ${path}\n    by ${owner_${key}} and by ${target}")
      else()
        set(owner_${key} ${target})
      endif()
    endforeach()
  endforeach()
  if(claims)
    message(FATAL_ERROR "generated files claimed by more than one target (a parallel make "
            "would run their generator twice at once; give each file one owner, a library "
            "of its own or a custom target, and let the others depend on it):${claims}")
  endif()
endfunction()

# compile_objects(<out_var> COMPILER <program> FLAGS <flag>... OBJECT_DIR <dir>
#                 SOURCES <file>... [ARCHIVE <file.a>] [COMMENT <what for>])
#
# Compiles sources with another compiler or other flags than the project's own targets use:
# the real-mode g++ for DOS, clang for bare WebAssembly or for libFuzzer. Each object goes to
# OBJECT_DIR/<the source's path in the source tree>.o, so that sources of the same name in
# different folders never meet. Each compile writes a depfile (-MD -MF), so that a change to
# any header a source includes rebuilds it, under Make and Ninja alike.
#
# Appends the objects to <out_var>; with ARCHIVE, the one static archive made of them
# instead, from which a link takes only the objects it needs. Relative sources are taken
# from the calling directory.
function(compile_objects out_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPILER;OBJECT_DIR;ARCHIVE;COMMENT" "FLAGS;SOURCES")
  if(NOT arg_COMPILER OR NOT arg_OBJECT_DIR OR NOT arg_SOURCES)
    message(FATAL_ERROR "compile_objects needs COMPILER, OBJECT_DIR and SOURCES")
  endif()
  # Named apart from any caller's variable, which a function sees.
  set(compile_objects_made)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(absolute ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
    if(relative MATCHES "^\\.\\./")
      message(FATAL_ERROR "compile_objects: ${source} is outside the source tree")
    endif()
    set(object ${arg_OBJECT_DIR}/${relative}.o)
    get_filename_component(object_dir ${object} DIRECTORY)
    file(MAKE_DIRECTORY ${object_dir})
    add_custom_command(OUTPUT ${object}
      COMMAND ${arg_COMPILER} ${arg_FLAGS} -MD -MF ${object}.d -c ${absolute} -o ${object}
      DEPENDS ${absolute}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} ${arg_COMMENT}"
      VERBATIM)
    list(APPEND compile_objects_made ${object})
  endforeach()
  if(arg_ARCHIVE)
    # Made afresh each time, so that no object of an earlier source list stays in it.
    add_custom_command(OUTPUT ${arg_ARCHIVE}
      COMMAND ${CMAKE_COMMAND} -E rm -f ${arg_ARCHIVE}
      COMMAND ${CMAKE_AR} qcs ${arg_ARCHIVE} ${compile_objects_made}
      DEPENDS ${compile_objects_made}
      VERBATIM)
    set(compile_objects_made ${arg_ARCHIVE})
  endif()
  set(${out_var} ${${out_var}} ${compile_objects_made} PARENT_SCOPE)
endfunction()

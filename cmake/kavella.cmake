# kavella_library(NAME DEPENDENCIES... [EXCLUDE FILES...]): the library kavella_NAME of every
# .cpp file in the calling folder but the excluded ones (an interface library while the folder
# has none yet).
function(kavella_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(kavella_${name} STATIC ${sources})
    target_link_libraries(kavella_${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
  else()
    add_library(kavella_${name} INTERFACE)
    target_link_libraries(kavella_${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# kavella_library(NAME DEPENDENCIES...): the library kavella_NAME of every .cpp file in the
# calling folder (an interface library while the folder has none yet).
function(kavella_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(kavella_${name} STATIC ${sources})
    target_link_libraries(kavella_${name} PUBLIC ${ARGN})
  else()
    add_library(kavella_${name} INTERFACE)
    target_link_libraries(kavella_${name} INTERFACE ${ARGN})
  endif()
endfunction()

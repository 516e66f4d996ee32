# The layers are enforced by the include paths. A folder's headers are reached as
# "folder/name.h" from an include root of the build that holds nothing but a link to that
# folder (include/screen/screen -> screen). A library puts its own root on its public include
# path, so that linking the layers below brings their headers, and a header of a layer above
# or beside is not found.
function(kavella_include_root folder out)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(RELATIVE_PATH target ${root} ${CMAKE_SOURCE_DIR}/${folder})
  file(CREATE_LINK ${target} ${root}/${folder} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# kavella_library(NAME DEPENDENCIES... [EXCLUDE FILES...]): the library kavella_NAME of every
# .cpp file in the calling folder but the excluded ones (an interface library while the folder
# has none yet), which sees its own folder's headers and those of its dependencies.
function(kavella_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  kavella_include_root(${folder} root)
  if(sources)
    add_library(kavella_${name} STATIC ${sources})
    target_link_libraries(kavella_${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(kavella_${name} PUBLIC ${root})
  else()
    add_library(kavella_${name} INTERFACE)
    target_link_libraries(kavella_${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(kavella_${name} INTERFACE ${root})
  endif()
endfunction()

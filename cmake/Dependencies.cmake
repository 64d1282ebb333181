# Third-party code: Boost and doctest (headers only) and tinyxml2 (compiled into the DLL).

# The host's include folder must stay off the cross-compiler's path, so only the library's own
# folder is linked into the build tree.
function(add_header_library name header)
  string(TOUPPER ${name}_INCLUDE_DIR variable)
  find_path(${variable} ${name}/${header} PATHS /usr/include /usr/local/include REQUIRED)
  set(folder ${PROJECT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${${variable}}/${name} ${folder}/${name} SYMBOLIC)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${folder})
endfunction()

add_header_library(boost any.hpp)
target_compile_definitions(boost INTERFACE BOOST_LEXICAL_CAST_ASSUME_C_LOCALE)

add_header_library(doctest doctest.h)
target_compile_definitions(doctest INTERFACE DOCTEST_CONFIG_NO_MULTITHREADING)

set(TINYXML2_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/deps/tinyxml2
    CACHE PATH "Folder that holds tinyxml2.cpp and tinyxml2.h")
if(NOT EXISTS ${TINYXML2_SOURCE_DIR}/tinyxml2.cpp)
  message(FATAL_ERROR "No tinyxml2 in ${TINYXML2_SOURCE_DIR}: run scripts/build, or set TINYXML2_SOURCE_DIR.")
endif()
add_library(tinyxml2 STATIC ${TINYXML2_SOURCE_DIR}/tinyxml2.cpp)
target_include_directories(tinyxml2 SYSTEM PUBLIC ${TINYXML2_SOURCE_DIR})

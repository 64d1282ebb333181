# Compiles an .idl file with widl.

find_program(WIDL x86_64-w64-mingw32-widl REQUIRED)
# These two folders go to widl only: Wine's headers must not shadow MinGW's.
find_path(WIDL_IMPORT_DIR oaidl.idl PATHS /usr/include/wine/wine/windows /usr/include/wine/windows REQUIRED)
find_path(WIDL_TYPELIB_DIR stdole2.tlb PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows REQUIRED)

# Makes <stem>.h, <stem>_i.c and <stem>.tlb in `folder`, and a library `target` with the GUIDs.
function(add_idl_library target idl folder)
  get_filename_component(stem ${idl} NAME_WE)
  set(out ${folder}/${stem})
  set(widl ${WIDL} --win64 --nostdinc -I ${WIDL_IMPORT_DIR} -L ${WIDL_TYPELIB_DIR})
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(
    OUTPUT ${out}.h ${out}_i.c ${out}.tlb
    COMMAND ${widl} -h -o ${out}.h ${idl}
    COMMAND ${widl} -u -o ${out}_i.c ${idl}
    COMMAND ${widl} -t -o ${out}.tlb ${idl}
    DEPENDS ${idl}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    VERBATIM)
  add_library(${target} STATIC ${out}_i.c ${out}.h)
  target_include_directories(${target} SYSTEM PUBLIC ${folder})
  target_link_libraries(${target} PUBLIC ole32 oleaut32 uuid)
endfunction()

# corvane_soname(<variable> <library file>): the name the system's loader
# knows a shared library by (its SONAME, "libfftw3f.so.3"), for the libraries
# the programs open when first used; the file's own name where it has none.
function(corvane_soname variable library)
  get_filename_component(name "${library}" NAME)
  if(CMAKE_OBJDUMP AND EXISTS "${library}")
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${library}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  message(STATUS "Opened on first use: ${name}")
  set(${variable} "${name}" PARENT_SCOPE)
  # For the package's dependencies (cmake/install.cmake).
  get_filename_component(dir "${library}" DIRECTORY)
  set_property(GLOBAL APPEND PROPERTY CORVANE_LAZY_LIBRARIES "${dir}/${name}")
endfunction()

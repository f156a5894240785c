# Installs the build into a fresh prefix, then runs the installed programs
# from there: corvane-cli renders the sample, and the designer, shown and left
# at once, finds the installed templates and copies them into the user's own
# folder instead of writing beside the program.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE code OUTPUT_QUIET)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${code}")
endif()

set(expected bin/corvane bin/corvane-cli share/corvane-t/Help.html share/corvane-t/help/start.png
    share/corvane-t/Templates/Sample.cvt share/corvane-t/Textures/Wood.cvx
    share/corvane-t/Icons/Youtube_32.png share/corvane-t/BackBars/Wheat.jpg
    share/applications/corvane-t.desktop share/icons/hicolor/256x256/apps/corvane-t.png
    share/icons/hicolor/16x16/apps/corvane-t.png "share/corvane-t/First Run")
if(EXISTS ${BUILD_DIR}/bin/QrPortal)
  list(APPEND expected bin/QrPortal)
endif()
foreach(f ${expected})
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

execute_process(COMMAND ${prefix}/bin/corvane-cli sample ${WORK_DIR}/out
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK_DIR}/out/sample.png OR NOT EXISTS ${WORK_DIR}/out/sample.cvt)
  message(FATAL_ERROR "installed corvane-cli sample failed (${code}): ${out} ${err}")
endif()

set(home ${WORK_DIR}/home)
file(MAKE_DIRECTORY ${home})
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} XDG_DATA_HOME=${home}/data
                        XDG_CONFIG_HOME=${home}/config QT_QPA_PLATFORM=offscreen
                        ${prefix}/bin/corvane --quit-after-show
                WORKING_DIRECTORY ${home} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "installed corvane did not start (${code}): ${out} ${err}")
endif()
if(NOT EXISTS "${home}/data/Corvane/Corvane-T Lite/Templates/Sample.cvt")
  message(FATAL_ERROR "the installed designer did not give the user a templates folder")
endif()
if(EXISTS ${prefix}/bin/Templates)
  message(FATAL_ERROR "the installed designer wrote beside the program")
endif()
# The first-run question is the user's: their own copy of the marker.
if(NOT EXISTS "${home}/data/Corvane/Corvane-T Lite/First Run" OR NOT EXISTS "${prefix}/share/corvane-t/First Run")
  message(FATAL_ERROR "the installed designer did not give the user a first-run marker")
endif()

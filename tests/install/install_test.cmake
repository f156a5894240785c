# Installs the build into a fresh prefix, then runs the installed programs
# from there: corvane-cli renders the sample, and the designer, shown and left
# at once, finds the installed templates and copies them into the user's own
# folder instead of writing beside the program. The desktop files land where
# desktops look for them and are valid; the thumbnailer, run as a file
# manager runs it, writes a thumbnail of the requested size.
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
    share/icons/hicolor/16x16/apps/corvane-t.png "share/corvane-t/First Run"
    share/mime/packages/corvane-t.xml share/thumbnailers/corvane-t.thumbnailer
    share/metainfo/example.corvane_t.designer.metainfo.xml
    share/man/man1/corvane.1.gz share/man/man1/corvane-cli.1.gz
    share/bash-completion/completions/corvane-cli
    share/doc/corvane-t/copyright share/doc/corvane-t/changelog.gz)
set(programs corvane corvane-cli)
if(EXISTS ${BUILD_DIR}/bin/QrPortal)
  list(APPEND expected bin/QrPortal share/man/man1/QrPortal.1.gz)
  list(APPEND programs QrPortal)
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

# --help and --version answer without a window: with a platform that does not
# exist, making the application would end the program.
foreach(program ${programs})
  foreach(option --help --version)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=no-such-platform ${prefix}/bin/${program} ${option}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0 OR out STREQUAL "")
      message(FATAL_ERROR "${program} ${option} failed (${code}): ${out} ${err}")
    endif()
  endforeach()
endforeach()

# The files for desktops are valid where their checkers are installed.
find_program(XMLLINT xmllint)
find_program(APPSTREAMCLI appstreamcli)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(MAN man)
set(checks)
if(XMLLINT)
  list(APPEND checks "${XMLLINT}|--noout|${prefix}/share/mime/packages/corvane-t.xml")
endif()
if(APPSTREAMCLI)
  list(APPEND checks "${APPSTREAMCLI}|validate|--no-net|${prefix}/share/metainfo/example.corvane_t.designer.metainfo.xml")
endif()
if(DESKTOP_FILE_VALIDATE)
  list(APPEND checks "${DESKTOP_FILE_VALIDATE}|${prefix}/share/applications/corvane-t.desktop")
endif()
foreach(check ${checks})
  string(REPLACE "|" ";" command "${check}")
  execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${check} failed (${code}): ${out} ${err}")
  endif()
endforeach()
# The file types compile into a MIME database naming the three extensions.
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(UPDATE_MIME_DATABASE)
  execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${prefix}/share/mime RESULT_VARIABLE code ERROR_VARIABLE err)
  file(READ ${prefix}/share/mime/globs2 globs)
  foreach(glob "application/x-corvane-template:*.cvt" "application/x-corvane-facebook-template:*.cvl"
          "image/x-corvane-texture:*.cvx")
    string(FIND "${globs}" "${glob}" at)
    if(NOT code EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "the MIME database has no ${glob} (${code}): ${err}")
    endif()
  endforeach()
endif()
if(MAN)
  foreach(program ${programs})
    execute_process(COMMAND ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${prefix}/share/man/man1/${program}.1.gz
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT code EQUAL 0 OR NOT err STREQUAL "")
      message(FATAL_ERROR "the manual page of ${program} has errors (${code}): ${err}")
    endif()
  endforeach()
endif()

# The thumbnailer's command, with the size, input and output filled in as a
# file manager fills them.
file(STRINGS ${prefix}/share/thumbnailers/corvane-t.thumbnailer exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=" "" exec "${exec}")
separate_arguments(exec UNIX_COMMAND "${exec}")
set(thumbnail ${WORK_DIR}/thumbnail.png)
list(TRANSFORM exec REPLACE "^corvane-cli$" "${prefix}/bin/corvane-cli")
list(TRANSFORM exec REPLACE "^%s$" "96")
list(TRANSFORM exec REPLACE "^%i$" "${prefix}/share/corvane-t/Templates/Sample.cvt")
list(TRANSFORM exec REPLACE "^%o$" "${thumbnail}")
execute_process(COMMAND ${exec} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS ${thumbnail})
  message(FATAL_ERROR "the thumbnailer failed (${code}): ${exec}: ${out} ${err}")
endif()
# The PNG header's width and height: the larger one is the requested size.
file(READ ${thumbnail} header OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${header}" 0 8 width)
string(SUBSTRING "${header}" 8 8 height)
math(EXPR width "0x${width}")
math(EXPR height "0x${height}")
if(NOT ((width EQUAL 96 AND height LESS_EQUAL 96) OR (height EQUAL 96 AND width LESS_EQUAL 96)))
  message(FATAL_ERROR "the thumbnail is ${width}x${height}, not fitted into 96x96")
endif()

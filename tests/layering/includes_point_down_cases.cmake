# Runs includes_point_down.cmake on small trees made in WORK_DIR, one per case,
# and fails when it lets an upward include through or refuses a downward one.
#
#   cmake -DWORK_DIR=<scratch folder> -P includes_point_down_cases.cmake

cmake_minimum_required(VERSION 3.25)

# file | include line | pass or fail
set(cases
  "imaging/a.cpp|#include \"imaging/bitmap.h\"|pass"
  "imaging/a.cpp|#include \"template/xml_tree.h\"|fail"
  "template/a.h|#  include <designers/text_layer.h>|fail"
  "designers/a.cpp|#include \"template/xml_tree.h\"|pass"
  "designers/a.cpp|#include \"designers/ui/text_box.h\"|fail"
  "designers/a.cpp|#include <QtWidgets/QWidget>|fail"
  "app/a.cpp|#include \"ui/prompts.h\"|fail"
  "imaging/ui/a.cpp|#include \"imaging/ui/knob.h\"|pass"
  "imaging/ui/a.cpp|#include \"app/profile_layout.h\"|fail"
  "imaging/ui/a.cpp|#include \"designers/ui/layer2_box.h\"|fail"
  "designers/ui/a.cpp|#include \"app/data_folders.h\"|fail"
  "app/ui/a.cpp|#include \"designers/ui/text_box.h\"|pass"
  "app/ui/a.cpp|#include \"ui/prompts.h\"|pass"
  "ui/a.cpp|#include \"imaging/bitmap.h\"|pass"
  "ui/a.cpp|#include \"imaging/ui/knob.h\"|fail"
  "ui/a.cpp|#include \"designers/text_layer.h\"|fail"
  "cli/a.cpp|#include \"app/document.h\"|pass"
  "cli/a.cpp|#include \"app/ui/main_form.h\"|fail"
  "qrportal/a.cpp|#include \"app/document.h\"|fail"
  "imaging/a.cpp|#include \"../app/document.h\"|fail"
)

set(script ${CMAKE_CURRENT_LIST_DIR}/includes_point_down.cmake)
set(wrong "")
set(n 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  set(tree ${WORK_DIR}/case${n})
  math(EXPR n "${n} + 1")
  file(REMOVE_RECURSE ${tree})
  # Every case keeps one include that is always fine, so the tree is never empty.
  file(WRITE ${tree}/imaging/bitmap.h "#include <QImage>\n")
  file(WRITE ${tree}/${file} "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${tree} -P ${script}
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(code EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND wrong "  src/${file} with ${line}: ${got}, expected ${expected}\n")
  endif()
endforeach()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "The include check judged wrongly:\n${wrong}")
endif()

# Copies the data folders beside the programs (nothing to do without any).
# A first-run marker already answered there ("First Run.old") is not
# delivered again: the question would come at every start.
if(EXISTS "${SRC}")
  if(EXISTS "${DST}/First Run.old")
    file(COPY "${SRC}/" DESTINATION "${DST}" PATTERN "First Run" EXCLUDE)
  else()
    file(COPY "${SRC}/" DESTINATION "${DST}")
  endif()
endif()

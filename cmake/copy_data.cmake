# Copies the data folders beside the programs (nothing to do without any).
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()

# Copies the delivered files into the program folder (run with -DSRC and -DDST).
# The paths are quoted throughout: a folder whose path holds ";" is one path,
# not a list of two.
foreach(dir Data Image webface help layouts DBBackup Export Other)
    file(MAKE_DIRECTORY "${DST}/${dir}")
endforeach()
foreach(dir Image webface help)
    if(EXISTS "${SRC}/resources/${dir}")
        file(COPY "${SRC}/resources/${dir}/" DESTINATION "${DST}/${dir}")
    endif()
endforeach()
if(EXISTS "${SRC}/layouts")
    file(COPY "${SRC}/layouts/" DESTINATION "${DST}/layouts")
endif()
if(NOT EXISTS "${DST}/config.ini")
    file(COPY "${SRC}/resources/config.ini" DESTINATION "${DST}")
endif()

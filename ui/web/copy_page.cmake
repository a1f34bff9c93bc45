# Copies the page and the plot library into DESTINATION, then touches STAMP.
# Run by the qvr_ui_web target as `cmake -P`.

string(REPLACE "|" ";" page_files "${PAGE_FILES}")
set(uplot_files ${UPLOT_DIR}/uPlot.esm.js ${UPLOT_DIR}/uPlot.min.css)
foreach(file IN LISTS uplot_files)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "qvrdd ui page: ${file} is missing. Run `npm ci --prefix ui/web` in the source tree first.")
  endif()
endforeach()

file(MAKE_DIRECTORY ${DESTINATION})
foreach(file IN LISTS page_files uplot_files)
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${file} ${DESTINATION}/${name} ONLY_IF_DIFFERENT)
endforeach()
file(TOUCH ${STAMP})

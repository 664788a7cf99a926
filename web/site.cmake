# The browser build: a plain static site in site/ (the page, the viewer as one
# .js and one .wasm, the sample pieces, the icon and the service worker that
# keeps them offline) that any static file host can serve as it is.
set(SITE ${CMAKE_BINARY_DIR}/site)
set(WEB_LIBRARY ${CMAKE_SOURCE_DIR}/src/platform/host/web/browser.js)
set(WEB_PAGE ${CMAKE_SOURCE_DIR}/web/page.js)

# Asyncify lets the program's blocking waits yield to the browser; its stack
# must hold the program's frames at its deepest wait. The readers never wait,
# so their code is left as it is (it would be half the page's size again).
add_executable(klangoscope src/programs/browser.cpp)
program_targets(browser BROWSER_TARGETS)
target_link_libraries(klangoscope PRIVATE ${BROWSER_TARGETS})
target_link_options(klangoscope PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[web_wait] "-sASYNCIFY_REMOVE=['*formats::*']" -sASYNCIFY_STACK_SIZE=65536
  -sEXIT_RUNTIME -sMODULARIZE -sEXPORT_NAME=Klangoscope -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -fexceptions -sEXPORTED_RUNTIME_METHODS=[FS,HEAPU8,UTF8ToString]
  -sEXPORTED_FUNCTIONS=[_main,_klangoscope_refusal,_malloc,_free]
  --js-library ${WEB_LIBRARY} --extern-pre-js ${WEB_PAGE})
set_target_properties(klangoscope PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SITE}
  LINK_DEPENDS "${WEB_LIBRARY};${WEB_PAGE}")

# The samples as the native build made them, and their list for the page.
file(GLOB SAMPLE_SOURCES CONFIGURE_DEPENDS samples/*.txt)
set(SITE_FILES)
set(SAMPLE_NAMES "")
foreach(source ${SAMPLE_SOURCES})
  get_filename_component(stem ${source} NAME_WE)
  string(TOUPPER ${stem}.MUS name)
  string(APPEND SAMPLE_NAMES "${name}\n")
  add_custom_command(OUTPUT ${SITE}/samples/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${KLANGOSCOPE_NATIVE_BUILD}/samples/${name} ${SITE}/samples/${name}
    DEPENDS ${KLANGOSCOPE_NATIVE_BUILD}/samples/${name})
  list(APPEND SITE_FILES ${SITE}/samples/${name})
endforeach()
file(GENERATE OUTPUT ${SITE}/samples/index.txt CONTENT "${SAMPLE_NAMES}")

foreach(pair "${CMAKE_SOURCE_DIR}/web/index.html:index.html"
    "${KLANGOSCOPE_NATIVE_BUILD}/icons/klangoscope.svg:klangoscope.svg")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${SITE}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${SITE}/${to}
    DEPENDS ${from})
  list(APPEND SITE_FILES ${SITE}/${to})
endforeach()
add_custom_command(OUTPUT ${SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js -DOUT=${SITE}/sw.js
    -P ${CMAKE_SOURCE_DIR}/web/sw.cmake
  DEPENDS klangoscope ${SITE_FILES} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/sw.cmake)
add_custom_target(site ALL DEPENDS ${SITE_FILES} ${SITE}/sw.js)

# The peer the first frame is measured against (bench/web_figures.py): a
# minimal page of ours that shows one frame, in minimal/.
set(MINIMAL ${CMAKE_BINARY_DIR}/minimal)
add_executable(minimal_web bench/minimal_web.cc)
target_link_options(minimal_web PRIVATE -sENVIRONMENT=web)
target_compile_options(minimal_web PRIVATE -Wno-dollar-in-identifier-extension)  # EM_ASM's $0
set_target_properties(minimal_web PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${MINIMAL})
add_custom_command(OUTPUT ${MINIMAL}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/minimal_web.html ${MINIMAL}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/bench/minimal_web.html)
add_custom_target(minimal_page ALL DEPENDS ${MINIMAL}/index.html)

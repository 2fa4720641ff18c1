# Each library publishes the headers of its own folder only: an include root
# of its own in the build tree, holding links to those headers, PUBLIC, plus
# its dependencies' roots through target_link_libraries. No target sees src/
# as a whole, so an include across the layering does not compile.

set(ZTR_RADICI ${CMAKE_BINARY_DIR}/intestazioni)

# Fills <radice>/<cartella> with links to the given headers of src/<cartella>,
# in place of the links it held (a subfolder's stay).
function(_ztr_collega radice cartella)
  file(GLOB vecchi LIST_DIRECTORIES false ${radice}/${cartella}/*)
  if(vecchi)
    file(REMOVE ${vecchi})
  endif()
  file(MAKE_DIRECTORY ${radice}/${cartella})
  foreach(h ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${cartella}/${h} ${radice}/${cartella}/${h} SYMBOLIC)
  endforeach()
endfunction()

# ztr_pubblica(<target> <cartella> [HEADERS h...]): <target> publishes the
# headers of src/<cartella> (all of them unless HEADERS names some).
function(ztr_pubblica target cartella)
  cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
  if(P_HEADERS)
    set(hs ${P_HEADERS})
  else()
    file(GLOB hs CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src/${cartella}
      ${CMAKE_SOURCE_DIR}/src/${cartella}/*.h)
  endif()
  set(radice ${ZTR_RADICI}/${target})
  _ztr_collega(${radice} ${cartella} ${hs})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${radice}>)
endfunction()

# ztr_finestre(<sottosistema> sources... LIBS libs...): the windows of
# src/<sottosistema>/ui, a library of their own compiled with their own
# headers, the window kit's and those of LIBS, which ztr_gui links.
function(ztr_finestre sottosistema)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  set(target ztr_${sottosistema}_ui)
  add_library(${target} STATIC ${F_UNPARSED_ARGUMENTS})
  ztr_pubblica(${target} ${sottosistema}/ui)
  target_link_libraries(${target} PUBLIC ztr_kit Qt6::Widgets Qt6::PrintSupport Qt6::PdfWidgets ${F_LIBS})
  target_link_libraries(ztr_gui PUBLIC ${target})
endfunction()

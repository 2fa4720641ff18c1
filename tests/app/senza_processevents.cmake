# Fails when a source of the program lets pending events through by hand:
# long work goes to a worker or a timer, never into a nested event pump.
file(GLOB_RECURSE sorgenti ${SRC}/*.cpp ${SRC}/*.h)
set(trovati "")
foreach(f ${sorgenti})
  file(STRINGS ${f} righe REGEX "processEvents[ \t]*\\(")
  if(righe)
    list(APPEND trovati "${f}: ${righe}")
  endif()
endforeach()
if(trovati)
  string(REPLACE ";" "\n" trovati "${trovati}")
  message(FATAL_ERROR "processEvents in the program:\n${trovati}")
endif()

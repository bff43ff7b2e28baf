# Runs cmake/CheckLayers.cmake on small made-up trees, one include each, and
# fails unless the check refuses exactly the includes that reach up a layer
# or pick a backend outside the backends and app.
# cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch dir> -P LayerCheckTest.cmake
set(cases
  # from file                  include                          expected
  "model/A.cpp|battle/B.h|refused"
  "online/A.cpp|services/S.h|refused"
  "platform/Engine.cpp|platform/sdl/SdlBackend.h|refused"
  "battle/A.cpp|platform/box2d/Box2DPhysics.h|refused"
  "ui/A.cpp|platform/headless/Headless.h|refused"
  "app/Game.cpp|platform/box2d/Box2DPhysics.h|accepted"
  "platform/sdl/SdlAudio.cpp|platform/headless/Headless.h|accepted"
  "battle/A.cpp|model/SaveData.h|accepted"
  "platform/Engine.cpp|platform/Physics.h|accepted")
set(failures "")
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 from)
  list(GET parts 1 inc)
  list(GET parts 2 expected)
  math(EXPR n "${n} + 1")
  set(src "${WORK}/case${n}/src")
  file(REMOVE_RECURSE "${WORK}/case${n}")
  file(WRITE "${src}/${from}" "#include \"${inc}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${src} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(got accepted)
  else()
    set(got refused)
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND failures "  ${from} including ${inc}: ${got}, expected ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "The layer check judged wrongly:\n${text}")
endif()

# Fails when a folder of src/ includes a folder above it. Run at every build
# (target qv_layer_check) with: cmake -DSRC=<src dir> -P CheckLayers.cmake
#
# Layers, lowest first; a folder may include its own layer and those below.
# services and online share a rank but may not include each other. The
# backends under platform/ (headless, sdl, net, box2d) sit on the engine core,
# and the core includes none of them; above platform, only the composition
# root (app) picks a backend: the game's layers see the interfaces alone.
set(QV_LAYERS platform model services online battle ui field app)
set(QV_RANK_platform 0)
set(QV_RANK_model 1)
set(QV_RANK_services 2)
set(QV_RANK_online 2)
set(QV_RANK_battle 3)
set(QV_RANK_ui 4)
set(QV_RANK_field 5)
set(QV_RANK_app 6)
set(QV_BACKENDS headless sdl net box2d)

get_filename_component(SRC "${SRC}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(problems "")
foreach(f ${files})
  string(REGEX MATCH "^[^/]+" from "${f}")
  if(NOT DEFINED QV_RANK_${from})
    continue()
  endif()
  set(fromBackend "")
  if(from STREQUAL "platform" AND f MATCHES "^platform/([^/]+)/")
    set(fromBackend "${CMAKE_MATCH_1}")
  endif()
  file(STRINGS "${SRC}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    if(NOT line MATCHES "\"([^\"/]+)/([^\"]+)\"")
      continue()
    endif()
    set(to "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(NOT DEFINED QV_RANK_${to})
      continue()
    endif()
    set(bad FALSE)
    if(QV_RANK_${to} GREATER QV_RANK_${from})
      set(bad TRUE)
    elseif(QV_RANK_${to} EQUAL QV_RANK_${from} AND NOT to STREQUAL from)
      set(bad TRUE)  # services and online are peers
    elseif(to STREQUAL "platform" AND rest MATCHES "^([^/]+)/")
      list(FIND QV_BACKENDS "${CMAKE_MATCH_1}" isBackend)
      if(NOT isBackend EQUAL -1)
        if(from STREQUAL "platform" AND fromBackend STREQUAL "")
          set(bad TRUE)  # the engine core knows no backend
        elseif(NOT from STREQUAL "platform" AND NOT from STREQUAL "app")
          set(bad TRUE)  # only the composition root picks backends
        endif()
      endif()
    endif()
    if(bad)
      string(STRIP "${line}" line)
      list(APPEND problems "  ${f}: ${line}")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "A layer includes a layer above it (platform < model < services, online < battle < ui < field < app), "
                      "or a backend (platform/headless, sdl, net, box2d) outside the engine's backends and app:\n${text}")
endif()

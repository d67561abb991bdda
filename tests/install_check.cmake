# Installs the build into a fresh prefix and plays the installed game headless
# from another folder: the program must find its assets and write its save
# and screenshot where it is told.
#   cmake -DBUILD=<build dir> -DPREFIX=<empty dir> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/tunnel-gunner share/applications/tunnel-gunner.desktop
          share/icons/hicolor/256x256/apps/tunnel-gunner.png share/tunnel-gunner/assets/poster.png
          share/tunnel-gunner/assets/Digitalt.ttf share/tunnel-gunner/assets/sounds/gunshot.wav)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()
execute_process(COMMAND readelf -S "${PREFIX}/bin/tunnel-gunner" OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.debug_info|\\.symtab")
  message(FATAL_ERROR "the installed game is not stripped")
endif()
file(STRINGS "${PREFIX}/share/applications/tunnel-gunner.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=tunnel-gunner")
  message(FATAL_ERROR "the desktop entry does not start the game: ${exec}")
endif()

set(work "${PREFIX}/elsewhere")
file(MAKE_DIRECTORY "${work}")
execute_process(COMMAND "${PREFIX}/bin/tunnel-gunner" --headless --start-scene menu --run-for 3000
                        --data-dir "${work}/save" --screenshot 2500:menu.png --events events.txt
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}\n${err}")
endif()
if(err MATCHES "missing" OR out MATCHES "missing")
  message(FATAL_ERROR "the installed game misses files:\n${out}\n${err}")
endif()
foreach(f menu.png events.txt save/DuvaziDBA.db)
  if(NOT EXISTS "${work}/${f}")
    message(FATAL_ERROR "the installed game wrote no ${f}")
  endif()
endforeach()
file(SIZE "${work}/menu.png" size)
if(size LESS 50000)
  message(FATAL_ERROR "the installed game's menu screenshot is nearly empty (${size} bytes): no art found")
endif()
file(REMOVE_RECURSE "${PREFIX}")

# The asset check must fail on each kind of fault it exists to catch, and
# pass on a healthy folder. Builds small fake folders under WORK and runs the
# checker on them.  -DCHECKER=<check_assets.cmake> -DASSETS=<built assets> -DWORK=<scratch dir>
cmake_minimum_required(VERSION 3.25)

set(png "${ASSETS}/targetaim.png")      # 60x60
set(wav "${ASSETS}/sounds/gunshot.wav")

# case name | manifest lines (, separated) | files to copy as "src>dest" (, separated) | code | expect
set(cases
  "healthy|targetaim.png\t60x60,sounds/gunshot.wav|${png}>targetaim.png,${wav}>sounds/gunshot.wav|load(\"targetaim.png\")|pass"
  "missing file|targetaim.png\t60x60,Wall.png|${png}>targetaim.png||fail"
  "wrong size|targetaim.png\t30x30|${png}>targetaim.png||fail"
  "fake wav|sounds/gunshot.wav|${png}>sounds/gunshot.wav||fail"
  "name in code only|targetaim.png|${png}>targetaim.png|auto m = music(\"sounds/none.mp3\")|fail"
  "prefixed name in code|targetaim.png|${png}>targetaim.png|img(\"assets/targetaim.png\")|pass"
  "name pieces in code|targetaim.png|${png}>targetaim.png|name = \"Story\" + n + \".png\"|pass")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 manifest)
  list(GET parts 2 copies)
  list(GET parts 3 code)
  list(GET parts 4 expect)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  string(REPLACE "," ";" manifest "${manifest}")
  string(REPLACE ";" "\n" manifest_text "${manifest}")
  file(WRITE "${dir}/manifest.txt" "# test\n${manifest_text}\n")
  string(REPLACE "," ";" copies "${copies}")
  foreach(copy IN LISTS copies)
    string(REPLACE ">" ";" pair "${copy}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    get_filename_component(sub "${dir}/assets/${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${sub}")
    file(COPY_FILE "${from}" "${dir}/assets/${to}")
  endforeach()
  file(MAKE_DIRECTORY "${dir}/battle")
  file(WRITE "${dir}/battle/scene.cpp" "${code}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DASSETS=${dir}/assets -DMANIFEST=${dir}/manifest.txt
                          -DSOURCES=${dir}/app|${dir}/battle -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expect)
    list(APPEND failures "${name}: expected ${expect}, got ${got}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the asset check misjudged:\n  ${text}")
endif()
list(LENGTH cases n)
message(STATUS "asset check judged all ${n} fault cases right")

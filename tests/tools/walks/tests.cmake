# Each walk script played by the headless runner as a separate process.
if(TARGET hospital_runner)
  add_dependencies(${exe} hospital_runner)
  target_compile_definitions(${exe} PRIVATE
    "WALKS_RUNNER=\"$<TARGET_FILE:hospital_runner>\""
    "WALKS_DIR=\"${PROJECT_SOURCE_DIR}/scripts/walks\""
    "WALKS_TESTS_DIR=\"${PROJECT_SOURCE_DIR}/tests\"")
else()
  target_compile_definitions(${exe} PRIVATE "WALKS_SKIP=\"the headless runner is not built\"")
endif()
# Drawing on the software GL under the sanitizers takes a minute a walk: there
# the walks run on the null renderer (the screens are still checked, the
# shots only in the normal build).
if(HOSPITAL_SANITIZE)
  target_compile_definitions(${exe} PRIVATE WALKS_NULL_RENDERER=1)
endif()

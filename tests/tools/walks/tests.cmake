# Each walk script played by the headless runner as a separate process.
if(TARGET hospital_runner)
  add_dependencies(${exe} hospital_runner)
  target_compile_definitions(${exe} PRIVATE
    "WALKS_RUNNER=\"$<TARGET_FILE:hospital_runner>\""
    "WALKS_DIR=\"${PROJECT_SOURCE_DIR}/scripts/walks\"")
else()
  target_compile_definitions(${exe} PRIVATE "WALKS_SKIP=\"the headless runner is not built\"")
endif()

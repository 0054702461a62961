# Random input on every screen the walks reach, through the headless runner.
if(TARGET hospital_runner)
  add_dependencies(${exe} hospital_runner)
  target_compile_definitions(${exe} PRIVATE
    "SOAK_RUNNER=\"$<TARGET_FILE:hospital_runner>\""
    "SOAK_SCRIPTS_DIR=\"${PROJECT_SOURCE_DIR}/scripts\""
    "SOAK_OUTPUT_DIR=\"${CMAKE_CURRENT_BINARY_DIR}/tools_soak_output\"")
else()
  target_compile_definitions(${exe} PRIVATE "SOAK_TEST_SKIP=\"the headless runner is not built\"")
endif()

# Whole walks in separate processes: slow under the sanitizers on a busy machine.
set(area_timeout 900)

# The break-out walk played by the headless runner as a separate process,
# with its screenshots in the build folder.
target_compile_definitions(${exe} PRIVATE BREAKOUT_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_breakout_output"
  "BREAKOUT_WALK=\"${PROJECT_SOURCE_DIR}/scripts/walks/breakout.txt\"")
if(TARGET hospital_runner)
  target_compile_definitions(${exe} PRIVATE "HOSPITAL_RUNNER_EXE=\"$<TARGET_FILE:hospital_runner>\"")
  add_dependencies(${exe} hospital_runner)
endif()

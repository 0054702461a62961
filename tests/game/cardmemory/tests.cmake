# The card memory walk played by the headless runner as a separate process,
# with its screenshots in the build folder.
target_compile_definitions(${exe} PRIVATE CARDMEMORY_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_cardmemory_output"
  "CARDMEMORY_WALK=\"${PROJECT_SOURCE_DIR}/scripts/walks/cardmemory.txt\"")
if(TARGET hospital_runner)
  target_compile_definitions(${exe} PRIVATE "HOSPITAL_RUNNER_EXE=\"$<TARGET_FILE:hospital_runner>\"")
  add_dependencies(${exe} hospital_runner)
endif()

# Screenshots of a scripted sorting game.
target_compile_definitions(${exe} PRIVATE SORTING_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_sorting_output")

# Screenshots of a scripted find-the-odd-one game.
target_compile_definitions(${exe} PRIVATE FINDODD_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_findodd_output")

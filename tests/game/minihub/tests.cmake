# Screenshots of the walk from the hall through one mini-game and back.
target_compile_definitions(${exe} PRIVATE MINIHUB_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_minihub_output")

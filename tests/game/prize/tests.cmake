# Screenshots of the prize screens.
target_compile_definitions(${exe} PRIVATE PRIZE_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_prize_output")

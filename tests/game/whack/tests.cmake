# Screenshots of a scripted whack game.
target_compile_definitions(${exe} PRIVATE WHACK_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_whack_output")

# Screenshots of a scripted fishing game.
target_compile_definitions(${exe} PRIVATE FISHING_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_fishing_output")

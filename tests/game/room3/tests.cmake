# Room 3's tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the headless walk through room 3 land here.
target_compile_definitions(${exe} PRIVATE ROOM3_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_room3_output")

# Room 4's tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the headless visit of room 4 land here.
target_compile_definitions(${exe} PRIVATE ROOM4_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_room4_output")

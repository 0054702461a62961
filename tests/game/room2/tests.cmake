# Room 2's tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the headless walk from the hall to the result scene land here.
target_compile_definitions(${exe} PRIVATE ROOM2_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_room2_output")

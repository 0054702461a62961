# The hall's tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the headless run from launch to the hall land here.
target_compile_definitions(${exe} PRIVATE HALL_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_hall_output")

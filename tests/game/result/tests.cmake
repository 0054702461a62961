# The result scene's tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the drawn result scene land here.
target_compile_definitions(${exe} PRIVATE RESULT_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_result_output")

# The colouring book's tests use the generated placeholder art (brushes,
# sheets, the patient pictures of the result scene).
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the walk through the book land here.
target_compile_definitions(${exe} PRIVATE DRAWING_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_drawing_output")

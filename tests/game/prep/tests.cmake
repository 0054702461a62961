# The preparation road's tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the headless run from the hall to the treatment land here.
target_compile_definitions(${exe} PRIVATE PREP_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_prep_output")

# The offer bar's and purchase dialogs' tests use the generated placeholder art.
target_link_libraries(${exe} PRIVATE hospital_resources)
# Screenshots of the drawn dialogs land here.
target_compile_definitions(${exe} PRIVATE OFFER_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_offer_output")

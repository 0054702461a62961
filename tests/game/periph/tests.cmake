# These tests use the generated placeholder art.
target_link_libraries(${exe} PRIVATE hospital_resources)

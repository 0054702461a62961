# The level-up and not-enough tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)

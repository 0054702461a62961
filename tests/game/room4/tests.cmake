# Room 4's tests use the generated placeholder art (and its data files).
target_link_libraries(${exe} PRIVATE hospital_resources)

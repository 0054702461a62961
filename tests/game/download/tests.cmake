target_link_libraries(${exe} PRIVATE hospital_resources)

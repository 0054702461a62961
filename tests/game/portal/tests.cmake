# The portal logo is also checked on the generated "ui_start.png".
target_link_libraries(${exe} PRIVATE hospital_resources)

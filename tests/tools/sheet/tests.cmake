# The contact sheet: the library directly, and the script scripts/play runs
# after a headless walk, over the runner's own screenshots.
target_link_libraries(${exe} PRIVATE contactsheet_core)
add_dependencies(${exe} contactsheet)
target_compile_definitions(${exe} PRIVATE
  "CONTACTSHEET_SCRIPT=\"${PROJECT_SOURCE_DIR}/scripts/contact-sheet\""
  "CONTACTSHEET_BUILD_DIR=\"${CMAKE_BINARY_DIR}\""
  "CONTACTSHEET_FONT_FILE=\"${HOSPITAL_ART_FONT_DIR}/DejaVuSans-Bold.ttf\"")
if(TARGET hospital_runner)
  add_dependencies(${exe} hospital_runner)
  target_compile_definitions(${exe} PRIVATE "CONTACTSHEET_RUNNER_EXE=\"$<TARGET_FILE:hospital_runner>\"")
endif()

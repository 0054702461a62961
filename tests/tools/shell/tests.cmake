# The shipped form: libhospital.so loaded by the project's headless Java
# shell in a JVM of its own, playing a short visit.
find_package(Java COMPONENTS Runtime)
if(TARGET hospital AND TARGET hospital_shell AND Java_JAVA_EXECUTABLE)
  get_target_property(shell_jar hospital_shell JAR_FILE)
  add_dependencies(${exe} hospital hospital_shell resources)
  target_link_libraries(${exe} PRIVATE hospital_resources ${CMAKE_DL_LIBS})
  target_compile_definitions(${exe} PRIVATE
    "SHELL_JAVA=\"${Java_JAVA_EXECUTABLE}\""
    "SHELL_JAR=\"${shell_jar}\""
    "SHELL_LIBRARY=\"$<TARGET_FILE:hospital>\""
    "SHELL_SCRIPT=\"${area_dir}/visit.txt\""
    "SHELL_OUTPUT_DIR=\"${CMAKE_CURRENT_BINARY_DIR}/tools_shell_output\"")
else()
  target_compile_definitions(${exe} PRIVATE
    "SHELL_TEST_SKIP=\"libhospital.so or the Java shell is not built (sanitizer build, or no JDK)\"")
endif()

# Whole walks in separate processes: slow under the sanitizers on a busy machine.
set(area_timeout 900)

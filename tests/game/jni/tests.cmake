# The game's host wrappers against a real JVM started in the test process
# through the invocation API. Three jars of Java stand-ins:
# - host: the full host class (on the VM's class path) and test helpers;
# - bare: a host class lacking the game's methods, plus the isolated runner;
# - noclass: the isolated runner alone (no host class at all).
# The bare and noclass jars are loaded on class loaders of their own, so the
# one VM of the process sees three different host classes at the same path.
find_package(Java COMPONENTS Development)
find_package(JNI COMPONENTS JVM)
if(Java_FOUND AND JNI_FOUND AND JAVA_JVM_LIBRARY AND TARGET host_bridge)
  include(UseJava)
  set(game_jni_java_dir ${area_dir}/java)
  file(GLOB_RECURSE game_jni_host_java CONFIGURE_DEPENDS ${game_jni_java_dir}/host/*.java)
  file(GLOB_RECURSE game_jni_bare_java CONFIGURE_DEPENDS ${game_jni_java_dir}/bare/*.java)
  file(GLOB_RECURSE game_jni_runner_java CONFIGURE_DEPENDS ${game_jni_java_dir}/runner/*.java)
  set(game_jni_out ${CMAKE_CURRENT_BINARY_DIR}/game_jni_java)
  add_jar(game_jni_host_classes SOURCES ${game_jni_host_java} OUTPUT_DIR ${game_jni_out})
  add_jar(game_jni_bare_classes SOURCES ${game_jni_bare_java} ${game_jni_runner_java} OUTPUT_DIR ${game_jni_out})
  add_jar(game_jni_noclass_classes SOURCES ${game_jni_runner_java} OUTPUT_DIR ${game_jni_out})
  foreach(jar host bare noclass)
    get_target_property(game_jni_${jar}_jar game_jni_${jar}_classes JAR_FILE)
    add_dependencies(${exe} game_jni_${jar}_classes)
  endforeach()
  target_link_libraries(${exe} PRIVATE ${JAVA_JVM_LIBRARY})
  target_compile_definitions(${exe} PRIVATE
    "GAME_JNI_HOST_JAR=\"${game_jni_host_jar}\""
    "GAME_JNI_BARE_JAR=\"${game_jni_bare_jar}\""
    "GAME_JNI_NOCLASS_JAR=\"${game_jni_noclass_jar}\"")
else()
  target_compile_definitions(${exe} PRIVATE
    "GAME_JNI_TEST_SKIP=\"no JDK installed (javac and libjvm not found): install default-jdk-headless\"")
endif()

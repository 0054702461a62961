# The real-JVM bridge test: the Java stand-ins are compiled at build time and
# a JVM is started in the test process through the invocation API.
find_package(Java COMPONENTS Development)
find_package(JNI COMPONENTS JVM)
if(Java_FOUND AND JNI_FOUND AND JAVA_JVM_LIBRARY AND TARGET host_bridge)
  include(UseJava)
  file(GLOB_RECURSE host_jni_java CONFIGURE_DEPENDS ${area_dir}/java/*.java)
  add_jar(host_jni_test_classes SOURCES ${host_jni_java}
          OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/host_jni_java)
  get_target_property(host_jni_jar host_jni_test_classes JAR_FILE)
  add_dependencies(${exe} host_jni_test_classes)
  target_link_libraries(${exe} PRIVATE ${JAVA_JVM_LIBRARY})
  target_compile_definitions(${exe} PRIVATE "HOST_JNI_TEST_JAR=\"${host_jni_jar}\"")
else()
  target_compile_definitions(${exe} PRIVATE
    "HOST_JNI_TEST_SKIP=\"no JDK installed (javac and libjvm not found): install default-jdk-headless\"")
endif()

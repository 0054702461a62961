# The loaders' fuzz targets replayed on the shipped files and on every saved
# case under tests/fuzz/cases/<target>/ (inputs that once broke a loader).
target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzTargets.cpp)
target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz)
target_compile_definitions(${exe} PRIVATE
  FUZZ_CASES_DIR="${PROJECT_SOURCE_DIR}/tests/fuzz/cases"
  FUZZ_DATA_DIR="${PROJECT_SOURCE_DIR}/resources/data")

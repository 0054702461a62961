target_compile_definitions(${exe} PRIVATE GAME_DATA_DIR="${CMAKE_SOURCE_DIR}/resources/data")

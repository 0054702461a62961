# The art tests read the generated resource folder (built first through
# hospital_resources, which also defines HOSPITAL_RESOURCES_DIR), call the
# generator's library directly and run the artgen program on scratch
# manifests.
target_link_libraries(${exe} PRIVATE artgen_core hospital_resources)
add_dependencies(${exe} artgen resources)
target_compile_definitions(${exe} PRIVATE
  ARTGEN_EXE="$<TARGET_FILE:artgen>"
  ART_MANIFEST="${HOSPITAL_ART_MANIFEST}"
  ART_DATA_DIR="${HOSPITAL_ART_DATA_DIR}"
  ART_FONT_DIR="${HOSPITAL_ART_FONT_DIR}:${HOSPITAL_ART_LIBERATION_DIR}:${HOSPITAL_ART_EMOJI_DIR}"
  ART_TEXT_FONT_DIR="${HOSPITAL_ART_FONT_DIR}:${HOSPITAL_ART_LIBERATION_DIR}"
  ART_LIBERATION_DIR="${HOSPITAL_ART_LIBERATION_DIR}")

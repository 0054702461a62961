# The runners' shared code, the window build's sound backend, and the two
# runner programs run as separate processes (the window one under Xvfb).
if(TARGET runner_common)
  target_link_libraries(${exe} PRIVATE runner_common)
  target_compile_definitions(${exe} PRIVATE HOSPITAL_HAVE_RUNNER_COMMON=1
    "HOSPITAL_RUNNER_EXE=\"$<TARGET_FILE:hospital_runner>\""
    "HOSPITAL_WALKTHROUGH=\"${PROJECT_SOURCE_DIR}/scripts/walkthrough.txt\""
    "HOSPITAL_MINIGAME_WALK=\"${PROJECT_SOURCE_DIR}/scripts/walks/minigames.txt\""
    "HOSPITAL_JUMPLADDER_WALK=\"${PROJECT_SOURCE_DIR}/scripts/walks/jumpladder.txt\""
    "HOSPITAL_JUMP_WALK=\"${PROJECT_SOURCE_DIR}/scripts/walks/jump.txt\""
    "HOSPITAL_BIRDFLY_WALK=\"${PROJECT_SOURCE_DIR}/scripts/walks/birdfly.txt\"")
  add_dependencies(${exe} hospital_runner)
endif()
if(TARGET hospital_play)
  target_link_libraries(${exe} PRIVATE play_sdl)
  target_compile_definitions(${exe} PRIVATE HOSPITAL_HAVE_PLAY=1
    "HOSPITAL_PLAY_EXE=\"$<TARGET_FILE:hospital_play>\""
    "HOSPITAL_MOUSE_VISIT=\"${area_dir}/mouse-visit.sh\"")
  # Real-time mouse input needs the window build at full speed.
  if(HOSPITAL_SANITIZE)
    target_compile_definitions(${exe} PRIVATE HOSPITAL_SANITIZED_BUILD=1)
  endif()
  add_dependencies(${exe} hospital_play)
endif()

# Whole walks in separate processes: slow under the sanitizers on a busy machine.
set(area_timeout 900)
